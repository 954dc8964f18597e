function [tiles, tile, order] = tile_plan(job, opt, nworkers, parallel)
% The tiles of a run on nworkers (parallel: on workers or servers, not in
% this process): their column ranges [first last], one a row, the columns
% per tile, and the order in which workers take them.
tile = default_tile(opt, job, nworkers, parallel);
starts = (1:tile:job.q)';
tiles = [starts, min(starts + tile - 1, job.q)];
order = 1:size(tiles, 1);
if triangular(job)
    order = fliplr(order);
end
end

function tile = default_tile(opt, job, nworkers, parallel)
if opt.tile > 0
    tile = min(opt.tile, job.q);
    return;
end
if ~parallel
    per_worker = 1;
elseif opt.has_cluster || triangular(job)
    per_worker = 4;
else
    per_worker = 2;
end
tile = ceil(job.q / (per_worker * max(1, nworkers)));
if isnan(job.alpha)
    % at most about 64 MB of the four results per tile
    cap = floor(64e6 / (32 * job.p));
elseif ~strcmp(job.side, 'none')
    % R of a tile, at most about 256 MB; only its significant pairs leave it
    cap = floor(256e6 / (8 * job.p));
else
    % no bound: the tile forms R, Z, T and P (and N) at once, together at
    % most about 256 MB
    cap = floor(256e6 / (8 * (4 + job.with_n) * job.p));
end
tile = min(max(1, min(tile, cap)), job.q);
end

function tf = triangular(job)
% With 'Alpha' and X alone, tile t pairs its columns with those before
% them: the tiles grow with t, so there are more of them, and the workers
% take the largest first (order), that none is left to run alone at the end.
tf = ~isnan(job.alpha) && isempty(job.Y);
end
