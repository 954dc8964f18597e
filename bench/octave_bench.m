function octave_bench(toolbox, fixtures, part)
% Times inside Octave, one line per measurement: "KEY NANOSECONDS", the
% least time per call over a few rounds. bitrevOrder and the fill peer are
% reached through a method of a copy of the toolbox's point-set class, as
% bitrevOrder's real callers reach it; the scalar calls go to the toolbox.
% part 'grid': pairstats on the grid of sizes alone.
addpath(toolbox);
addpath(fixtures);
if nargin > 2 && strcmp(part, 'grid')
    pairstats_grid();
    return;
end
root = tempname();
mkdir(root);
copyfile(fullfile(toolbox, '@lowdiscset'), fullfile(root, '@lowdiscset'));
fid = fopen(fullfile(root, '@lowdiscset', 'callPrivate.m'), 'w');
fprintf(fid, 'function out = callPrivate(obj, name, varargin)\nout = feval(name, varargin{:});\nend\n');
fclose(fid);
copyfile(fullfile(fixtures, 'benchfill.mex'), fullfile(root, '@lowdiscset', 'private'));
rmpath(toolbox);
addpath(root);
addpath(toolbox, '-end');
cleanup = onCleanup(@() remove_folder(root));

% pairstat against Octave's own corr, the same series as the stand-in's.
% Every call is spelled out in its loop: a function handle would add a cost
% of its own to each call.
for n = [1e3 1e6 1e7]
    i = (0:n-1)';
    x = sin(0.001 * i);
    y = sin(0.001 * i + 1);
    df = n - 2;
    reps = max(1, round(1e5 / n));
    best = Inf;
    for pass = 1:5
        t = tic(); for k = 1:reps, r = pairstat(x, y, df); end
        best = min(best, toc(t) / reps);
    end
    report(sprintf('pairstat/%d', n), best);
    best = Inf;
    for pass = 1:5
        t = tic(); for k = 1:reps, r = corr(x, y); end
        best = min(best, toc(t) / reps);
    end
    report(sprintf('corr/%d', n), best);
end

% pairstats on K = 2000 series of n = 1000 (the data of bench/report.py's
% numpy peer), against corr(X) and against a loop of pairstat calls on the
% first 100 columns' 100 x 100 pairs, scaled to K^2 pairs (the whole loop,
% some 4 * 10^6 calls, would take minutes).
K = 2000;
n = 1000;
X = pairstats_data(n, K);
best = Inf(1, 4);
for pass = 1:5
    t = tic(); R = pairstats(X, n - 2); best(1) = min(best(1), toc(t));
    t = tic(); [R, Z, T] = pairstats(X, n - 2); best(2) = min(best(2), toc(t));
    t = tic(); C = corr(X); best(3) = min(best(3), toc(t));
end
clear R Z T C;
m = 100;
for pass = 1:3
    t = tic();
    for j = 1:m
        y = X(:, j);
        for i = 1:m
            r = pairstat(X(:, i), y, n - 2);
        end
    end
    best(4) = min(best(4), toc(t) * (K / m)^2);
end
report('pairstats/R', best(1));
report('pairstats/RZT', best(2));
report('pairstats/corr', best(3));
report('pairstats/loop', best(4));

pairstats_grid();

% A scalar call: the plug-ins, a null MEX file, the built-in.
v = 4.5;
reps = 20000;
best = Inf(1, 4);
for pass = 1:5
    t = tic(); for k = 1:reps, r = benchnull(v); end
    best(1) = min(best(1), toc(t) / reps);
    t = tic(); for k = 1:reps, r = lanczoslog(v); end
    best(2) = min(best(2), toc(t) / reps);
    t = tic(); for k = 1:reps, r = tailt(2, 10); end
    best(3) = min(best(3), toc(t) / reps);
    t = tic(); for k = 1:reps, r = gammaln(v); end
    best(4) = min(best(4), toc(t) / reps);
end
report('call/benchnull', best(1));
report('call/lanczoslog', best(2));
report('call/tailt', best(3));
report('call/gammaln', best(4));

