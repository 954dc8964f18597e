function varargout = radicalInverse(varargin)
%RADICALINVERSE  The points of a low-discrepancy point set (private).
%   X = RADICALINVERSE(BASES, N, K, KIND, SEED) returns points K ... K + N - 1
%   as an N-by-D matrix, D = numel(BASES), KIND 0 (plain), 1 (permuted) or
%   2 (scrambled with SEED), each value the exact fraction rounded once (see
%   LOWDISCSET). Private to @lowdiscset: POINTS checks the inputs and calls it.
%
%   Errors (identifiers), for a call past the checks of POINTS:
%     numtbx:lowdiscset:badInputs   not five inputs
%     numtbx:lowdiscset:badBases    a base not a whole number from 2 to 1572864
%     numtbx:lowdiscset:badCount    N or K not whole, K + N past 2^53
%     numtbx:lowdiscset:badKind     KIND not 0, 1 or 2
%     numtbx:lowdiscset:badSeed     SEED not a whole number from 0 to 2^53 - 1
%     numtbx:lowdiscset:outOfMemory no memory for a column's digit tables
%
%   See also lowdiscset, @lowdiscset/points.

% The computation is the compiled plug-in radicalInverse.mexa64 (radicalInverse.mex in Octave,
% radicalInverse.mexw64 on Windows) beside this file, which the host runs in its
% place. This file runs only where that plug-in is missing, in a folder built
% for another host (Octave given the MATLAB folder, say): it names the folder
% this host needs. Its copy of wrong_host sits beside it: a class's private
% folder cannot see the toolbox's.
wrong_host('radicalInverse', fileparts(mfilename('fullpath')));
end
