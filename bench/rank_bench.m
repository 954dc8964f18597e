function rank_bench(toolbox_dir, big)
% The rank correlations of pairstats in Octave. Prints "bench: KEY
% NANOSECONDS" lines for bench/report.py, each the least of its rounds.
% The data: x(i, j) = mod(i * 2654435761 + j * 40503, 2^32) / 2^32 for rows
% i = 0 .. n - 1 and columns j = 0 .. K - 1 (bench/report.py's peers take the
% same), no ties, in no order that a sort could profit from.
%   rank/spearman          [R, Z, T, P] = pairstats(X, 'Type', 'Spearman'), K = 2000, n = 1000
%   rank/kendall100        [R, Z, T, P] = pairstats(X, 'Type', 'Kendall'), K = 100, n = 1000
%   rank/kendall1000/T     R of K = 1000, n = 1000 on T threads (one round)
%   rank/kendall10000      R of K = 10000, n = 1000 on every thread (one
%                          round; only when big is true)
addpath(toolbox_dir);
n = 1000;
data = @(K) mod((0:n - 1)' * 2654435761 + (0:K - 1) * 40503, 2^32) / 2^32;
X = data(2000);
show('rank/spearman', best_of(3, @() spearman(X)));
X = data(100);
show('rank/kendall100', best_of(3, @() kendall(X)));
X = data(1000);
for t = [1, 2, 4, 8, 15]
    show(sprintf('rank/kendall1000/%d', t), best_of(1, @() pairstats(X, 'Type', 'Kendall', 'Threads', t)));
end
if big
    X = data(10000);
    show('rank/kendall10000', best_of(1, @() pairstats(X, 'Type', 'Kendall')));
end
end

function spearman(X)
[R, Z, T, P] = pairstats(X, 'Type', 'Spearman'); %#ok<ASGLU>
end

function kendall(X)
[R, Z, T, P] = pairstats(X, 'Type', 'Kendall'); %#ok<ASGLU>
end

function s = best_of(rounds, f)
s = inf;
for r = 1:rounds
    started = tic();
    f();
    s = min(s, toc(started));
end
end

function show(key, seconds)
printf('bench: %s %.0f\n', key, seconds * 1e9);
fflush(stdout);
end
