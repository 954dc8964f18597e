function varargout = bitrevOrder(varargin)
%BITREVORDER  Bit-reversal permutations of 0 ... b - 1 (private to LOWDISCSET).
%   C = BITREVORDER(BASES) returns a 1-by-N cell array, N = numel(BASES):
%   cell i holds, as a 1-by-b double row, the numbers 0 ... b - 1 in
%   bit-reversal order for the base b = fix(BASES(i)): the k-bit reversals
%   of 0, 1, 2, ..., k = ceil(log2(b)), that lie below b (base 5: 0 4 2 1 3).
%   Base 0 gives a 1-by-0 row, base 1 the row 0. A base converts as to
%   uint64: NaN and values at or below -1 count as 0, values from 2^64 on
%   (Inf too) as 2^64 - 1.
%
%   ROW = BITREVORDER(BASE, TABLE) takes the row for one BASE from a table
%   of stored permutations: TABLE{k} holds the permutation for bit length
%   k = ceil(log2(BASE)), and ROW is its first BASE values below BASE, in
%   stored order. With TABLE{k} the row of base 2^k both forms agree.
%
%   Only the methods of LOWDISCSET call it: it sits in @lowdiscset/private.
%
%   Errors (identifiers):
%     numtbx:lowdiscset:NumInputsBitrevOrder  no input, or more than two
%     numtbx:lowdiscset:BasesNotRealDouble    BASES is not a real full double
%                                             array (another class, sparse
%                                             or complex)
%     numtbx:lowdiscset:BaseTooLarge          the rows would hold more than
%                                             2^60 - 1 values in all; the
%                                             message names the first base
%                                             that passes it and its element
%     numtbx:lowdiscset:OnlyOneBasePerm       two inputs, BASE with more
%                                             than one element
%     numtbx:lowdiscset:NoPermDataForBase     the table has no cell k
%                                             (always so for BASE = 1)
%
%   See also @lowdiscset/digitPermutations, @lowdiscset/points.

% The computation is the compiled plug-in bitrevOrder.mexa64 (bitrevOrder.mex in Octave,
% bitrevOrder.mexw64 on Windows) beside this file, which the host runs in its
% place. This file runs only where that plug-in is missing, in a folder built
% for another host (Octave given the MATLAB folder, say): it names the folder
% this host needs. Its copy of wrong_host sits beside it: a class's private
% folder cannot see the toolbox's.
wrong_host('bitrevOrder', fileparts(mfilename('fullpath')));
end
