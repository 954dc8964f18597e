function varargout = frontfactor(varargin)
%FRONTFACTOR  Front factor of the regularized incomplete beta function.
%   F = FRONTFACTOR(A, B, X) returns X^A (1 - X)^B / B(A, B), with B(A, B)
%   the beta function, computed as exp of a sum of logarithms with three
%   values of LANCZOSLOG. With the continued fraction of CONTFRAC it gives
%   the regularized incomplete beta function:
%     I_X(A, B) = FRONTFACTOR(A, B, X) * CONTFRAC(A, B, X) / A
%   for X below (A + 1)/(A + B + 2). Above that point use the symmetry
%   I_X(A, B) = 1 - I_(1-X)(B, A). IBETA(X, A, B) gives I_X(A, B) directly,
%   with a front factor formed without this loss for large A and B.
%   It works element by element: any argument may be a scalar, which is
%   used with every element of the others; the arguments that are not
%   scalars must have one size, and F has that size. Each element has the
%   bits of the scalar call.
%
%   Inputs:
%     A, B  real full double arrays, not empty, values > 0.
%     X     real full double array, not empty, values in [0, 1].
%   Output:
%     F     double array. X = 0 or X = 1 gives 0 (for A, B > 0); X outside
%           [0, 1] gives NaN.
%
%   Errors (the text and its identifier, checked in this order):
%     "Three input!"                                       numtbx:frontfactor:NumInputs
%         not exactly three inputs
%     "The first input is empty!"                          numtbx:frontfactor:EmptyInput
%     "The second input is empty!"                         numtbx:frontfactor:EmptyInput
%     "The thrid input is empty!"                          numtbx:frontfactor:EmptyInput
%         A, B or X is empty
%     "The first input is not a real full double array!"   numtbx:frontfactor:NotRealDouble
%     "The second input is not a real full double array!"  numtbx:frontfactor:NotRealDouble
%     "The third input is not a real full double array!"   numtbx:frontfactor:NotRealDouble
%         A, B or X is complex, sparse or not double
%     "The inputs that are not scalars must have one size."  numtbx:frontfactor:SizeMismatch
%
%   Accuracy: each of the three log-gamma values is within 2e-10 (see
%   LANCZOSLOG), and their errors enter the exponent, so the relative error
%   of F grows with A and B: about 1.6e-8 at A = B = 1e7. See
%   doc/accuracy.md of the toolbox (help Contents says where).
%
%   Example:
%     f = frontfactor(2, 3, 0.2)
%     % f = 0.2458 (0.2^2 * 0.8^3 / B(2, 3) = 0.24576)
%     p = f * contfrac(2, 3, 0.2) / 2       % I_0.2(2, 3) = 0.1808
%     f = frontfactor(2, 3, [0.1 0.2 0.3])  % one row, the shapes repeated
%
%   See also ibeta, tprob, contfrac, lanczoslog, betainc.

% The computation is the compiled plug-in frontfactor.mexa64 (frontfactor.mex in Octave,
% frontfactor.mexw64 on Windows) beside this file, which the host runs in its
% place. This file runs only where that plug-in is missing, in a folder built
% for another host (Octave given the MATLAB folder, say): it names the folder
% this host needs.
wrong_host('frontfactor');
end
