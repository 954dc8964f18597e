function X = points(p, n)
%POINTS  The first points of a low-discrepancy point set.
%   X = POINTS(P, N) returns points 0, 1, ..., N - 1 of the LOWDISCSET P as
%   an N-by-D double matrix: row i + 1 is point i, and its column j is the
%   radical inverse of i in the j-th base (see LOWDISCSET). Row 1 is all
%   zeros. Each value is the exact radical inverse rounded once to double.
%
%   Inputs:
%     P  a LOWDISCSET.
%     N  the number of points, a whole number from 0 to 2^53 / max(bases).
%
%   Errors (identifiers):
%     numtbx:lowdiscset:badCount  N is not a whole number in that range
%
%   Example:
%     X = points(lowdiscset(2), 4)
%     % X = [0 0; 0.5 1/3; 0.25 2/3; 0.75 1/9]
%
%   See also LOWDISCSET, @lowdiscset/digitPermutations.
base = p.bases;
if ~(isnumeric(n) && isreal(n) && isscalar(n) && n >= 0 && n == floor(n) && n <= 2^53 / max(base))
    error('numtbx:lowdiscset:badCount', 'The number of points N must be a whole number from 0 to %g.', ...
          floor(2^53 / max(base)));
end
n = double(n);
d = p.dimension;
if p.permuted
    % Every base's permutation is cut from the full bit-reversal
    % permutation of its bit length: one table, one cut per base.
    lengths = nextpow2(base);
    table = bitrevOrder(2 .^ (1:max(lengths)));
    perm = cell(1, d);
    for j = 1:d
        perm{j} = bitrevOrder(base(j), table);
    end
end
X = zeros(n, d);
for j = 1:d
    b = base(j);
    % Digits are taken lowest first; numerator and denominator stay whole
    % numbers below 2^53, so the one division rounds the exact value.
    rest = (0:n - 1)';
    numerator = zeros(n, 1);
    denominator = ones(n, 1);
    active = find(rest > 0);
    while ~isempty(active)
        digit = mod(rest(active), b);
        if p.permuted
            digit = reshape(perm{j}(digit + 1), [], 1);
        end
        numerator(active) = numerator(active) * b + digit;
        denominator(active) = denominator(active) * b;
        rest(active) = floor(rest(active) / b);
        active = active(rest(active) > 0);
    end
    X(:, j) = numerator ./ denominator;
end
end
