function varargout = contfrac(varargin)
%CONTFRAC  Continued fraction of the regularized incomplete beta function.
%   F = CONTFRAC(A, B, X) returns the continued fraction F of the
%   regularized incomplete beta function, evaluated by the modified Lentz
%   method, so that
%     I_X(A, B) = FRONTFACTOR(A, B, X) * F / A.
%   The fraction converges quickly for X below (A + 1)/(A + B + 2). Above
%   that point evaluate the other side and use the symmetry
%   I_X(A, B) = 1 - I_(1-X)(B, A). IBETA(X, A, B) gives I_X(A, B) itself,
%   elementwise and accurate for large A and B, and TPROB Student's t tail.
%   It works element by element: any argument may be a scalar, which is
%   used with every element of the others; the arguments that are not
%   scalars must have one size, and F has that size. Each element has the
%   bits of the scalar call.
%
%   Inputs:
%     A, B  real full double arrays, not empty, values > 0.
%     X     real full double array, not empty, values in [0, 1].
%   Output:
%     F     double array; NaN inputs give NaN. A fraction that has not
%           converged after 2^22 steps gives NaN, never an unconverged value.
%
%   Errors (the text and its identifier, checked in this order):
%     "Three input!"                                       numtbx:contfrac:NumInputs
%         not exactly three inputs
%     "The first input is empty!"                          numtbx:contfrac:EmptyInput
%     "The second input is empty!"                         numtbx:contfrac:EmptyInput
%     "The third input is empty!"                          numtbx:contfrac:EmptyInput
%         A, B or X is empty
%     "The first input is not a real full double array!"   numtbx:contfrac:NotRealDouble
%     "The second input is not a real full double array!"  numtbx:contfrac:NotRealDouble
%     "The third input is not a real full double array!"   numtbx:contfrac:NotRealDouble
%         A, B or X is complex, sparse or not double
%     "The inputs that are not scalars must have one size."  numtbx:contfrac:SizeMismatch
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
%     f = contfrac(2, 3, [0.1; 0.2])        % a column, the shapes repeated
%
%   See also ibeta, tprob, frontfactor, betainc.

% The computation is the compiled plug-in contfrac.mexa64 (contfrac.mex in Octave,
% contfrac.mexw64 on Windows) beside this file, which the host runs in its
% place. This file runs only where that plug-in is missing, in a folder built
% for another host (Octave given the MATLAB folder, say): it names the folder
% this host needs.
wrong_host('contfrac');
end
