function got = compute_tile(job, range)
% One tile, in this process or in a worker process: the outputs of its
% columns, or with 'Alpha' the significant pairs among them.
if ~isnan(job.alpha)
    got = tile_pairs(job, range);
    return;
end
cols = range(1):range(2);
got = cell(1, job.nout);
options = [job.stats, job.extra];
if isempty(job.Y) && range(1) == 1 && range(2) == job.q
    [got{:}] = pairstats(job.X, job.df, options{:});
elseif isempty(job.Y)
    [got{:}] = pairstats(job.X, job.X(:, cols), job.df, options{:});
else
    [got{:}] = pairstats(job.X, job.Y(:, cols), job.df, options{:});
end
end

function got = tile_pairs(job, range)
% R of the tile first; a p-value only for the pairs that reach the bound
% on r, each column's from pairstats on those columns alone, so that r and
% p have the bits of the whole call. Without a bound, the tile's p-values
% all at once. With X alone a tile needs only the columns up to its last
% (i < j).
cols = range(1):range(2);
if isempty(job.Y)
    A = job.X(:, 1:range(2));
    B = job.X(:, cols);
else
    A = job.X;
    B = job.Y(:, cols);
end
options = [job.stats, job.extra];
if strcmp(job.side, 'none')
    got = every_pair(job, A, B, cols, options);
    return;
end
R = pairstats(A, B, job.df, options{:});
switch job.side
    case 'both'
        candidate = abs(R) >= job.r0;
    case 'right'
        candidate = R >= job.r0;
    otherwise
        candidate = R <= -job.r0;
end
if isempty(job.Y)
    candidate = candidate & ((1:size(A, 2))' < cols);
end
% A column with few candidates gets their p-values from its own call on
% those columns; columns with many, whole, a group of them to a call (no
% copy of A), so that a large alpha costs about a second pass, not one copy
% of A per column.
counts = sum(candidate, 1);
sparse_columns = find(counts > 0 & counts <= size(A, 2) / 8);
dense_columns = find(counts > size(A, 2) / 8);
group = max(1, floor(numel(cols) / 4));
parts = cell(5, numel(sparse_columns) + numel(dense_columns));
computed = 0;
c = 0;
outs = cell(1, 4 + job.with_n);
for jj = sparse_columns
    rows = find(candidate(:, jj));
    computed = computed + numel(rows);
    [outs{:}] = pairstats(A(:, rows), B(:, jj), job.df, job.stats{:});
    c = c + 1;
    parts(:, c) = keep_pairs(job, rows, cols(jj), R(:, jj), outs{4}, outs{end});
end
for first = 1:group:numel(dense_columns)
    block = dense_columns(first:min(first + group - 1, end));
    [outs{:}] = pairstats(A, B(:, block), job.df, options{:});
    for k = 1:numel(block)
        rows = find(candidate(:, block(k)));
        computed = computed + numel(rows);
        c = c + 1;
        parts(:, c) = keep_pairs(job, rows, cols(block(k)), R(:, block(k)), outs{4}(rows, k), outs{end}(rows, k));
    end
end
% the pieces in the column order of the tile, as find gives them
[~, order] = sort([sparse_columns, dense_columns]);
parts = parts(:, order);
got = pair_struct(parts, job.with_n);
got.computed = computed;
end

function got = every_pair(job, A, B, cols, options)
% The tile's pairs with p <= alpha from one call that forms every p-value
% (and N under 'pairwise').
outs = cell(1, 4 + job.with_n);
[outs{:}] = pairstats(A, B, job.df, options{:});
mask = true(size(outs{1}));
if isempty(job.Y)
    mask = (1:size(A, 2))' < cols;
end
keep = mask & outs{4} <= job.alpha;
[i, j] = find(keep);
column = @(v) reshape(v, [], 1);
got = pair_struct({column(i); column(cols(j)); column(outs{1}(keep)); column(outs{4}(keep)); ...
                   column(outs{end}(keep))}, job.with_n);
got.computed = nnz(mask);
end

function piece = keep_pairs(job, rows, j, r, p, n)
% The pairs of column j among rows (r of the whole column, p and n of those
% rows) with p <= alpha.
keep = p <= job.alpha;
piece = {rows(keep); repmat(j, nnz(keep), 1); r(rows(keep)); p(keep); n(keep)};
end
