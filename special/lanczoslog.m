%LANCZOSLOG  Natural logarithm of the gamma function, Lanczos approximation.
%   Y = LANCZOSLOG(X) returns ln(Gamma(X)) for X > 0 by the six-term
%   Lanczos approximation.
%
%   Input:
%     X  real full double; only its first element is read.
%   Output:
%     Y  1-by-1 double.
%
%   Errors (the call ends with one of these texts, checked in this order):
%     "Only input!"                                       not exactly one input
%     "The first time series is empty!"                   X is empty
%     "The first input is not a real full double array!"  X is complex, sparse or not double
%
%   Accuracy and range:
%     - within 2e-10 (absolute) of ln(Gamma(X)) for 1e-6 <= X <= 1000; the
%       worst error measured there is about 1.8e-10, near the top of the
%       range (X = 995.5 to 1000);
%     - +Inf for 0 <= X below about 5.8e-307 and for X above about 2.56e305;
%     - NaN for X = -0, X = Inf and NaN;
%     - no reflection: negative X gives NaN or +-Inf, not ln|Gamma(X)|.
%   See doc/accuracy.md of the toolbox (help Contents says where) for the
%   error over the range.
%
%   Example:
%     y = lanczoslog(10)
%     % y = 12.8018 (ln(9!) = 12.801827...)
%
%   See also FRONTFACTOR, GAMMALN.

% The computation is the compiled plug-in lanczoslog.mexa64 (lanczoslog.mex
% in Octave, lanczoslog.mexw64 on Windows) beside this file; this file holds
% its help only.
