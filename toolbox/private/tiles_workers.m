function [acc, record] = tiles_workers(job, opt, record, started)
% Worker processes forked from this one hold X and Y from the fork on; a
% tile goes to a process as its column range and comes back as its result
% through a pipe each way (fsave and fload of the parallel package), placed
% and reported as it comes. At most one process per hardware thread and per
% tile starts, and the tiling follows the processes that did start.
planned = min([opt.workers, nproc(), job.q]);
if opt.tile > 0
    planned = min(planned, ceil(job.q / min(opt.tile, job.q)));
end
threads = opt.threads;
if threads == 0
    threads = max(1, floor(nproc() / planned));
end
job.extra = threads_args(threads);
pool = containers.Map();
pool('pid') = zeros(1, 0);
pool('alive') = false(1, 0);
pool('cmd') = zeros(1, 0);
pool('res') = zeros(1, 0);
% Runs on Ctrl-C and on an error as at the end: no process outlives the call.
ender = onCleanup(@() end_pool(pool));
start_pool(pool, job, planned);
pid = pool('pid');
if isempty(pid)
    tiled_fail('NoWorkerLeft', 'pairstatsTiled: no worker process could be started.');
end
record.workers = arrayfun(@(id) sprintf('process %d', id), pid, 'UniformOutput', false);
[tiles, tile, pending] = tile_plan(job, opt, numel(pid), true);
ntiles = size(tiles, 1);
record.tiles = ntiles;
record.tile = tile;
acc = tile_results(job, ntiles);
inflight = zeros(1, numel(pid));
done = 0;
while done < ntiles
    for w = find(pool('alive') & inflight == 0)
        if isempty(pending)
            break;
        end
        t = pending(1);
        try
            cmd = pool('cmd');
            fsave(cmd(w), {t, tiles(t, :)});
            fflush(cmd(w));
            pending(1) = [];
            inflight(w) = t;
        catch err
            [pending, inflight, record] = lose_process(pool, w, err.message, pending, inflight, record);
        end
    end
    alive = pool('alive');
    if ~any(alive)
        tiled_fail('NoWorkerLeft', 'pairstatsTiled: no worker process is left (lost: %s); %d of %d tiles done.', ...
                   strjoin(record.lost, ', '), done, ntiles);
    end
    busy = find(alive & inflight > 0);
    res = pool('res');
    [~, ready] = select(res(busy), [], [], 0.1);
    for w = busy(ready)
        try
            msg = fload(res(w));
        catch err
            [pending, inflight, record] = lose_process(pool, w, err.message, pending, inflight, record);
            continue;
        end
        t = inflight(w);
        inflight(w) = 0;
        if iscell(msg) && numel(msg) == 3 && isequal(msg{2}, 'interrupted')
            tiled_fail('Interrupted', 'pairstatsTiled: worker process %d was interrupted.', pid(w));
        end
        if ~iscell(msg) || numel(msg) ~= 3 || ~isequal(msg{1}, t)
            tiled_fail('TileSize', 'pairstatsTiled: worker process %d sent something other than the result of tile %d.', pid(w), t);
        end
        if isequal(msg{2}, 'error')
            tiled_fail('WorkerError', 'pairstatsTiled: tile %d failed in worker process %d: %s', t, pid(w), msg{3});
        end
        got = msg{3};
        msg = [];
        place_tile(acc, job, t, tiles(t, :), got, sprintf(' from worker process %d', pid(w)));
        done = done + 1;
        report_progress(opt, done, ntiles, started);
    end
end
end

function start_pool(pool, job, count)
% Forks count processes (fewer where fork fails); pool records each.
for w = 1:count
    [to_child_r, to_child_w] = pipe();
    [from_child_r, from_child_w] = pipe();
    pid = fork();
    if pid == 0
        for fid = [pool('cmd'), pool('res'), to_child_w, from_child_r]
            fclose(fid);
        end
        worker_loop(job, to_child_r, from_child_w);
    end
    fclose(to_child_r);
    fclose(from_child_w);
    if pid < 0
        fclose(to_child_w);
        fclose(from_child_r);
        break;
    end
    pool('pid') = [pool('pid'), pid];
    pool('alive') = [pool('alive'), true];
    pool('cmd') = [pool('cmd'), to_child_w];
    pool('res') = [pool('res'), from_child_r];
end
end

function worker_loop(job, cmd, res)
% The life of a worker process. However its loop ends, the process kills
% itself, so that nothing of the caller's stack (its clean-ups among them)
% runs in it. Ctrl-C reaches the whole process group: a worker reports the
% interrupt before it goes, so that the caller ends the call rather than
% taking the process for lost.
state = containers.Map();
state('normal') = false;
ender = onCleanup(@() worker_exit(res, state));
while true
    msg = fload(cmd);
    if ~iscell(msg)
        break;
    end
    try
        out = {msg{1}, 'ok', compute_tile(job, msg{2})};
    catch err
        out = {msg{1}, 'error', err.message};
    end
    fsave(res, out);
    fflush(res);
end
state('normal') = true;
end

function worker_exit(res, state)
if ~state('normal')
    try
        fsave(res, {0, 'interrupted', ''});
        fflush(res);
    catch
    end
end
kill(getpid(), 9);
end

function [pending, inflight, record] = lose_process(pool, w, why, pending, inflight, record)
pid = pool('pid');
alive = pool('alive');
alive(w) = false;
pool('alive') = alive;
close_process(pool, w);
record.lost{end + 1} = sprintf('process %d', pid(w));
back = inflight(w);
inflight(w) = 0;
if back > 0
    pending = [back, pending];
end
where = 'the other processes';
if ~any(alive)
    where = 'no other process: none is left';
end
warning('numtbx:pairstatsTiled:WorkerLost', 'pairstatsTiled: lost worker process %d (%s); its %d tiles go to %s.', ...
        pid(w), why, double(back > 0), where);
end

function close_process(pool, w)
% Kills worker w (gone already, idle, or stopped by the caller), reaps it
% and closes its pipes.
pid = pool('pid');
cmd = pool('cmd');
res = pool('res');
kill(pid(w), 9);
waitpid(pid(w));
try
    fclose(cmd(w));
catch
end
try
    fclose(res(w));
catch
end
end

function end_pool(pool)
alive = pool('alive');
for w = find(alive)
    close_process(pool, w);
end
pool('alive') = false(size(alive));
end
