function varargout = rsignif(varargin)
%RSIGNIF  Student's t and Fisher's z of a correlation coefficient.
%   For a correlation coefficient R with DF degrees of freedom,
%   [T, Z] = RSIGNIF(R, DF, TINY) returns
%     T  Student's t,  R * (DF / (((1 - R) + TINY) * ((1 + R) + TINY)))^0.5
%     Z  Fisher's z,   0.5 * log(((1 + R) + TINY) / ((1 - R) + TINY))
%   TINY is a guard added to both terms of each ratio: with TINY > 0, R = 1
%   or R = -1 gives finite T and Z; with TINY = 0 and DF > 0, R = +-1 gives
%   T = +-Inf. T = RSIGNIF(...) computes T only.
%   RSIGNIF works element by element: any argument may be a scalar, which is
%   used with every element of the others; the arguments that are not
%   scalars must have one size, and T and Z have that size. Each element has
%   the bits of the scalar call.
%
%   Inputs:
%     R, DF, TINY  real full double arrays, not empty.
%   Outputs:
%     T, Z  double arrays. A negative DF with |R| < 1 gives T = NaN.
%
%   Errors (the text and its identifier, checked in this order):
%     "You have to input three parameters!"                numtbx:rsignif:NumInputs
%         not exactly three inputs
%     "r is empty!", "df is empty!", "tiny is empty!"      numtbx:rsignif:EmptyInput
%         R, DF or TINY is empty
%     "The first input is not a real full double array!"   numtbx:rsignif:NotRealDouble
%     "The second input is not a real full double array!"  numtbx:rsignif:NotRealDouble
%     "The third input is not a real full double array!"   numtbx:rsignif:NotRealDouble
%         R, DF or TINY is complex, sparse or not double
%     "The inputs that are not scalars must have one size."  numtbx:rsignif:SizeMismatch
%
%   Accuracy: Z is the logarithm of a ratio that tends to 1 as R tends to 0,
%   so it loses relative accuracy for |R| below about 1e-8 (atanh(R) keeps
%   it). See doc/accuracy.md of the toolbox (help Contents says where).
%
%   Example:
%     [t, z] = rsignif(0.5, 10, 1e-20)
%     % t = 1.8257, z = 0.5493
%     [t, z] = rsignif([0.1 0.5 0.9], 10, 1e-20)   % one row each
%
%   See also pairstat, tprob, tailt, atanh.

% The computation is the compiled plug-in rsignif.mexa64 (rsignif.mex in Octave,
% rsignif.mexw64 on Windows) beside this file, which the host runs in its
% place. This file runs only where that plug-in is missing, in a folder built
% for another host (Octave given the MATLAB folder, say): it names the folder
% this host needs.
wrong_host('rsignif');
end
