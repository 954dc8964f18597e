function varargout = pairstat(varargin)
%PAIRSTAT  Pearson correlation of two series, with Fisher's z and Student's t.
%   ROW = PAIRSTAT(X, Y, DF) returns one 1-by-3 row ROW = [r z t]:
%     r  Pearson's correlation coefficient of the series X and Y,
%     z  Fisher's z transform of r, 0.5*log((1 + r)/(1 - r)),
%     t  Student's t of r for DF degrees of freedom, r*sqrt(DF/((1 - r)(1 + r))).
%   The three values come back together in one row, not as three outputs:
%   write ROW = PAIRSTAT(...) and read ROW(1), ROW(2), ROW(3).
%
%   Inputs:
%     X, Y  real full double arrays with the same number of elements, read in
%           storage (column-major) order; their shapes need not match.
%     DF    real full double; only its first element is read. DF enters t only;
%           for n data pairs the usual choice is n - 2.
%
%   r is kept within [-1, 1], also where rounding would push it past.
%   A series whose elements are all equal (a constant series) gives
%   r = z = t = 0. A guard of 1e-20 is added to 1 + r and 1 - r, so r = 1 or
%   r = -1 gives finite z and t. A NaN in the data gives NaN throughout; a
%   negative DF gives t = NaN.
%
%   Errors (the text and its identifier, checked in this order):
%     "Three input!"                                       numtbx:pairstat:NumInputs
%         not exactly three inputs
%     "The first is empty!"                                numtbx:pairstat:EmptyInput
%     "The second is empty!"                               numtbx:pairstat:EmptyInput
%     "The third is empty!"                                numtbx:pairstat:EmptyInput
%         X, Y or DF is empty
%     "Two inputs should have the same length!"            numtbx:pairstat:LengthMismatch
%         numel(X) ~= numel(Y)
%     "The first input is not a real full double array!"   numtbx:pairstat:NotRealDouble
%     "The second input is not a real full double array!"  numtbx:pairstat:NotRealDouble
%     "The third input is not a real full double array!"   numtbx:pairstat:NotRealDouble
%         X, Y or DF is complex, sparse or not double
%
%   Accuracy: the means and sums each use one accumulator, added in index
%   order, and the squares of the data are formed directly, so
%     - data above about 1e154 in magnitude overflow: the squares of the
%       centred values pass the largest double from about 1.3e154/sqrt(n),
%       and r is then 0 or NaN;
%     - data with a large offset against their spread lose accuracy in r;
%     - z loses relative accuracy for |r| below about 1e-8.
%   See doc/accuracy.md of the toolbox (help Contents says where) for the
%   measured errors.
%
%   Example:
%     row = pairstat([1 2 3 4], [1 3 2 4], 2)
%     % row = 0.8000  1.0986  1.8856
%
%   See also pairstats, rsignif, tprob, tailt, corr.

% The computation is the compiled plug-in pairstat.mexa64 (pairstat.mex in Octave,
% pairstat.mexw64 on Windows) beside this file, which the host runs in its
% place. This file runs only where that plug-in is missing, in a folder built
% for another host (Octave given the MATLAB folder, say): it names the folder
% this host needs.
wrong_host('pairstat');
end
