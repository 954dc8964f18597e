%TAILT  Upper-tail probability of Student's t distribution, approximated.
%   P = TAILT(T, DF) returns Pr(X > T) for X following Student's t
%   distribution with DF degrees of freedom, by a closed rational
%   approximation in |T| and 1/DF (not to full precision). For the exact
%   tail, to about 1e-16 and down to 1e-300, use TPROB(T, DF).
%
%   Inputs:
%     T   real full double; only its first element is read.
%     DF  real full double; only its first element is read.
%   Output:
%     P   1-by-1 double. T = 0 gives 0.5, T = Inf gives 0, T = -Inf gives 1.
%         DF <= 4 gives the value 99999.99 (no approximation there) whatever
%         T is; a NaN DF gives NaN.
%
%   Errors (the call ends with one of these texts, checked in this order):
%     "Two inputs!"                                        not exactly two inputs
%     "t is empty!"                                        T is empty
%     "df is empty!"                                       DF is empty
%     "The first input is not a real full double array!"   T is complex, sparse or not double
%     "The second input is not a real full double array!"  DF is complex, sparse or not double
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
%
%   See also TPROB, PAIRSTAT, RSIGNIF.

% The computation is the compiled plug-in tailt.mexa64 (tailt.mex in Octave,
% tailt.mexw64 on Windows) beside this file; this file holds its help only.
