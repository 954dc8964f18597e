function perms = digitPermutations(p)
%DIGITPERMUTATIONS  The digit permutation of each base of a point set.
%   C = DIGITPERMUTATIONS(P) returns a 1-by-D cell array: cell j holds the
%   permutation of the digits 0 ... b - 1 of the j-th base b as a 1-by-b
%   double row, in the order the digits map to (row(a + 1) is pi(a)).
%   For LOWDISCSET(D, 'permuted') it is the bit-reversal permutation of
%   0 ... b - 1; for LOWDISCSET(D) the identity 0:b-1.
%
%   Example:
%     c = digitPermutations(lowdiscset(3, 'permuted'))
%     % c = {[0 1], [0 2 1], [0 4 2 1 3]}
%
%   See also LOWDISCSET, @lowdiscset/points.
if p.permuted
    perms = bitrevOrder(p.bases);
else
    perms = arrayfun(@(b) 0:b - 1, p.bases, 'UniformOutput', false);
end
end
