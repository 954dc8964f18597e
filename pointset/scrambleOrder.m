function varargout = scrambleOrder(varargin)
%SCRAMBLEORDER  The digit permutations of a scrambled point set (private).
%   C = SCRAMBLEORDER(BASES, SEED) returns a 1-by-D cell array: cell j is a
%   J-by-b matrix, b = BASES(j), whose row m + 1 is the permutation of the
%   digits at position m (J the largest with b^J <= 2^53), drawn from
%   SplitMix64 as LOWDISCSET states.
%   [VALUES, MOST] = SCRAMBLEORDER(BASES) returns, without making them, the
%   number of values those permutations hold together (the sum of b * J)
%   and the most that one call makes, 2^28.
%   Private to @lowdiscset: DIGITPERMUTATIONS calls it.
%
%   Errors (identifiers):
%     numtbx:lowdiscset:badInputs   not one or two inputs
%     numtbx:lowdiscset:badBases    a base not a whole number from 2 to 1572864,
%                                   or, with SEED, more than 2^28 values in all
%     numtbx:lowdiscset:badSeed     SEED not a whole number from 0 to 2^53 - 1
%     numtbx:lowdiscset:outOfMemory no memory while they are drawn
%
%   See also lowdiscset, @lowdiscset/digitPermutations.

% The computation is the compiled plug-in scrambleOrder.mexa64 (scrambleOrder.mex in Octave,
% scrambleOrder.mexw64 on Windows) beside this file, which the host runs in its
% place. This file runs only where that plug-in is missing, in a folder built
% for another host (Octave given the MATLAB folder, say): it names the folder
% this host needs. Its copy of wrong_host sits beside it: a class's private
% folder cannot see the toolbox's.
wrong_host('scrambleOrder', fileparts(mfilename('fullpath')));
end
