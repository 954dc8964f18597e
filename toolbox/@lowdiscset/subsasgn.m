function p = subsasgn(p, s, v)
%SUBSASGN  The properties of a low-discrepancy point set are read-only.
%   Make a new set with LOWDISCSET instead.
%
%   Errors (identifiers):
%     numtbx:lowdiscset:readOnly  any assignment into a LOWDISCSET
%
%   See also lowdiscset.
error('numtbx:lowdiscset:readOnly', 'The properties of a lowdiscset are read-only; make a new one with lowdiscset.');
end
