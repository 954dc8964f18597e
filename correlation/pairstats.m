function varargout = pairstats(varargin)
%PAIRSTATS  Pearson correlation of every pair of columns, with Fisher's z, Student's t and p-values.
%   R = PAIRSTATS(X, DF) returns the K-by-K matrix R of the K columns of the
%   n-by-K matrix X: R(i,j) is Pearson's r of X(:,i) and X(:,j).
%   [R, Z, T] = PAIRSTATS(X, DF) also returns Fisher's z and Student's t of
%   each r, for DF degrees of freedom.
%   [R, Z, T] = PAIRSTATS(X, Y, DF) pairs the p columns of X with the q
%   columns of Y (both with n rows): R, Z and T are p-by-q.
%   [R, Z, T, P] = PAIRSTATS(...) also returns the two-sided p-value of each
%   t: P(i,j) has the bits of 2 * TPROB(ABS(T(i,j)), DF) (see TPROB).
%   PAIRSTATS(..., 'Threads', K) runs on at most K threads; by default on
%   all hardware threads, fewer when the work is small. The results do not
%   depend on K.
%
%   Every entry has exactly the bits that PAIRSTAT gives for its pair:
%     [R(i,j) Z(i,j) T(i,j)] == pairstat(X(:,i), X(:,j), DF)    (or Y(:,j))
%   with the same rules: r is kept within [-1, 1]; a constant column gives
%   0 0 0 against any series without NaN; a NaN or Inf in a column gives
%   NaN in its row and column. R is not made symmetric: pairstat(x, y) and
%   pairstat(y, x) may differ in the last bit (their last two divisions come
%   in the other order), and the diagonal is pairstat(x, x), possibly one
%   unit below 1.
%
%   Inputs:
%     X, Y  real full double matrices, not empty, with the same number of
%           rows; each column is one series.
%     DF    real full double, not empty; only its first element is read.
%           DF enters T only; for n observations the usual choice is n - 2.
%     'Threads', K   K a positive whole number (a real double); the name in
%           any case.
%
%   Errors (identifiers):
%     numtbx:pairstats:NumInputs      not X, DF or X, Y, DF, then name-value pairs
%     numtbx:pairstats:NumOutputs     more than four outputs
%     numtbx:pairstats:NotRealDouble  X, Y or DF not a real full double array
%     numtbx:pairstats:EmptyInput     X, Y or DF empty
%     numtbx:pairstats:RowMismatch    X and Y with different numbers of rows
%     numtbx:pairstats:BadThreads     a 'Threads' value that is not a positive whole number
%     numtbx:pairstats:UnknownOption  an option name other than 'Threads'
%     numtbx:pairstats:OutOfMemory    no memory for the working arrays (about
%                                     8 n K bytes, 8 n (p + q) with Y)
%     numtbx:pairstats:NoThread       a worker thread could not be started
%   Outputs too large to create end in the host's out-of-memory error.
%
%   Accuracy: that of PAIRSTAT on each pair (see its help); P that of TPROB.
%
%   Example:
%     X = [1 1 7; 2 3 4; 3 2 8; 4 4 9];
%     R = pairstats(X, 2)
%     % R(1,2) is 0.8 (one unit below), as pairstat(X(:,1), X(:,2), 2)
%
%   See also pairstat, rsignif, tprob, tailt, corr, pairstatsTiled.

% The computation is the compiled plug-in pairstats.mexa64 (pairstats.mex in Octave,
% pairstats.mexw64 on Windows) beside this file, which the host runs in its
% place. This file runs only where that plug-in is missing, in a folder built
% for another host (Octave given the MATLAB folder, say): it names the folder
% this host needs.
if exist('OCTAVE_VERSION', 'builtin')
    folder = 'toolbox-octave';
elseif ispc
    folder = 'toolbox-win64';
else
    folder = 'toolbox';
end
error('numtbx:pairstats:WrongHost', ['No pairstats.%s beside %s: this folder holds the plug-ins of another host. ' ...
      'Add the toolbox''s folder %s to the path instead.'], mexext, fileparts(mfilename('fullpath')), folder);
end
