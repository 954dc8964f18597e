function p = lowdiscset(d, kind, seed)
%LOWDISCSET  Low-discrepancy point set of radical inverses in the first primes.
%   P = LOWDISCSET(D) builds a D-dimensional point set whose coordinate j
%   is the radical inverse in base b_j, the j-th prime (2, 3, 5, 7, ...).
%   P = LOWDISCSET(D, 'plain') is the same set.
%   P = LOWDISCSET(D, 'permuted') additionally permutes the digits in each
%   base b by the bit-reversal permutation of 0 ... b - 1 (base 5: 0 4 2 1 3),
%   which breaks up the correlation between coordinates of large bases.
%   P = LOWDISCSET(D, 'scrambled', SEED) permutes the digits at each digit
%   position of each base by a random permutation of its own, drawn from
%   the generator below: a SEED gives the same points on every host and in
%   every release.
%   P = LOWDISCSET(P) with a LOWDISCSET P returns P.
%
%   Point i (i = 0, 1, 2, ...) has in coordinate j the radical inverse of i
%   in base b = b_j: for the base-b digits a_0, a_1, ... of i (a_0 the
%   lowest), the sum of pi_m(a_m) * b^-(m+1), with pi_m the identity, the
%   bit-reversal permutation, or the random permutation at position m.
%   For the plain and permuted sets the sum runs over the digits of i and
%   point 0 is the origin. A scrambled set permutes the digits at the
%   positions a double resolves, m = 0 ... J - 1 with J the largest whole
%   number with b^J <= 2^53 (53 for base 2, 33 for base 3, 2 for base
%   1299709), the zeros above the digits of i included, so point 0 is not
%   the origin; digits above position J - 1 (indices from b^J on) are kept.
%   Each coordinate is that exact fraction rounded once to double. The
%   first b^m points of any of these sets put one point in each interval
%   [k/b^m, (k + 1)/b^m) of each coordinate of base b (a point on an edge
%   k/b^m, which no double holds for b > 2, may round just below it).
%
%   The generator of the scrambled sets is SplitMix64: a 64-bit state s
%   and, for each output, s = s + 0x9E3779B97F4A7C15, z = s,
%   z = (z XOR (z >> 30)) * 0xBF58476D1CE4E5B9,
%   z = (z XOR (z >> 27)) * 0x94D049BB133111EB, output z XOR (z >> 31)
%   (all modulo 2^64). With h(x) its first output from state x, the
%   permutation of base number j (1 for base 2) at digit position m
%   (0 for the first digit after the point) comes from the stream that
%   starts at state h(h(h(SEED) + j) + m). For b <= 4096 it is Fisher-Yates:
%   starting from 0, 1, ..., b - 1, for i = 0, 1, ..., b - 2 the entry i is
%   swapped with entry i + r, r the top w bits of the next output (w the
%   number of bits of b - i - 1), drawn again while r >= b - i; digit a maps
%   to entry a, and every permutation is equally likely. For b > 4096, so
%   that any digit's image is found at once, it is a Feistel permutation:
%   the stream's first six outputs are the keys k_1 ... k_6; a number x below
%   2^(2q), q = ceil(w/2) with w the number of bits of b - 1, is split into
%   its high and low q bits (L, R), and each round r = 1 ... 6 makes
%   (L, R) = (R, L XOR (top q bits of h(k_r XOR R))); digit a maps to the
%   first value below b of the rounds applied to a, then again to their
%   result, and so on.
%
%   Inputs:
%     D     the dimension, a whole number from 1 to 100000.
%     KIND  'plain', 'permuted' or 'scrambled'.
%     SEED  for a scrambled set, a whole number from 0 to 2^53 - 1.
%
%   Properties (read-only, as P.NAME):
%     d      the dimension D
%     bases  the 1-by-D row of the first D primes
%     kind   'plain', 'permuted' or 'scrambled'
%     seed   the SEED of a scrambled set, [] for the others
%
%   Methods:
%     points(P, N)               the first N points as an N-by-D matrix
%     points(P, N, 'Offset', K)  points K ... K + N - 1
%     digitPermutations(P)       the digit permutations of each base, a 1-by-D cell
%
%   Errors (identifiers):
%     numtbx:lowdiscset:badDimension  D is not a whole number from 1 to 100000
%     numtbx:lowdiscset:badKind       KIND is not one of the three kinds
%     numtbx:lowdiscset:badSeed       a scrambled set without a valid SEED,
%                                     or a SEED for another kind
%
%   Example:
%     p = lowdiscset(3, 'permuted');
%     X = points(p, 5)
%     % X = [0 0 0; 1/2 2/3 4/5; 1/4 1/3 2/5; 3/4 2/9 1/5; 1/8 8/9 3/5]
%     q = lowdiscset(10, 'scrambled', 42);
%     q.kind          % 'scrambled'
%
%   See also @lowdiscset/points, @lowdiscset/digitPermutations.

% Every base stays below 3 * 2^19, which keeps the exact fractions of the
% points within 128-bit integers; the 10^5-th prime is 1299709.
MAX_DIMENSION = 100000;
if nargin == 1 && isa(d, 'lowdiscset')
    p = d;
    return;
end
if nargin < 1
    error('numtbx:lowdiscset:badDimension', 'lowdiscset takes a dimension D from 1 to %d, then optionally a kind.', MAX_DIMENSION);
end
if ~(isnumeric(d) && isreal(d) && isscalar(d) && d >= 1 && d <= MAX_DIMENSION && d == floor(d))
    error('numtbx:lowdiscset:badDimension', 'The dimension D must be a whole number from 1 to %d.', MAX_DIMENSION);
end
s.d = double(d);
s.bases = first_primes(s.d);
s.kind = 'plain';
s.seed = [];
if nargin >= 2
    kinds = {'plain', 'permuted', 'scrambled'};
    if ~(ischar(kind) && isrow(kind) && any(strcmpi(kind, kinds)))
        error('numtbx:lowdiscset:badKind', 'The kind of a lowdiscset must be ''plain'', ''permuted'' or ''scrambled''.');
    end
    s.kind = lower(kind);
end
if strcmp(s.kind, 'scrambled')
    if nargin < 3 || ~(isnumeric(seed) && isreal(seed) && isscalar(seed) && seed >= 0 && seed < 2^53 ...
                       && seed == floor(seed))
        error('numtbx:lowdiscset:badSeed', 'A scrambled lowdiscset needs a SEED, a whole number from 0 to 2^53 - 1.');
    end
    s.seed = double(seed);
elseif nargin >= 3
    error('numtbx:lowdiscset:badSeed', 'Only a scrambled lowdiscset takes a SEED.');
end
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
