function [acc, record] = tiles_here(job, opt, record, started)
% The tiles one after the other in the calling process; by default one
% tile of every column.
[tiles, tile] = tile_plan(job, opt, 1, false);
ntiles = size(tiles, 1);
record.tiles = ntiles;
record.tile = tile;
acc = tile_results(job, ntiles);
for t = 1:ntiles
    place_tile(acc, job, t, tiles(t, :), compute_tile(job, tiles(t, :)), '');
    report_progress(opt, t, ntiles, started);
end
record.workers = {'this process'};
end
