%CONTFRAC  Continued fraction of the regularized incomplete beta function.
%   F = CONTFRAC(A, B, X) returns the continued fraction F of the
%   regularized incomplete beta function, evaluated by the modified Lentz
%   method, so that
%     I_X(A, B) = FRONTFACTOR(A, B, X) * F / A.
%   The fraction converges quickly for X below (A + 1)/(A + B + 2). Above
%   that point evaluate the other side and use the symmetry
%   I_X(A, B) = 1 - I_(1-X)(B, A). IBETA(X, A, B) gives I_X(A, B) itself,
%   elementwise and accurate for large A and B, and TPROB Student's t tail.
%
%   Inputs:
%     A, B  real full doubles, A > 0 and B > 0; only their first elements are read.
%     X     real full double in [0, 1]; only its first element is read.
%   Output:
%     F     1-by-1 double; NaN inputs give NaN. A fraction that has not
%           converged after 2^22 steps gives NaN, never an unconverged value.
%
%   Errors (the call ends with one of these texts, checked in this order):
%     "Three input!"                                       not exactly three inputs
%     "The first input is empty!"                          A is empty
%     "The second input is empty!"                         B is empty
%     "The third input is empty!"                          X is empty
%     "The first input is not a real full double array!"   A is complex, sparse or not double
%     "The second input is not a real full double array!"  B is complex, sparse or not double
%     "The third input is not a real full double array!"   X is complex, sparse or not double
%
%   Accuracy: each step rounds a little, so the relative error of F grows
%   with the steps taken: within 2.6e-13 for A = B up to 1e6 at X = 1/2,
%   about 7e-8 at A = B = 1e15. The steps grow roughly like the cube root
%   of max(A, B): a few hundred for A and B up to 1e6, about 440 thousand
%   at A = B = 1e15.
%   See doc/accuracy.md of the toolbox (help Contents says where) for the
%   measured errors and where I_X = FRONTFACTOR * CONTFRAC / A is valid.
%
%   Example:
%     f = contfrac(2, 3, 0.2)
%     % f = 1.4714
%     p = frontfactor(2, 3, 0.2) * f / 2    % I_0.2(2, 3) = 0.1808
%
%   See also IBETA, TPROB, FRONTFACTOR, BETAINC.

% The computation is the compiled plug-in contfrac.mexa64 (contfrac.mex in
% Octave, contfrac.mexw64 on Windows) beside this file; this file holds its
% help only.
