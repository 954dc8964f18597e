function perms = digitPermutations(p)
%DIGITPERMUTATIONS  The digit permutation of each base of a point set.
%   C = DIGITPERMUTATIONS(P) returns a 1-by-D cell array: cell j holds the
%   permutation of the digits 0 ... b - 1 of the j-th base b as a 1-by-b
%   double row, in the order the digits map to (row(a + 1) is pi(a)).
%   For LOWDISCSET(D, 'permuted') it is the bit-reversal permutation of
%   0 ... b - 1; for LOWDISCSET(D) the identity 0:b-1. For a scrambled set
%   cell j is a J-by-b matrix: row m + 1 is the permutation at digit
%   position m, J the largest whole number with b^J <= 2^53 (see LOWDISCSET).
%
%   Errors (identifiers):
%     numtbx:lowdiscset:tooLarge  the permutations would pass half the
%                                 physical memory (the sum of the bases, times
%                                 J for a scrambled set, 8 bytes each), or
%                                 2^28 values for a scrambled set; the
%                                 message names the limit passed
%
%   Example:
%     c = digitPermutations(lowdiscset(3, 'permuted'))
%     % c = {[0 1], [0 2 1], [0 4 2 1 3]}
%
%   See also lowdiscset, @lowdiscset/points.

% Each limit is named as it applies: the scrambled permutations are made
% in one call of a limited number of values, which the plug-in counts (in
% integers, J of each base b from b^J <= 2^53) and states; every kind must
% fit half the memory.
values = sum(p.bases);
if strcmp(p.kind, 'scrambled')
    [values, most] = scrambleOrder(p.bases);
    if values > most
        error('numtbx:lowdiscset:tooLarge', ['The digit permutations of these %d bases hold %g values, more ' ...
              'than the 2^%d (%d) values of one scrambled set''s permutations.'], p.d, values, log2(most), most);
    end
end
[fits, limit] = resultFits(8 * values);
if ~fits
    error('numtbx:lowdiscset:tooLarge', ['The digit permutations of these %d bases hold %g values, %g bytes, ' ...
          'more than half the physical memory (%g bytes).'], p.d, values, 8 * values, limit);
end
switch p.kind
    case 'permuted'
        perms = bitrevOrder(p.bases);
    case 'scrambled'
        perms = scrambleOrder(p.bases, p.seed);
    otherwise
        perms = arrayfun(@(b) 0:b - 1, p.bases, 'UniformOutput', false);
end
end
