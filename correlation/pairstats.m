%PAIRSTATS  Pearson's, Spearman's or Kendall's correlation of every pair of columns.
%   R = PAIRSTATS(X, DF) returns the K-by-K matrix R of the K columns of the
%   n-by-K matrix X: R(i,j) is Pearson's r of X(:,i) and X(:,j).
%   [R, Z, T] = PAIRSTATS(X, DF) also returns Fisher's z and Student's t of
%   each r, for DF degrees of freedom.
%   [R, Z, T] = PAIRSTATS(X, Y, DF) pairs the p columns of X with the q
%   columns of Y (both with n rows): R, Z and T are p-by-q.
%   [R, Z, T, P] = PAIRSTATS(...) also returns the two-sided p-value of each
%   t: P(i,j) has the bits of 2 * TPROB(ABS(T(i,j)), DF) (see TPROB).
%   PAIRSTATS(..., 'Type', TYPE) chooses the correlation: 'Pearson' (the
%   default), 'Spearman' or 'Kendall' (the name in any case):
%     'Pearson'   R Pearson's r; Z Fisher's z of R; T Student's t of R for
%                 DF; P = 2 * TPROB(ABS(T), DF).
%     'Spearman'  the same of the columns' mid-ranks (rank 1 the least; tied
%                 values share the mean of their ranks): entry (i,j) has the
%                 bits of pairstat(ranks(X(:,i)), ranks(X(:,j)), DF). P is the
%                 large-sample test; for n rows the usual DF is n - 2. A NaN
%                 in a column makes its ranks NaN; Inf ranks as the greatest.
%     'Kendall'   R Kendall's tau-b, (nc - nd) / sqrt((n0 - n1) (n0 - n2))
%                 with nc, nd the concordant and discordant pairs of rows,
%                 n0 = n (n - 1) / 2, n1 and n2 the pairs tied in X(:,i) and
%                 in X(:,j): exact counts (O(n log n) per pair, by merge
%                 sorting), R within 1.5 units in the last place. Z Fisher's
%                 z of R, as for Pearson. T the normal score of nc - nd,
%                 divided by the square root of its variance under
%                 independence corrected for the ties of both columns. P
%                 the two-sided p-value: exact (the null distribution of the
%                 number of discordant pairs) when neither column has ties
%                 and n <= 33, or nd or n0 - nd is at most 1; otherwise the
%                 normal tail, 2 Q(|T|). DF is not used. A constant column
%                 (tau-b is 0/0 there), n < 2 or a NaN gives NaN in R, Z, T
%                 and P. R is symmetric, (i,j) and (j,i) with the same bits.
%   PAIRSTATS(..., 'Threads', K) runs on at most K threads; by default on
%   all hardware threads, fewer when the work is small. The results do not
%   depend on K.
%
%   With 'Pearson', every entry has exactly the bits that PAIRSTAT gives for
%   its pair:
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
%     'Type', TYPE   'Pearson', 'Spearman' or 'Kendall'. Kendall's tau takes
%           fewer than 2^32 - 1 rows.
%
%   Errors (identifiers):
%     numtbx:pairstats:NumInputs      not X, DF or X, Y, DF, then name-value pairs
%     numtbx:pairstats:NumOutputs     more than four outputs
%     numtbx:pairstats:NotRealDouble  X, Y or DF not a real full double array
%     numtbx:pairstats:EmptyInput     X, Y or DF empty
%     numtbx:pairstats:RowMismatch    X and Y with different numbers of rows
%     numtbx:pairstats:BadThreads     a 'Threads' value that is not a positive whole number
%     numtbx:pairstats:BadType        a 'Type' value other than the three
%     numtbx:pairstats:TooManyRows    Kendall's tau of 2^32 - 1 rows or more
%     numtbx:pairstats:UnknownOption  an option name other than 'Type' and 'Threads'
%     numtbx:pairstats:OutOfMemory    no memory for the working arrays (about
%                                     8 n K bytes, 8 n (p + q) with Y; for
%                                     Kendall 12 n K, 12 n (p + q))
%     numtbx:pairstats:NoThread       a worker thread could not be started
%   Outputs too large to create end in the host's out-of-memory error.
%
%   Accuracy: that of PAIRSTAT on each pair (see its help); P that of TPROB.
%   Kendall: R as above; P within about 1e-14 relative of its exact value
%   (normal tail or exact distribution) where it is at least 1e-300.
%
%   Example:
%     X = [1 1 7; 2 3 4; 3 2 8; 4 4 9];
%     R = pairstats(X, 2)
%     % R(1,2) is 0.8 (one unit below), as pairstat(X(:,1), X(:,2), 2)
%     [R, Z, T, P] = pairstats(X, 2, 'Type', 'Kendall')
%     % R(1,2) is 2/3: 5 concordant pairs of rows, 1 discordant; P(1,2) = 1/3
%
%   See also PAIRSTAT, RSIGNIF, TPROB, TAILT, CORR.

% The computation is the compiled plug-in pairstats.mexa64 (pairstats.mex in
% Octave, pairstats.mexw64 on Windows) beside this file; this file holds its
% help only.
