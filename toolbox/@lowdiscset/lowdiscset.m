function p = lowdiscset(d, kind)
%LOWDISCSET  Low-discrepancy point set of radical inverses in the first primes.
%   P = LOWDISCSET(D) builds a D-dimensional point set whose coordinate j
%   is the radical inverse in base b_j, the j-th prime (2, 3, 5, 7, ...).
%   P = LOWDISCSET(D, 'permuted') additionally permutes the digits in each
%   base b by the bit-reversal permutation of 0 ... b - 1 (base 5: 0 4 2 1 3),
%   which breaks up the correlation between coordinates of large bases.
%   P = LOWDISCSET(P) with a LOWDISCSET P returns P.
%
%   Point i (i = 0, 1, 2, ...) has in coordinate j the radical inverse of i
%   in base b = b_j: for the base-b digits a_0, a_1, ... of i (a_0 the
%   lowest), the sum of pi(a_k) * b^-(k+1), with pi the identity or the
%   bit-reversal permutation. Point 0 is the origin.
%
%   Inputs:
%     D     the dimension, a positive whole number.
%     KIND  'permuted' for the permuted set.
%
%   Methods:
%     points(P, N)          the first N points as an N-by-D matrix
%     digitPermutations(P)  the digit permutation of each base, a 1-by-D cell
%
%   Errors (identifiers):
%     numtbx:lowdiscset:badDimension  D is not a positive whole number
%     numtbx:lowdiscset:badKind       KIND is not 'permuted'
%
%   Example:
%     p = lowdiscset(3, 'permuted');
%     X = points(p, 5)
%     % X = [0 0 0; 1/2 2/3 4/5; 1/4 1/3 2/5; 3/4 2/9 1/5; 1/8 8/9 3/5]
%
%   See also @lowdiscset/points, @lowdiscset/digitPermutations.
if nargin == 1 && isa(d, 'lowdiscset')
    p = d;
    return;
end
if nargin < 1 || nargin > 2
    error('numtbx:lowdiscset:badDimension', 'lowdiscset takes a dimension D and, optionally, ''permuted''.');
end
if ~(isnumeric(d) && isreal(d) && isscalar(d) && d >= 1 && d == floor(d) && isfinite(d))
    error('numtbx:lowdiscset:badDimension', 'The dimension D must be a positive whole number.');
end
permuted = false;
if nargin == 2
    if ~(ischar(kind) && strcmpi(kind, 'permuted'))
        error('numtbx:lowdiscset:badKind', 'The second input of lowdiscset must be ''permuted''.');
    end
    permuted = true;
end
s.dimension = double(d);
s.bases = first_primes(double(d));
s.permuted = permuted;
p = class(s, 'lowdiscset');
end

function b = first_primes(d)
limit = 16;
b = primes(limit);
while numel(b) < d
    limit = 2 * limit;
    b = primes(limit);
end
b = b(1:d);
end
