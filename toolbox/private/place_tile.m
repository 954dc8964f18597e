function place_tile(acc, job, t, range, got, where)
% Tile t (columns range(1) to range(2)) into the results acc of
% tile_results, once it is checked (where names the worker that sent it).
check_tile(job, t, range, got, where);
if isnan(job.alpha)
    % The outputs leave acc while the tile goes in: with no second reference
    % to them, the assignment changes them in place instead of copying them
    % whole for every tile.
    outs = acc('outs');
    acc('outs') = {};
    for k = 1:job.nout
        outs{k}(:, range(1):range(2)) = got{k};
    end
    acc('outs') = outs;
else
    parts = acc('parts');
    parts{t} = got;
    acc('parts') = parts;
    acc('p_values') = acc('p_values') + got.computed;
end
end

function check_tile(job, t, range, got, where)
% A tile's outputs must be its columns of every output asked for, its pairs
% those of its columns.
if isnan(job.alpha)
    if ~iscell(got) || numel(got) ~= job.nout
        tiled_fail('TileSize', 'pairstatsTiled: tile %d%s is not %d results.', t, where, job.nout);
    end
    for k = 1:job.nout
        [ok, text] = tile_fits(got{k}, job.p, range);
        if ~ok
            tiled_fail('TileSize', 'pairstatsTiled: tile %d%s is %s.', t, where, text);
        end
    end
    return;
end
fields = pair_fields(job.with_n);
ok = isstruct(got) && isscalar(got) && all(isfield(got, [fields, {'computed'}])) && isnumeric(got.computed) && isscalar(got.computed);
if ok
    n = numel(got.i);
    ok = all(cellfun(@(f) isa(got.(f), 'double') && isreal(got.(f)) && isequal(size(got.(f)), [n, 1]), fields)) ...
         && all(got.j >= range(1) & got.j <= range(2)) && all(got.i >= 1 & got.i <= job.p);
end
if ~ok
    tiled_fail('TileSize', 'pairstatsTiled: tile %d%s is not a set of pairs of its columns.', t, where);
end
end

function [ok, text] = tile_fits(v, p, range)
m = range(2) - range(1) + 1;
ok = isa(v, 'double') && isreal(v) && isequal(size(v), [p, m]);
kind = class(v);
if isnumeric(v) && ~isreal(v)
    kind = ['complex ' kind];
end
text = sprintf('a %s %s, not a real %d-by-%d double matrix', size_text(v), kind, p, m);
end

function s = size_text(v)
s = sprintf('%d-by-', size(v));
s = s(1:end - 4);
end
