function varargout = pairstats(varargin)
%PAIRSTATS  Pearson, Spearman or Kendall correlation of every pair of columns.
%   R = PAIRSTATS(X, DF) returns the K-by-K matrix R of the K columns of the
%   n-by-K matrix X: R(i,j) is Pearson's r of X(:,i) and X(:,j).
%   [R, Z, T] = PAIRSTATS(X, DF) also returns Fisher's z and Student's t of
%   each r, for DF degrees of freedom.
%   [R, Z, T] = PAIRSTATS(X, Y, DF) pairs the p columns of X with the q
%   columns of Y (both with n rows): R, Z and T are p-by-q.
%   PAIRSTATS(X), PAIRSTATS(X, Y) and DF given as [] take DF = m - 2, m the
%   rows the pair used (n, unless 'Rows' says otherwise). After X, a scalar
%   or [] is DF and anything else Y.
%   [R, Z, T, P] = PAIRSTATS(...) also returns the p-value of each t:
%   P(i,j) has the bits of 2 * TPROB(ABS(T(i,j)), DF) (see TPROB), or of the
%   one-sided tail that 'Tail' asks for.
%   [R, Z, T, P, N] = PAIRSTATS(...) also returns N(i,j), the rows that
%   entry used.
%
%   Options (name, value; names and values in any case):
%     'Type', 'Pearson'   R Pearson's r, Z Fisher's z of R, T Student's t of
%                         R for DF, P from T as 'Tail' says (the default).
%     'Type', 'Spearman'  the same of the mid-ranks (rank 1 the least; tied
%                         values share the mean of their ranks) of the rows
%                         the pair uses: R(i,j) has the bits of
%                           pairstat(ranks(X(m,i)), ranks(Y(m,j)), DF)
%                         and P is the large-sample test. A NaN under 'all'
%                         makes a column's ranks NaN; Inf ranks as data.
%     'Type', 'Kendall'   R Kendall's tau-b,
%                           (nc - nd) / sqrt((n0 - n1) (n0 - n2)),
%                         nc and nd the concordant and discordant pairs of
%                         rows, n0 = m (m - 1) / 2, n1 and n2 the pairs tied
%                         in X(m,i) and in Y(m,j): exact counts (O(m log m)
%                         per pair, by merge sorting), R within 1.5 units in
%                         the last place and symmetric to the bit. Z Fisher's
%                         z of R. T the normal score: nc - nd over the square
%                         root of its variance under independence, corrected
%                         for the ties of both columns. P exact (the null
%                         distribution of nd) when neither column has ties
%                         and m <= 33, or nd or n0 - nd is at most 1 (for
%                         'right', tau > 0, the chance of nd or fewer); else
%                         the normal tail, with Q(t) = Pr(Z > t) for a
%                         standard normal Z: 2 Q(ABS(T)), Q(T) for 'right',
%                         Q(-T) for 'left'. DF is not used. A
%                         constant column (tau-b is 0/0), m < 2 or a NaN
%                         under 'all' gives NaN in R, Z, T and P.
%     'Rows', 'all'       every row (the default): a NaN in a column gives
%                         NaN in its row and column of the outputs.
%     'Rows', 'complete'  only the rows with no NaN in X (nor in Y), then as
%                         'all'.
%     'Rows', 'pairwise'  each pair on the rows where both its columns are
%                         not NaN: R(i,j) has the bits of
%                           pairstat(X(m,i), Y(m,j), DF)
%                         with m those rows and DF as given or numel(m) - 2.
%                         Without a NaN, the bits of 'all'.
%     Under 'complete' and 'pairwise' a pair of fewer than 3 rows gives NaN
%     in R, Z, T and P. Inf is data, not missing.
%     'Tail', 'both'      P = 2 * TPROB(ABS(T), DF), the default; 'right'
%                         (the alternative r > 0): P = TPROB(T, DF); 'left'
%                         (r < 0): P = TPROB(-T, DF). DF is each entry's.
%     'Threads', K        runs on at most K threads (and never more than the
%                         CPUs the process may use: all the hardware threads,
%                         or those that taskset or a container leaves it); by
%                         default on all of them, fewer when the work is
%                         small. The results do not depend on K. A thread
%                         that cannot be started leaves its work to those
%                         that did.
%
%   With 'Pearson', every entry has exactly the bits that PAIRSTAT gives for
%   its pair:
%     [R(i,j) Z(i,j) T(i,j)] == pairstat(X(:,i), X(:,j), DF)    (or Y(:,j))
%   on the rows it used, with the same rules: r is kept within [-1, 1]; a
%   constant column gives 0 0 0 against any series without NaN; a NaN or Inf
%   in a column gives NaN in its row and column under 'all'. R is not made
%   symmetric: pairstat(x, y) and pairstat(y, x) may differ in the last bit
%   (their last two divisions come in the other order), and the diagonal is
%   pairstat(x, x), possibly one unit below 1.
%
%   Inputs:
%     X, Y  real full double matrices (two dimensions), not empty, with the
%           same number of rows; each column is one series.
%     DF    real full double; only its first element is read; [] for the
%           default. DF enters T and P only.
%
%   Errors (identifiers):
%     numtbx:pairstats:NumInputs      not X, then Y, DF or both, then name-value pairs
%     numtbx:pairstats:NumOutputs     more than five outputs
%     numtbx:pairstats:NotRealDouble  X, Y or DF not a real full double array
%     numtbx:pairstats:NotMatrix      X or Y with more than two dimensions
%     numtbx:pairstats:EmptyInput     X or Y empty
%     numtbx:pairstats:RowMismatch    X and Y with different numbers of rows
%     numtbx:pairstats:BadRows        a 'Rows' value other than 'all', 'complete', 'pairwise'
%     numtbx:pairstats:BadTail        a 'Tail' value other than 'both', 'right', 'left'
%     numtbx:pairstats:BadType        a 'Type' value other than 'Pearson', 'Spearman', 'Kendall'
%     numtbx:pairstats:TooManyRows    Kendall's tau of 2^32 - 1 rows or more
%     numtbx:pairstats:BadThreads     a 'Threads' value that is not a positive whole number
%     numtbx:pairstats:UnknownOption  an option name other than 'Type', 'Rows', 'Tail', 'Threads'
%     numtbx:pairstats:OutOfMemory    no memory for the working arrays (about
%                                     8 n K bytes, 8 n (p + q) with Y; for
%                                     Spearman twice that, for Kendall the
%                                     same)
%   Outputs too large to create end in the host's out-of-memory error.
%
%   Accuracy: that of PAIRSTAT on each pair's rows (see its help); P that of
%   TPROB. Kendall: R as above; P within about 1e-14 relative of its exact
%   value (normal tail or exact distribution) where it is at least 1e-300.
%
%   Example:
%     X = [1 1 7; 2 3 4; 3 2 8; 4 4 9];
%     R = pairstats(X, 2)
%     % R(1,2) is 0.8 (one unit below), as pairstat(X(:,1), X(:,2), 2)
%     X(1, 3) = NaN;
%     [R, ~, ~, P, N] = pairstats(X, 'Rows', 'pairwise', 'Tail', 'right')
%     % R(1,3) is pairstat(X(2:4,1), X(2:4,3), 1), N(1,3) is 3
%     [R, Z, T, P] = pairstats([1 1; 2 3; 3 2; 4 4], 'Type', 'Kendall')
%     % R(1,2) is 2/3: 5 concordant pairs of rows, 1 discordant; P(1,2) = 1/3,
%     % the exact 2 * (1 + 3) / 4!
%
%   See also pairstat, rsignif, tprob, tailt, corr, pairstatsTiled.

% The computation is the compiled plug-in pairstats.mexa64 (pairstats.mex in Octave,
% pairstats.mexw64 on Windows) beside this file, which the host runs in its
% place. This file runs only where that plug-in is missing, in a folder built
% for another host (Octave given the MATLAB folder, say): it names the folder
% this host needs.
wrong_host('pairstats');
end
