function varargout = lanczoslog(varargin)
%LANCZOSLOG  Natural logarithm of the gamma function, Lanczos approximation.
%   Y = LANCZOSLOG(X) returns ln(Gamma(X)) for X > 0 by the six-term
%   Lanczos approximation, element by element: Y has the size of X, and
%   each element has the bits of the scalar call.
%
%   Input:
%     X  real full double array, not empty.
%   Output:
%     Y  double array of the size of X.
%
%   Errors (the text and its identifier, checked in this order):
%     "Only input!"                                       numtbx:lanczoslog:NumInputs
%         not exactly one input
%     "The first time series is empty!"                   numtbx:lanczoslog:EmptyInput
%         X is empty
%     "The first input is not a real full double array!"  numtbx:lanczoslog:NotRealDouble
%         X is complex, sparse or not double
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
%     y = lanczoslog([1 2 3 4])     % ln of 0!, 1!, 2!, 3!
%
%   See also frontfactor, gammaln.

% The computation is the compiled plug-in lanczoslog.mexa64 (lanczoslog.mex in Octave,
% lanczoslog.mexw64 on Windows) beside this file, which the host runs in its
% place. This file runs only where that plug-in is missing, in a folder built
% for another host (Octave given the MATLAB folder, say): it names the folder
% this host needs.
wrong_host('lanczoslog');
end
