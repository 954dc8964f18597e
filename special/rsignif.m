%RSIGNIF  Student's t and Fisher's z of a correlation coefficient.
%   [T, Z] = RSIGNIF(R, DF, TINY) returns, for a correlation coefficient R
%   with DF degrees of freedom,
%     T  Student's t,  R * (DF / (((1 - R) + TINY) * ((1 + R) + TINY)))^0.5
%     Z  Fisher's z,   0.5 * log(((1 + R) + TINY) / ((1 - R) + TINY))
%   TINY is a guard added to both terms of each ratio: with TINY > 0, R = 1
%   or R = -1 gives finite T and Z; with TINY = 0 and DF > 0, R = +-1 gives
%   T = +-Inf. T = RSIGNIF(...) computes T only.
%
%   Inputs:
%     R, DF, TINY  real full doubles; only their first elements are read.
%   Outputs:
%     T, Z  1-by-1 doubles. A negative DF with |R| < 1 gives T = NaN.
%
%   Errors (the call ends with one of these texts, checked in this order):
%     "You have to input three parameters!"                not exactly three inputs
%     "r is empty!"                                        R is empty
%     "df is empty!"                                       DF is empty
%     "tiny is empty!"                                     TINY is empty
%     "The first input is not a real full double array!"   R is complex, sparse or not double
%     "The second input is not a real full double array!"  DF is complex, sparse or not double
%     "The third input is not a real full double array!"   TINY is complex, sparse or not double
%
%   Accuracy: Z is the logarithm of a ratio that tends to 1 as R tends to 0,
%   so it loses relative accuracy for |R| below about 1e-8 (atanh(R) keeps
%   it). See doc/accuracy.md of the toolbox (help Contents says where).
%
%   Example:
%     [t, z] = rsignif(0.5, 10, 1e-20)
%     % t = 1.8257, z = 0.5493
%
%   See also PAIRSTAT, TAILT, ATANH.

% The computation is the compiled plug-in rsignif.mexa64 (rsignif.mex in
% Octave, rsignif.mexw64 on Windows) beside this file; this file holds its
% help only.
