function acc = tile_results(job, ntiles)
% Where the tiles of a run are placed (place_tile): the outputs asked for,
% made once at their full size, or with 'Alpha' one set of pairs per tile
% and the count of p-values formed. A handle, so that placing a tile
% changes the outputs where they are rather than a copy of them.
acc = containers.Map();
acc('outs') = {};
acc('parts') = cell(1, ntiles);
acc('p_values') = 0;
if isnan(job.alpha)
    outs = cell(1, job.nout);
    for k = 1:job.nout
        outs{k} = zeros(job.p, job.q);
    end
    acc('outs') = outs;
end
end
