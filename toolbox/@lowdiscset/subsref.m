function v = subsref(p, s)
%SUBSREF  Read the properties of a low-discrepancy point set.
%   P.d, P.bases, P.kind and P.seed give the dimension, the row of bases,
%   the kind ('plain', 'permuted' or 'scrambled') and the seed ([] unless
%   scrambled) of the LOWDISCSET P; they cannot be assigned.
%
%   Errors (identifiers):
%     numtbx:lowdiscset:badField  a name other than d, bases, kind, seed
%     numtbx:lowdiscset:badIndex  P indexed with () or {}
%
%   See also lowdiscset, @lowdiscset/points.
if ~strcmp(s(1).type, '.')
    error('numtbx:lowdiscset:badIndex', ...
          'A lowdiscset is read through its properties d, bases, kind and seed, not indexed with %s.', s(1).type);
end
name = s(1).subs;
if ~(ischar(name) && any(strcmp(name, {'d', 'bases', 'kind', 'seed'})))
    error('numtbx:lowdiscset:badField', 'A lowdiscset has the properties d, bases, kind and seed; ''%s'' is none of them.', ...
          char(name));
end
v = p.(name);
if numel(s) > 1
    v = subsref(v, s(2:end));
end
end
