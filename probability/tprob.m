function varargout = tprob(varargin)
%TPROB  Upper-tail probability of Student's t distribution, elementwise.
%   P = TPROB(T, DF) returns Pr(T' > T) for T' with Student's t distribution
%   of DF degrees of freedom, element by element; DF need not be an integer,
%   and DF = Inf gives the standard normal tail. Any argument may be a
%   scalar; the arguments that are not scalars must have one size, and P
%   has that size. The two-sided p-value of a t statistic is
%   2 * TPROB(ABS(T), DF).
%
%   Inputs:
%     T     real full double array, any values.
%     DF    real full double array, values > 0 (Inf allowed).
%   Output:
%     P     double array. TPROB(0, DF) = 0.5 exactly, TPROB(Inf, DF) = 0,
%           TPROB(-Inf, DF) = 1, TPROB(-T, DF) = 1 - TPROB(T, DF);
%           P <= 0.5 for T > 0 and P >= 0.5 for T < 0 at every DF, so that
%           2 * TPROB(ABS(T), DF) never exceeds 1; an
%           element with DF <= 0 or a NaN gives NaN (never an error).
%
%   Errors (identifiers):
%     numtbx:tprob:NumInputs      not exactly two inputs
%     numtbx:tprob:NotRealDouble  an input is complex, sparse or not double
%     numtbx:tprob:SizeMismatch   the inputs that are not scalars differ in size
%
%   Arrays of 16384 elements or more are computed on the CPUs the process
%   may use, each element alone: the bits do not depend on the threads.
%
%   Accuracy: for every DF > 0 and any T, relative error below 1e-14
%   where P is at least 1e-300 (typically 1e-16; the worst measured, 6.5e-15,
%   near T = 1.7 at large DF); for T < 0, P is 1 minus the upper tail of
%   -T. DF up to 1e-20 gives 0.5 (the exact tail to rounding); DF from 1e16
%   the normal tail with its first term in 1/DF (within 1e-20 relative).
%   Every host gives the same bits. Unlike TAILT, no approximation: see
%   doc/accuracy.md of the toolbox (help Contents says where).
%
%   Method: P = I_X(DF/2, 1/2) / 2 with X = DF/(DF + T^2) (see IBETA), its
%   front factor from the logarithm of 1 + T^2/DF, never of a rounded X, so
%   that T near 0 and large DF keep their accuracy, and from a series of
%   GAMMA(DF/2 + 1/2)/GAMMA(DF/2); tails that round to 0 (or 1 - P to 1)
%   are settled by a bound before any logarithm. DF = Inf by the normal
%   density and Laplace's continued fraction (a series below T = 1.5).
%
%   Example:
%     p = tprob(2, 10)                   % 0.0367
%     p = 2 * tprob(abs([-3 1 2.5]), 5)  % two-sided p-values
%
%   See also ibeta, tailt.

% The computation is the compiled plug-in tprob.mexa64 (tprob.mex in Octave,
% tprob.mexw64 on Windows) beside this file, which the host runs in its
% place. This file runs only where that plug-in is missing, in a folder built
% for another host (Octave given the MATLAB folder, say): it names the folder
% this host needs.
wrong_host('tprob');
end
