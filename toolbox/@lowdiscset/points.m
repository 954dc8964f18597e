function X = points(p, n, varargin)
%POINTS  The first points of a low-discrepancy point set.
%   X = POINTS(P, N) returns points 0, 1, ..., N - 1 of the LOWDISCSET P as
%   an N-by-D double matrix: row i + 1 is point i, and its column j is the
%   radical inverse of i in the j-th base (see LOWDISCSET). For the plain
%   and permuted sets row 1 is all zeros. Each value is the exact radical
%   inverse rounded once to double.
%   X = POINTS(P, N, 'Offset', K) returns points K, K + 1, ..., K + N - 1:
%   the same bits as the last N rows of POINTS(P, K + N), without making the
%   earlier points.
%
%   Inputs:
%     P  a LOWDISCSET.
%     N  the number of points, a whole number from 0 with K + N <= 2^53,
%        and an N-by-D result within half the physical memory.
%     K  the index of the first point, a whole number from 0 (default 0).
%
%   Errors (identifiers):
%     numtbx:lowdiscset:badCount   N missing, not a whole number from 0, past
%                                  2^53 - K, or a result larger than that memory
%     numtbx:lowdiscset:badOffset  K not a whole number from 0 to 2^53 - N
%     numtbx:lowdiscset:badOption  an option other than 'Offset', or no value
%
%   Example:
%     X = points(lowdiscset(2), 4)
%     % X = [0 0; 0.5 1/3; 0.25 2/3; 0.75 1/9]
%     Y = points(lowdiscset(2), 2, 'Offset', 2)
%     % Y = [0.25 2/3; 0.75 1/9]
%
%   See also lowdiscset, @lowdiscset/digitPermutations.
if nargin < 2
    error('numtbx:lowdiscset:badCount', 'points needs the number of points N: points(P, N).');
end
if ~whole(n)
    error('numtbx:lowdiscset:badCount', 'The number of points N must be a whole number from 0.');
end
n = double(n);
offset = 0;
if mod(numel(varargin), 2) ~= 0
    error('numtbx:lowdiscset:badOption', 'The options of points come in pairs: points(P, N, ''Offset'', K).');
end
for k = 1:2:numel(varargin)
    if ~(ischar(varargin{k}) && strcmpi(varargin{k}, 'Offset'))
        error('numtbx:lowdiscset:badOption', 'points knows one option, ''Offset''.');
    end
    offset = varargin{k + 1};
    if ~whole(offset)
        error('numtbx:lowdiscset:badOffset', 'The offset K must be a whole number from 0.');
    end
    offset = double(offset);
end
if n > 2^53
    error('numtbx:lowdiscset:badCount', 'The number of points N must be at most 2^53.');
end
if offset > 2^53 - n
    error('numtbx:lowdiscset:badOffset', 'The points K ... K + N - 1 must lie below 2^53: K at most %d here.', 2^53 - n);
end
bytes = 8 * n * p.d;
[fits, limit] = resultFits(bytes);
if ~fits
    error('numtbx:lowdiscset:badCount', 'A result of %d-by-%d takes %g bytes, more than the %g a call may use (half the memory).', ...
          n, p.d, bytes, limit);
end
kind = find(strcmp(p.kind, {'plain', 'permuted', 'scrambled'})) - 1;
seed = 0;
if ~isempty(p.seed)
    seed = p.seed;
end
X = radicalInverse(p.bases, n, offset, kind, seed);
end

function ok = whole(v)
ok = isnumeric(v) && isreal(v) && isscalar(v) && v >= 0 && v == floor(v) && isfinite(v);
end