% bitrevOrder against a fresh row created and filled by a MEX file, both
% through the same method.
obj = lowdiscset(1);
for b = [2^20, 2^20 + 1]
    best = Inf(1, 2);
    for pass = 1:10
        t = tic(); r = callPrivate(obj, 'bitrevOrder', b); best(1) = min(best(1), toc(t));
        t = tic(); r = callPrivate(obj, 'benchfill', b); best(2) = min(best(2), toc(t));
    end
    report(sprintf('bitrevOrder/%d', b), best(1));
    report(sprintf('fill/%d', b), best(2));
end

% Points of the point-set class, the same sizes as scipy's Halton in
% report.py; then the memory a call takes beyond the result (the peak
% resident size, reset before the call, less the size before it).
sizes = [100 1e5; 10 1e6];
for k = 1:size(sizes, 1)
    d = sizes(k, 1);
    n = sizes(k, 2);
    sets = {lowdiscset(d), lowdiscset(d, 'permuted'), lowdiscset(d, 'scrambled', 1)};
    best = Inf(1, 3);
    for pass = 1:5
        for s = 1:3
            t = tic(); X = points(sets{s}, n); best(s) = min(best(s), toc(t));
            clear X;
        end
    end
    for s = 1:3
        report(sprintf('points/%s/%d/%d', sets{s}.kind, d, n), best(s));
    end
end
% The host's share of it: a MEX file that creates and fills as many values.
best = Inf;
for pass = 1:5
    t = tic(); r = callPrivate(obj, 'benchfill', 1e7); best = min(best, toc(t));
    clear r;
end
report('fill/10000000', best);
memory_calls = {lowdiscset(100), 1e5; lowdiscset(100, 'permuted'), 1e5; lowdiscset(100, 'scrambled', 1), 1e5; ...
                lowdiscset(1e5, 'permuted'), 10; lowdiscset(1e5, 'scrambled', 1), 10};
for k = 1:size(memory_calls, 1)
    [p, n] = memory_calls{k, :};
    before = resident_bytes('VmRSS');
    reset_peak();
    X = points(p, n);
    peak = resident_bytes('VmHWM');
    if isfinite(peak)
        printf('memory/%s/%d/%d %.0f %.0f %.0f\n', p.kind, p.d, n, peak - before, 8 * numel(X), peak);
    end
    clear X;
end
end

% pairstats, R alone, on report.py's grid of n x K (without K = 16000: Octave
% would hold each 2 GB output twice as it takes it over), beside a MEX file
% that only creates and fills as many values: the host's share of the call.
function pairstats_grid()
grid = [1000 2000; 1000 4000; 2000 4000; 2000 8000; 4000 2000; 100 500; 1000 500];
for g = 1:rows(grid)
    n = grid(g, 1);
    K = grid(g, 2);
    X = pairstats_data(n, K);
    best = Inf(1, 2);
    for pass = 1:5
        t = tic(); R = pairstats(X, n - 2); best(1) = min(best(1), toc(t));
        clear R;
        t = tic(); R = benchfill(K^2); best(2) = min(best(2), toc(t));
        clear R;
    end
    report(sprintf('grid/%d/%d', n, K), best(1));
    report(sprintf('gridfill/%d/%d', n, K), best(2));
end
end

function reset_peak()
% Linux: writing 5 to clear_refs sets the peak resident size to the current.
fid = fopen('/proc/self/clear_refs', 'w');
if fid >= 0
    fprintf(fid, '5');
    fclose(fid);
end
end

function bytes = resident_bytes(field)
bytes = Inf;
fid = fopen('/proc/self/status', 'r');
if fid < 0
    return;
end
text = fread(fid, Inf, 'char=>char')';
fclose(fid);
kb = regexp(text, [field ':\s*(\d+)\s*kB'], 'tokens', 'once');
if ~isempty(kb)
    bytes = str2double(kb{1}) * 1024;
end
end

function X = pairstats_data(n, K)
% X(i, j) = sin(0.001 i (j + 1)) for i = 0 .. n-1, j = 0 .. K-1.
X = sin(0.001 * (0:n-1)' * (1:K));
end

function report(key, seconds)
printf('%s %.1f\n', key, seconds * 1e9);
fflush(stdout);
end

function remove_folder(folder)
rmpath(folder);
rmdir(folder, 's');
end
