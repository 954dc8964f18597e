function varargout = ibeta(varargin)
%IBETA  Regularized incomplete beta function, elementwise.
%   I = IBETA(X, A, B) returns I_X(A, B) = B_X(A, B) / B(A, B), the integral
%   of t^(A-1) (1 - t)^(B-1) from 0 to X divided by the beta function B(A, B),
%   element by element. Any argument may be a scalar, which is used with
%   every element of the others; the arguments that are not scalars must
%   have one size, and I has that size.
%
%   Inputs:
%     X     real full double array, values in [0, 1].
%     A, B  real full double arrays, values > 0 (subnormal values too).
%   Output:
%     I     double array. IBETA(0, A, B) = 0 and IBETA(1, A, B) = 1 exactly;
%           an element with X outside [0, 1], A <= 0, B <= 0 or a NaN gives
%           NaN (never an error). Every other value lies in [0, 1]. A = Inf gives 0 and B = Inf gives 1 inside
%           (0, 1); both Inf give NaN. Every finite shape gives a value.
%
%   Errors (identifiers):
%     numtbx:ibeta:NumInputs      not exactly three inputs
%     numtbx:ibeta:NotRealDouble  an input is complex, sparse or not double
%     numtbx:ibeta:SizeMismatch   the inputs that are not scalars differ in size
%
%   Arrays of 16384 elements or more are computed on the CPUs the process
%   may use, each element alone: the bits do not depend on the threads.
%
%   Accuracy: for A, B in [1e-3, 1e7] the relative error is about 1e-16
%   typically and within 1e-14 where the value is at least 1e-300 on
%   the measured samples; for a shape below 1E-3, down to the least
%   subnormal, within a few 1e-15 on the measured samples. Where the smaller of I and 1 - I is taken as one
%   minus the larger (past X = (A + 1)/(A + B + 2) with B of 1 or more) the
%   error grows by the ratio of the two, at most about 8 there. Every
%   host gives the same bits. See doc/accuracy.md of the toolbox (help
%   Contents says where).
%
%   IBETA(X, 1, 1) = X exactly; IBETA(X, A, 1) = X^A and
%   IBETA(X, 1, B) = 1 - (1-X)^B within one unit in the last place; for
%   integer A and B up to 20 the binomial sum, within one unit as well.
%
%   Method: X^A (1-X)^B / B(A, B) without cancellation (Stirling's series
%   for shapes from 10, exact pairs for the large logarithms) times the
%   continued fraction of I_X(A, B), its terms taken in pairs, below
%   X = (A + 1)/(A + B + 2), and I_X(A, B) = 1 - I_(1-X)(B, A) above; there,
%   for B below 1, the small I_X(A, B) from its power series (X up to 0.95)
%   or, beyond, from 1 - I_(1-X)(B, A) as 1 - T0 (1 + B S), with T0 =
%   (1-X)^B Gamma(A + B) / (Gamma(A) Gamma(1 + B)), S a short series in the
%   small 1 - X, and 1 - T0 formed from ln T0 without its large terms;
%   the same in the mirror for A below 1 where I is near 1. Both shapes
%   below 2^-30: the limit (B X^A + A (1 - (1-X)^B)) / (A + B); one shape
%   below 2^-84: the part of I in proportion to it, at that shape times a
%   power of two, scaled back. Both shapes from 1e9: the uniform asymptotic
%   expansion in A + B (the normal integral at the signed root of the front
%   factor's exponent, with two correction terms), which needs no fraction
%   and holds up to shapes of 1e300 (within 2e-15 on the measured samples).
%
%   Example:
%     I = ibeta(0.4, 2, 3)                 % 0.5248
%     I = ibeta([0.1 0.5 0.9], 100, 100)   % one row, shapes repeated
%
%   See also tprob, frontfactor, contfrac, betainc.

% The computation is the compiled plug-in ibeta.mexa64 (ibeta.mex in Octave,
% ibeta.mexw64 on Windows) beside this file, which the host runs in its
% place. This file runs only where that plug-in is missing, in a folder built
% for another host (Octave given the MATLAB folder, say): it names the folder
% this host needs.
wrong_host('ibeta');
end
