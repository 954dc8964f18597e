function pairstats_tiled_bench(toolbox_dir)
% pairstatsTiled with 'Workers', k against one process, K = 4000 series of
% n = 1000, [R, Z, T], every tile and the one process on one thread. Prints
% "bench: KEY NANOSECONDS" lines for bench/report.py; each figure is the
% least of its rounds, the rounds in a new random order each time.
%   tiled/one          one pairstats(X, df) call in this process
%   tiled/here         the tiles of 'Workers', 4 one after the other here
%   tiled/workers/K    'Workers', K
%   tiled/one_r, tiled/workers_r/4   the same with R alone
%   tiled/moving/K     parcellfun's data moving alone, for comparison: a
%                      parcellfun job (X once to each process, results of the
%                      tiles' size back) with no pairstats in it
addpath(toolbox_dir);
pkg('load', 'parallel');
rounds = 3;
randn('state', 4000);
X = randn(1000, 4000);
df = 998;
K = size(X, 2);
counts = [1, 2, 4, 8];
cases = {{'one'}, {'here'}, {'one_r'}, {'workers_r', 4}};
for k = counts
    cases{end + 1} = {'workers', k}; %#ok<AGROW>
    cases{end + 1} = {'moving', k}; %#ok<AGROW>
end
best = inf(1, numel(cases));
for round = 1:rounds
    for c = randperm(numel(cases))
        what = cases{c};
        started = tic();
        switch what{1}
            case 'one'
                [R, Z, T] = pairstats(X, df, 'Threads', 1); %#ok<ASGLU>
            case 'one_r'
                R = pairstats(X, df, 'Threads', 1); %#ok<NASGU>
            case 'workers_r'
                R = pairstatsTiled(X, df, 'Workers', what{2}, 'Threads', 1); %#ok<NASGU>
            case 'here'
                [R, Z, T] = pairstatsTiled(X, df, 'Threads', 1, 'Tile', ceil(K / 8)); %#ok<ASGLU>
            case 'workers'
                [R, Z, T] = pairstatsTiled(X, df, 'Workers', what{2}, 'Threads', 1); %#ok<ASGLU>
            case 'moving'
                % pairstatsTiled's default: about two tiles per process
                tile = ceil(K / (2 * what{2}));
                starts = 1:tile:K;
                ends = min(starts + tile - 1, K);
                fun = @(a, b) deal(zeros(size(X, 2), b - a + 1), zeros(K, b - a + 1), zeros(K, b - a + 1));
                [r, z, t] = parcellfun(what{2}, fun, num2cell(starts), num2cell(ends), ...
                                       'UniformOutput', false); %#ok<ASGLU>
                parcellfun_set_nproc(0);
        end
        best(c) = min(best(c), toc(started));
    end
end
for c = 1:numel(cases)
    key = cases{c}{1};
    if numel(cases{c}) > 1
        key = sprintf('%s/%d', key, cases{c}{2});
    end
    printf('bench: tiled/%s %.0f\n', key, best(c) * 1e9);
end
end
