%SCRAMBLEORDER  The digit permutations of a scrambled point set (private).
%   C = SCRAMBLEORDER(BASES, SEED) returns a 1-by-D cell array: cell j is a
%   J-by-b matrix, b = BASES(j), whose row m + 1 is the permutation of the
%   digits at position m (J the largest with b^J <= 2^53), drawn from
%   SplitMix64 as LOWDISCSET states.
%   Private to @lowdiscset: DIGITPERMUTATIONS calls it.
%
%   Errors (identifiers):
%     numtbx:lowdiscset:badInputs   not two inputs
%     numtbx:lowdiscset:badBases    a base not a whole number from 2 to 1572864,
%                                   or more than 2^28 values in all
%     numtbx:lowdiscset:badSeed     SEED not a whole number from 0 to 2^53 - 1
%     numtbx:lowdiscset:outOfMemory no memory while they are drawn
%
%   See also LOWDISCSET, @lowdiscset/digitPermutations.
