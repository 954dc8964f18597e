function pairstats_alpha_bench(toolbox_dir, part)
% The significant pairs of pairstatsTiled ('Alpha'). Prints "bench: KEY
% VALUE" lines for bench/report.py (times in ns, memory in bytes).
%   part 'large' (run in a fresh process, for its peak memory): K = 50,000
%   series of n = 200, 'Alpha', 1e-10, 'Adjust', 'BH' in this process
%     alpha/large        its time
%     alpha/large_peak   the process's peak resident memory after it (VmHWM)
%     alpha/large_base   the resident memory before it, X made
%     alpha/ref5000      R = pairstats(X(:, 1:5000), df), the same threads
%   part 'workers': K = 16,000, n = 1000, 'Alpha', 1e-6, one thread a tile
%     alpha/here         in the calling process
%     alpha/workers4     'Workers', 4
addpath(toolbox_dir);
if strcmp(part, 'large')
    randn('state', 50000);
    X = randn(200, 50000);
    df = 198;
    base = resident('VmRSS');
    started = tic();
    S = pairstatsTiled(X, df, 'Alpha', 1e-10, 'Adjust', 'BH'); %#ok<NASGU>
    took = toc(started);
    peak = resident('VmHWM');
    best = inf;
    for round = 1:3
        started = tic();
        R = pairstats(X(:, 1:5000), df); %#ok<NASGU>
        best = min(best, toc(started));
        clear R
    end
    printf('bench: alpha/large %.0f\n', took * 1e9);
    printf('bench: alpha/large_peak %.0f\n', peak);
    printf('bench: alpha/large_base %.0f\n', base);
    printf('bench: alpha/ref5000 %.0f\n', best * 1e9);
else
    pkg('load', 'parallel');
    randn('state', 16000);
    X = randn(1000, 16000);
    df = 998;
    started = tic();
    S1 = pairstatsTiled(X, df, 'Alpha', 1e-6, 'Threads', 1);
    here = toc(started);
    started = tic();
    S4 = pairstatsTiled(X, df, 'Alpha', 1e-6, 'Workers', 4, 'Threads', 1);
    workers = toc(started);
    if ~isequal(S1, S4)
        error('the pairs of Workers 4 differ from those of the calling process');
    end
    printf('bench: alpha/here %.0f\n', here * 1e9);
    printf('bench: alpha/workers4 %.0f\n', workers * 1e9);
end
end

function bytes = resident(field)
text = fileread('/proc/self/status');
kb = regexp(text, [field ':\s*(\d+)\s*kB'], 'tokens', 'once');
bytes = str2double(kb{1}) * 1024;
end
