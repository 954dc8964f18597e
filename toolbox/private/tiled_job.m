function job = tiled_job(X, Y, df, opt, nout)
% What every placement needs to run a tile: the data, the outputs asked
% for, the options of each pairstats call (stats) and its threads (extra),
% and for 'Alpha' the bound on r below which no pair can be significant
% (side 'both': |r| >= r0; 'right': r >= r0; 'left': r <= -r0; 'none':
% every pair gets its p-value) and whether the pairs carry their rows (n).
job = struct('X', X, 'Y', Y, 'df', df, 'p', size(X, 2), 'q', size(Y, 2), 'nout', nout, ...
             'alpha', opt.alpha, 'r0', 0, 'side', 'none', 'with_n', strcmp(opt.rows, 'pairwise'), ...
             'stats', {opt.forward}, 'extra', {threads_args(opt.threads)}, 'pairs', 0);
if isempty(Y)
    job.q = job.p;
    job.pairs = job.p * (job.p - 1) / 2;
else
    job.pairs = job.p * job.q;
end
if ~isnan(opt.alpha)
    job.nout = 0;
    [job.r0, job.side] = r_bound(X, Y, df, opt);
end
end

function [r0, side] = r_bound(X, Y, df, opt)
% The bound on r that spares p-values, where one holds: P must be a t tail
% of T, which is formed from r and df (Pearson, Spearman; not Kendall,
% whose P comes from its counts), and df one value for every pair: as
% given, or by default the rows less 2 where every pair uses the same rows
% ('all'; 'complete', whose rows of NaN were made in parse_inputs;
% 'pairwise' on data without NaN). Else side 'none'.
r0 = 0;
side = 'none';
if strcmp(opt.type, 'kendall')
    return;
end
if ~isempty(df)
    common = df(1);
elseif strcmp(opt.rows, 'complete')
    common = nnz(~any(isnan(X), 2)) - 2;
elseif strcmp(opt.rows, 'all') || ~(any(isnan(X(:))) || any(isnan(Y(:))))
    common = size(X, 1) - 2;
else
    return;
end
% p <= a is tprob(|t|, df) <= a/2 for 'both', tprob(+-t, df) <= a for one tail.
level = opt.alpha;
if strcmp(opt.tail, 'both')
    level = opt.alpha / 2;
end
r0 = r_threshold(level, common);
if r0 > 0
    side = opt.tail;
end
end

function r0 = r_threshold(level, df)
% An r > 0 below which every pair's one-sided tail tprob(t, df) exceeds
% level, so that only the pairs at or above it need a p-value: t grows
% with r, and the bound is taken where the tail is 4 level, less 1e-9 in
% r, so that the rounding of t and of tprob cannot move a pair with tail
% <= level below it. 0 (no bound: every pair gets its p-value) where no
% finite t > 0 gives 4 level.
r0 = 0;
target = 4 * level;
if ~(df > 0) || ~(target < 0.5)
    return;
end
target = max(target, realmin);
p_of = @(t) tprob(t, df);
hi = 1;
while p_of(hi) > target
    hi = 4 * hi;
    if hi > 1e300
        return;
    end
end
lo = 0;
if hi > 1
    lo = hi / 4;
end
for k = 1:64
    mid = lo + (hi - lo) / 2;
    if p_of(mid) > target
        lo = mid;
    else
        hi = mid;
    end
end
if lo > 0
    % r of t: t = r sqrt(df / (1 - r^2)), so r = 1 / sqrt(1 + df / t^2)
    r0 = max(0, 1 / sqrt(1 + (df / lo) / lo) - 1e-9);
end
end
