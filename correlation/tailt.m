function varargout = tailt(varargin)
%TAILT  Upper-tail probability of Student's t distribution, approximated.
%   P = TAILT(T, DF) returns Pr(X > T) for X following Student's t
%   distribution with DF degrees of freedom, by a closed rational
%   approximation in |T| and 1/DF (not to full precision). For the exact
%   tail, to about 1e-16 and down to 1e-300, use TPROB(T, DF).
%   TAILT works element by element: either argument may be a scalar, which
%   is used with every element of the other; two arrays must have one size,
%   and P has that size. Each element has the bits of the scalar call.
%
%   Inputs:
%     T   real full double array, not empty.
%     DF  real full double array, not empty.
%   Output:
%     P   double array. T = 0 gives 0.5, T = Inf gives 0, T = -Inf gives 1.
%         DF <= 4 gives the value 99999.99 (no approximation there) whatever
%         T is; a NaN DF gives NaN.
%
%   Errors (the text and its identifier, checked in this order):
%     "Two inputs!"                                        numtbx:tailt:NumInputs
%         not exactly two inputs
%     "t is empty!", "df is empty!"                        numtbx:tailt:EmptyInput
%         T or DF is empty
%     "The first input is not a real full double array!"   numtbx:tailt:NotRealDouble
%     "The second input is not a real full double array!"  numtbx:tailt:NotRealDouble
%         T or DF is complex, sparse or not double
%     "The inputs that are not scalars must have one size."  numtbx:tailt:SizeMismatch
%
%   Accuracy: an approximation, with an absolute error that depends on DF.
%   It is worst as DF approaches 4 (about 1.6e-3) and shrinks as DF grows
%   (5.3e-6 at T = 2, DF = 10, where P is 0.036694). Tail
%   probabilities below 1e-10 can be off by orders of magnitude: do not use
%   TAILT for very small p-values. See doc/accuracy.md of the toolbox (help
%   Contents says where) for the error by DF band.
%
%   Example:
%     p = tailt(2, 10)
%     % p = 0.0367
%     p = tailt([1 2 3], 10)      % one row, DF repeated
%
%   See also tprob, pairstat, rsignif.

% The computation is the compiled plug-in tailt.mexa64 (tailt.mex in Octave,
% tailt.mexw64 on Windows) beside this file, which the host runs in its
% place. This file runs only where that plug-in is missing, in a folder built
% for another host (Octave given the MATLAB folder, say): it names the folder
% this host needs.
wrong_host('tailt');
end
