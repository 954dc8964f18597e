%FRONTFACTOR  Front factor of the regularized incomplete beta function.
%   F = FRONTFACTOR(A, B, X) returns X^A (1 - X)^B / B(A, B), with B(A, B)
%   the beta function, computed as exp of a sum of logarithms with three
%   values of LANCZOSLOG. With the continued fraction of CONTFRAC it gives
%   the regularized incomplete beta function:
%     I_X(A, B) = FRONTFACTOR(A, B, X) * CONTFRAC(A, B, X) / A
%   for X below (A + 1)/(A + B + 2). Above that point use the symmetry
%   I_X(A, B) = 1 - I_(1-X)(B, A). IBETA(X, A, B) gives I_X(A, B) directly,
%   with a front factor formed without this loss for large A and B.
%
%   Inputs:
%     A, B  real full doubles, A > 0 and B > 0; only their first elements are read.
%     X     real full double in [0, 1]; only its first element is read.
%   Output:
%     F     1-by-1 double. X = 0 or X = 1 gives 0 (for A, B > 0); X outside
%           [0, 1] gives NaN.
%
%   Errors (the call ends with one of these texts, checked in this order):
%     "Three input!"                                       not exactly three inputs
%     "The first input is empty!"                          A is empty
%     "The second input is empty!"                         B is empty
%     "The thrid input is empty!"                          X is empty
%     "The first input is not a real full double array!"   A is complex, sparse or not double
%     "The second input is not a real full double array!"  B is complex, sparse or not double
%     "The third input is not a real full double array!"   X is complex, sparse or not double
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
%
%   See also IBETA, TPROB, CONTFRAC, LANCZOSLOG, BETAINC.

% The computation is the compiled plug-in frontfactor.mexa64 (frontfactor.mex
% in Octave, frontfactor.mexw64 on Windows) beside this file; this file holds
% its help only.
