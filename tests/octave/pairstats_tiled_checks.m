function status = pairstats_tiled_checks(toolbox_dir)
% pairstatsTiled in Octave: in the calling process and on worker processes
% workers of the parallel package (the cluster has make check-cluster).
% Expected values are the bits of one pairstats call. Returns 0 when every
% check passed.
addpath(toolbox_dir);
have_parallel = true;
try
    pkg('load', 'parallel');
catch
    have_parallel = false;
end
scratch = tempname();
mkdir(scratch);
cleanup = onCleanup(@() remove_folder(scratch));
[passed, failed] = deal(0, 0);

% K = 300 series of n = 200, with NaN, infinities and constant columns.
randn('state', 20);
X = randn(200, 300);
X(:, 5) = -2;
X(9, 40) = NaN;
X(1, 77) = -Inf;
X(:, 299) = X(:, 3) * 4 - 1;
Y = randn(200, 45);
Y(:, 2) = 0;
df = 198;
[R0, Z0, T0, P0] = pairstats(X, df);
[Ry, Zy, Ty, Py] = pairstats(X, Y, df);

% In the calling process: any tiling gives the bits of one call (a last
% tile of one column with 299). A tile wider than X is one tile, the
% whole call.
for tile = [1, 7, 64, 150, 299]
    [R, Z, T, P, rec] = pairstatsTiled(X, df, 'Tile', tile);
    check(same_bits({R, Z, T, P}, {R0, Z0, T0, P0}) && rec.tiles == ceil(300 / tile), ...
          sprintf('this process, Tile %d (%d tiles)', tile, rec.tiles));
end
[R, ~, ~, ~, rec] = pairstatsTiled(X, df, 'Tile', 1000);
check(rec.tiles == 1 && rec.tile == 300 && same_bits({R}, {R0}), 'this process, Tile 1000: one tile of 300 columns');
[R, Z, T] = pairstatsTiled(X, Y, df, 'Tile', 8, 'Threads', 3);
check(same_bits({R, Z, T}, {Ry, Zy, Ty}), 'this process, the form with Y, Tile 8, Threads 3');
[R, Z, T, P] = pairstatsTiled(X, Y, df, 'Tile', 8);
check(same_bits({R, Z, T, P}, {Ry, Zy, Ty, Py}), 'this process, the form with Y, P the fourth output');
check(same_bits({pairstatsTiled(X, df, 'Tile', 50)}, {R0}), 'this process, R alone');
x1 = X(:, 1);
[r1, z1, t1] = pairstats(x1, df);
[r, z, t] = pairstatsTiled(x1, df, 'Tile', 5);
row = pairstat(x1, x1, df);
check(same_bits({r, z, t}, {r1, z1, t1}) && same_bits({[r, z, t]}, {row}), 'K = 1: the row of pairstat');

% Significant pairs: the pairs of the full P at or below alpha, in find's
% order, r and p with the bits of the full call. Some pairs are made
% strongly related so that small alphas keep some; alpha equal to one
% pair's p keeps that pair.
Xs = X;
Xs(:, 10) = Xs(:, 20) + 0.05 * randn(200, 1);
Xs(:, 150) = -Xs(:, 30) + 0.5 * randn(200, 1);
Xs(:, 200) = Xs(:, 60) + 3 * randn(200, 1);
[Rs, ~, ~, Ps] = pairstats(Xs, df);
[~, ~, ~, Pys] = pairstats(Xs, Y, df);
[Rys] = pairstats(Xs, Y, df);
edge = Ps(60, 200);
for alpha = [0, 1e-12, 1e-3, 0.05, edge, 1]
    for tile = [0, 7, 300]
        options = {'Alpha', alpha};
        if tile > 0
            options = [options, {'Tile', tile}]; %#ok<AGROW>
        end
        [S, rec] = pairstatsTiled(Xs, df, options{:});
        check(same_pairs(S, Rs, Ps, triu(Ps <= alpha, 1)) && rec.pairs == 300 * 299 / 2, ...
              sprintf('this process, Alpha %.17g, Tile %d: the pairs of the full P', alpha, rec.tile));
    end
    S = pairstatsTiled(Xs, Y, df, 'Alpha', alpha, 'Tile', 11);
    check(same_pairs(S, Rys, Pys, Pys <= alpha), sprintf('this process, the form with Y, Alpha %.17g', alpha));
end
[S, rec] = pairstatsTiled(Xs, df, 'Alpha', 1e-6);
check(rec.p_values < rec.pairs / 10, sprintf('Alpha 1e-6: %d p-values formed for %d pairs', rec.p_values, rec.pairs));
for alpha = [1e-3, 0.05, 0.3]
    S = pairstatsTiled(Xs, df, 'Alpha', alpha, 'Adjust', 'BH', 'Tile', 40);
    check(same_q(S, Rs, Ps, true(size(Ps)), alpha, true), sprintf('this process, BH at %g', alpha));
    S = pairstatsTiled(Xs, Y, df, 'Alpha', alpha, 'Adjust', 'bh', 'Threads', 2);
    check(same_q(S, Rys, Pys, true(size(Pys)), alpha, false), sprintf('this process, the form with Y, BH at %g', alpha));
end

% Missing values: 5% NaN at random, a column of NaN, a column with two
% rows left. 'pairwise' and 'complete' give the bits of one call for any
% tiling; N comes back as the sixth output; df [] and left out are alike.
rand('state', 29);
G = X;
G(rand(size(G)) < 0.05) = NaN;
G(:, 12) = NaN;
G(3:end, 13) = NaN;
H = Y;
H(rand(size(H)) < 0.05) = NaN;
for rows = {'pairwise', 'complete'}
    [R1, Z1, T1, P1, N1] = pairstats(G, [], 'Rows', rows{1});
    [R2, Z2, T2, P2, N2] = pairstats(G, H, 'Rows', rows{1}, 'Tail', 'right');
    for tile = [1, 7, 64, 150]
        [R, Z, T, P, ~, N] = pairstatsTiled(G, 'Rows', rows{1}, 'Tile', tile);
        check(same_bits({R, Z, T, P, N}, {R1, Z1, T1, P1, N1}), sprintf('Rows %s, Tile %d', rows{1}, tile));
        [R, Z, T, P, ~, N] = pairstatsTiled(G, H, [], 'Rows', rows{1}, 'Tail', 'right', 'Tile', tile);
        check(same_bits({R, Z, T, P, N}, {R2, Z2, T2, P2, N2}), sprintf('Rows %s, the form with Y, Tile %d', rows{1}, tile));
    end
    if have_parallel
        [R, Z, T, P, ~, N] = pairstatsTiled(G, H, 'Rows', rows{1}, 'Tail', 'right', 'Workers', 2, 'Tile', 10);
        check(same_bits({R, Z, T, P, N}, {R2, Z2, T2, P2, N2}), sprintf('Rows %s, Workers 2, the form with Y', rows{1}));
        [R, Z, T, P, ~, N] = pairstatsTiled(G, 'Rows', rows{1}, 'Workers', 3, 'Tile', 40);
        check(same_bits({R, Z, T, P, N}, {R1, Z1, T1, P1, N1}), sprintf('Rows %s, Workers 3', rows{1}));
    end
end
check(same_bits({pairstatsTiled(X, 'Tile', 9)}, {pairstats(X, 198)}), 'df left out is n - 2');
[~, ~, ~, P, ~, N] = pairstatsTiled(X, df, 'Tail', 'left', 'Tile', 50);
[~, ~, ~, Pl, Nl] = pairstats(X, df, 'Tail', 'left');
check(same_bits({P, N}, {Pl, Nl}) && all(N(:) == 200), 'Tail left; N of ''all'' is n');

% The rank types: every entry comes from its own pair of columns, so any
% tiling keeps one call's bits; ties (data rounded) and 'pairwise' NaN too.
Gr = round(G * 4) / 4;
for type = {'Spearman', 'Kendall'}
    [R1, Z1, T1, P1, N1] = pairstats(Gr, [], 'Rows', 'pairwise', 'Type', type{1});
    for tile = [1, 7]
        [R, Z, T, P, ~, N] = pairstatsTiled(Gr, 'Rows', 'pairwise', 'Type', type{1}, 'Tile', tile);
        check(same_bits({R, Z, T, P, N}, {R1, Z1, T1, P1, N1}), sprintf('Type %s, Rows pairwise, Tile %d', type{1}, tile));
    end
    [R1, Z1, T1, P1] = pairstats(X, Y, df, 'Type', type{1}, 'Tail', 'left');
    [R, Z, T, P] = pairstatsTiled(X, Y, df, 'Type', type{1}, 'Tail', 'left', 'Tile', 5);
    check(same_bits({R, Z, T, P}, {R1, Z1, T1, P1}), sprintf('Type %s, the form with Y, Tail left, Tile 5', type{1}));
end

% The options of pairstats with every output form: for each set, the whole
% outputs of two tilings and of worker processes have the bits of one
% pairstats call with the same options, and 'Alpha' gives the pairs that
% find gives on that call's P (with n, N's rows, under 'pairwise'). Two
% pairs are made just significant, one each way, and each set's alpha
% 'edge' is the p of the one of them with the smaller: a bound on r that
% does not hold for the set's tail, type or df loses that pair. Where a
% bound holds it spares most p-values at alpha 1e-3; where none does
% (Kendall, df per pair), every pair gets its p-value.
Xe = Xs;
Xe(:, 250) = Xs(:, 70) + 3.4 * randn(200, 1);
Xe(:, 260) = -Xs(:, 90) + 3.4 * randn(200, 1);
Ge = Xe;
Ge(rand(size(Ge)) < 0.05) = NaN;       % every pair its own rows
Ge(:, 12) = NaN;
Ge(3:end, 13) = NaN;
Gc = Xe;
Gc(sub2ind(size(Gc), 3:12, 20:29:281)) = NaN;  % ten rows dropped by 'complete'
sets = {
    % what the set shows                          data  df    options                                                 bound
    'Rows pairwise, df per pair: no bound',          Ge,  [],   {'Rows', 'pairwise'},                                   false
    'Rows pairwise, df given: the bound, with n',    Ge,  150,  {'Rows', 'pairwise'},                                   true
    'Rows complete, df of the complete rows',        Gc,  [],   {'Rows', 'complete'},                                   true
    'Tail right: r > 0 only',                        Xe,  df,   {'Tail', 'right'},                                      true
    'Tail left: r < 0 only',                         Xe,  df,   {'Tail', 'left'},                                       true
    'Type Spearman, Tail right',                     Xe,  df,   {'Type', 'Spearman', 'Tail', 'right'},                  true
    'Type Kendall: P not a t tail, no bound',        Xe,  [],   {'Type', 'Kendall'},                                    false
    'Type Kendall, Rows pairwise, Tail left',        Ge,  [],   {'Type', 'kendall', 'Rows', 'Pairwise', 'Tail', 'left'}, false
    'df left out, a NaN and an Inf in the data',     Xe,  [],   {},                                                     true
    };
placements = {{'Tile', 7}, {'Tile', 64}};
if have_parallel
    placements{end + 1} = {'Workers', 3, 'Tile', 30};
end
for s = 1:size(sets, 1)
    [what, D, d, options, bound] = sets{s, :};
    pairwise = any(strcmpi(options, 'pairwise'));
    [R1, Z1, T1, P1, N1] = pairstats(D, d, options{:});
    [Ry1, ~, ~, Py1, Ny1] = pairstats(D, Y, d, options{:});
    edge = min(P1(70, 250), P1(90, 260));
    for k = 1:numel(placements)
        where = strjoin(cellfun(@num2str, placements{k}, 'UniformOutput', false), ' ');
        [R, Z, T, P, ~, N] = pairstatsTiled(D, d, options{:}, placements{k}{:});
        check(same_bits({R, Z, T, P, N}, {R1, Z1, T1, P1, N1}), sprintf('%s, %s: the whole outputs', what, where));
        for alpha = [1e-3, edge]
            [S, rec] = pairstatsTiled(D, d, options{:}, 'Alpha', alpha, placements{k}{:});
            mask = triu(P1 <= alpha, 1);
            if pairwise
                ok = same_pairs(S, R1, P1, mask, N1);
            else
                ok = same_pairs(S, R1, P1, mask);
            end
            check(ok && any(mask(:)), sprintf('%s, %s, Alpha %.17g: the pairs of find', what, where, alpha));
            if alpha == 1e-3
                check((bound && rec.p_values < rec.pairs / 10) || (~bound && rec.p_values == rec.pairs), ...
                      sprintf('%s, %s: %d p-values for %d pairs', what, where, rec.p_values, rec.pairs));
            end
        end
    end
    S = pairstatsTiled(D, Y, d, options{:}, 'Alpha', 0.05, 'Tile', 11);
    if pairwise
        ok = same_pairs(S, Ry1, Py1, Py1 <= 0.05, Ny1);
    else
        ok = same_pairs(S, Ry1, Py1, Py1 <= 0.05);
    end
    check(ok, sprintf('%s, the form with Y, Alpha 0.05', what));
    S = pairstatsTiled(D, d, options{:}, 'Alpha', 0.05, 'Adjust', 'BH', 'Tile', 40);
    check(same_q(S, R1, P1, true(size(P1)), 0.05, true), sprintf('%s, BH at 0.05', what));
end

% More than two dimensions: refused by both under one identifier.
check(strcmp(error_id(@() pairstats(rand(3, 2, 2), 1)), 'numtbx:pairstats:NotMatrix'), 'pairstats of a 3-D X');
check(strcmp(error_id(@() pairstats(rand(3, 2), rand(3, 1, 2), 1)), 'numtbx:pairstats:NotMatrix'), 'pairstats of a 3-D Y');

% Progress: a line per tile, tiles done out of all and the time.
text = evalc('pairstatsTiled(X, df, ''Tile'', 100, ''Progress'', true);');
check(~isempty(regexp(text, 'pairstatsTiled: 1 of 3 tiles, [0-9.]+ s', 'once')) && ...
      ~isempty(regexp(text, 'pairstatsTiled: 3 of 3 tiles, [0-9.]+ s', 'once')), 'Progress lines');
check(isempty(evalc('pairstatsTiled(X, df, ''Tile'', 100);')), 'no output without Progress');

% Errors, each with its identifier, before any work.
bad = {
    {rand(3, 2, 2), 1},                    'NotMatrix'
    {X, rand(200, 2, 2), df},              'NotMatrix'
    {X, df, 'Rows', 'some'},               'OptionValue'
    {X, df, 'Tail', 2},                    'OptionValue'
    {X, Y, df, 4},                         'NumInputs'
    {single(X), df},                       'NotRealDouble'
    {X, complex(Y), df},                   'NotRealDouble'
    {X, sparse(1)},                        'NotRealDouble'
    {X, int8(df)},                         'NotRealDouble'
    {zeros(200, 0), df},                   'Empty'
    {X, [], df},                           'Empty'
    {X, Y(1:10, :), df},                   'RowMismatch'
    {X, df, 'Tile', 0},                    'OptionValue'
    {X, df, 'Tile', 2.5},                  'OptionValue'
    {X, df, 'Workers', -1},                'OptionValue'
    {X, df, 'Threads', Inf},               'OptionValue'
    {X, df, 'Progress', 'yes'},            'OptionValue'
    {X, df, 'Tile'},                       'OptionValue'
    {X, df, 'Tiles', 4},                   'OptionName'
    {X, df, 'Workers', 2, 'Cluster', {}},  'WorkersAndCluster'
    {X, df, 'Alpha', -0.1},                'OptionValue'
    {X, df, 'Alpha', 1.5},                 'OptionValue'
    {X, df, 'Alpha', NaN},                 'OptionValue'
    {X, df, 'Alpha', [0.1 0.2]},           'OptionValue'
    {X, df, 'Alpha', '0.05'},              'OptionValue'
    {X, df, 'Alpha', 0.1, 'Adjust', 'Holm'}, 'OptionValue'
    {X, df, 'Adjust', 'BH'},               'OptionValue'
    };
for k = 1:size(bad, 1)
    id = ['numtbx:pairstatsTiled:' bad{k, 2}];
    got = error_id(@() pairstatsTiled(bad{k, 1}{:}));
    check(strcmp(got, id), sprintf('error case %d: %s (got %s)', k, id, got));
end
try
    [a, b, c] = pairstatsTiled(X, df, 'Alpha', 0.1); %#ok<ASGLU>
    got = '(no error)';
catch err
    got = err.identifier;
end
check(strcmp(got, 'numtbx:pairstatsTiled:NumOutputs'), ['three outputs with Alpha: ' got]);

% A tile of the wrong size is not placed: a pairstats that drops a column.
broken = fullfile(scratch, 'broken');
mkdir(broken);
write_file(fullfile(broken, 'pairstats.m'), {
    'function [R, Z, T] = pairstats(X, Y, df, varargin)'
    'R = zeros(size(X, 2), size(Y, 2) - 1); Z = R; T = R;'
    'end'});
addpath(broken);
got = error_id(@() pairstatsTiled(X, df, 'Tile', 10));
check(strcmp(got, 'numtbx:pairstatsTiled:TileSize'), ['a short tile in this process: ' got]);
if have_parallel
    got = error_id(@() pairstatsTiled(X, df, 'Tile', 10, 'Workers', 2));
    check(strcmp(got, 'numtbx:pairstatsTiled:TileSize'), ['a short tile from a worker: ' got]);
end
rmpath(broken);

if ~have_parallel
    got = error_id(@() pairstatsTiled(X, df, 'Workers', 2));
    check(strcmp(got, 'numtbx:pairstatsTiled:NoParallelPackage'), ['Workers without the parallel package: ' got]);
    missing_host('the parallel package (octave-parallel): no Workers checks');
else
    % Worker counts and tilings.
    for workers = [1, 2, 3]
        for tile = [0, 13, 150]
            options = {'Workers', workers};
            if tile > 0
                options = [options, {'Tile', tile}]; %#ok<AGROW>
            end
            [R, Z, T, P, rec] = pairstatsTiled(X, df, options{:});
            check(same_bits({R, Z, T, P}, {R0, Z0, T0, P0}), ...
                  sprintf('Workers %d, Tile %d (%d tiles)', workers, rec.tile, rec.tiles));
        end
    end
    for value = {5, {}, {'node1'}}
        got = error_id(@() pairstatsTiled(X, df, 'Cluster', value{1}));
        check(strcmp(got, 'numtbx:pairstatsTiled:NotConnections'), ['Cluster not given connections: ' got]);
    end
    [R, Z, T] = pairstatsTiled(X, Y, df, 'Workers', 2, 'Tile', 10);
    check(same_bits({R, Z, T}, {Ry, Zy, Ty}), 'Workers 2, the form with Y');
    [R, Z, T, P] = pairstatsTiled(X, Y, df, 'Workers', 3, 'Tile', 7);
    check(same_bits({R, Z, T, P}, {Ry, Zy, Ty, Py}), 'Workers 3, the form with Y, P the fourth output');

    % Far more workers asked for than there are tiles: one process a tile.
    x6 = X(1:40, 1:6);
    [r6, z6, t6, p6] = pairstats(x6, 38);
    [r, z, t, p, rec] = pairstatsTiled(x6, 38, 'Workers', 1e9);
    check(same_bits({r, z, t, p}, {r6, z6, t6, p6}) && numel(rec.workers) == rec.tiles, ...
          sprintf('Workers 1e9 on 6 columns: %d processes for %d tiles', numel(rec.workers), rec.tiles));

    % Significant pairs on worker processes, the same pairs and q-values.
    for workers = [1, 3]
        [S, rec] = pairstatsTiled(Xs, df, 'Alpha', 1e-3, 'Workers', workers, 'Tile', 13);
        check(same_pairs(S, Rs, Ps, triu(Ps <= 1e-3, 1)) && numel(rec.workers) == workers, ...
              sprintf('Workers %d, Alpha 1e-3', workers));
    end
    S = pairstatsTiled(Xs, Y, df, 'Alpha', 0.05, 'Adjust', 'BH', 'Workers', 2);
    check(same_q(S, Rys, Pys, true(size(Pys)), 0.05, false), 'Workers 2, the form with Y, BH at 0.05');

    % Far more workers asked for than there are processors: one process per
    % hardware thread at most, and the tiling follows those that started.
    x60 = X(:, 1:60);
    [r60, z60, t60, p60] = pairstats(x60, df);
    [r, z, t, p, rec] = pairstatsTiled(x60, df, 'Workers', 1e9);
    started = numel(rec.workers);
    check(same_bits({r, z, t, p}, {r60, z60, t60, p60}) && started == min(nproc(), 60) && ...
          rec.tile == ceil(60 / (2 * started)) && numel(unique(rec.workers)) == started, ...
          sprintf('Workers 1e9 on 60 columns: %d processes (%d CPUs), tile %d', started, nproc(), rec.tile));

    % Progress with workers: each tile's line as it comes back, not all at
    % the end (each tile here takes 0.4 s; two processes, six tiles).
    slow = fullfile(scratch, 'slow');
    mkdir(slow);
    copyfile(which('pairstats'), fullfile(slow, ['pairstats_real.' mexext()]));
    write_file(fullfile(slow, 'pairstats.m'), {
        'function varargout = pairstats(varargin)'
        'pause(0.4);'
        '[varargout{1:nargout}] = pairstats_real(varargin{:});'
        'end'});
    addpath(slow);
    text = evalc('pairstatsTiled(X, df, ''Workers'', 2, ''Tile'', 50, ''Progress'', true);');
    rmpath(slow);
    times = cellfun(@(c) str2double(c{1}), regexp(text, 'pairstatsTiled: \d+ of 6 tiles, ([0-9.]+) s', 'tokens'));
    check(numel(times) == 6 && times(end) - times(1) > 0.6, ...
          sprintf('Progress with Workers: a line per tile as it returns (times %s)', mat2str(times)));

    % An error on a worker ends the call with its text.
    failing = fullfile(scratch, 'failing');
    mkdir(failing);
    write_file(fullfile(failing, 'pairstats.m'), {
        'function [R, Z, T] = pairstats(varargin)'
        'error(''no memory for this tile'');'
        'end'});
    addpath(failing);
    try
        pairstatsTiled(X, df, 'Workers', 2, 'Tile', 100);
        check(false, 'an error on a worker ends the call (it did not)');
    catch err
        check(strcmp(err.identifier, 'numtbx:pairstatsTiled:WorkerError') && ~isempty(strfind(err.message, 'no memory for this tile')), ...
              ['an error on a worker, with its text: ' err.message]);
    end
    rmpath(failing);

    % A worker process killed mid-job: the tiles run again on the others.
    % The workers call pairstats through a wrapper that first leaves a file
    % named after its process; the killer waits for one and kills that
    % process while it is in its tile.
    randn('state', 21);
    W = randn(4000, 3000);
    [Rw, Zw, Tw] = pairstats(W, 3998);
    marked = fullfile(scratch, 'marked');
    mkdir(marked);
    copyfile(which('pairstats'), fullfile(marked, ['pairstats_real.' mexext()]));
    write_file(fullfile(marked, 'pairstats.m'), {
        'function varargout = pairstats(varargin)'
        sprintf('fclose(fopen(sprintf(''%s/started_%%d'', getpid()), ''w''));', marked)
        '[varargout{1:nargout}] = pairstats_real(varargin{:});'
        'end'});
    killer = fullfile(scratch, 'killer.sh');
    write_file(killer, {
        '# Kills the first $2 workers to start a tile, 0.2 s into it, and'
        '# notes each in killed_PID; 20 s at most.'
        'for i in $(seq 400); do'
        '  for f in "$1"/started_*; do'
        '    [ $(ls "$1" | grep -c killed_) -ge "$2" ] && exit 0'
        '    pid=${f##*started_}'
        '    [ -e "$f" ] && [ ! -e "$1/killed_$pid" ] && sleep 0.2 && kill -9 "$pid" && touch "$1/killed_$pid"'
        '  done'
        '  sleep 0.05'
        'done'});
    addpath(marked);
    for kills = [1, 2]
        system(sprintf('rm -f %s/started_* %s/killed_*', marked, marked));
        system(sprintf('timeout 30 sh %s %s %d > /dev/null 2>&1 &', killer, marked, kills));
        warned = warning('off', 'numtbx:pairstatsTiled:WorkerLost');
        [R, Z, T, ~, rec] = pairstatsTiled(W, 3998, 'Workers', 3, 'Threads', 1, 'Tile', 500);
        warning(warned);
        killed = dir(fullfile(marked, 'killed_*'));
        names = sort(strrep({killed.name}, 'killed_', 'process '));
        check(isequal(sort(rec.lost), names) && numel(names) == kills, ...
              sprintf('%d killed workers: lost %s, killed %s', kills, strjoin(rec.lost, ', '), strjoin(names, ', ')));
        check(same_bits({R, Z, T}, {Rw, Zw, Tw}), sprintf('%d workers killed mid-job: complete, with the bits of one pairstats call', kills));
    end
    rmpath(marked);
    [~, children] = system(sprintf('pgrep -P %d octave-cli', getpid()));
    check(isempty(strtrim(children)), 'no worker process runs on after the call');
end

% The help: the options, why not to allow insecure servers, MATLAB's pools.
text = help('pairstatsTiled');
words = {'PAIRSTATSTILED', '''Tile''', '''Workers''', '''Cluster''', '''Progress''', 'AllowInsecure', ...
         'use_tls = false', 'parfor', 'cannot be', 'NoWorkerLeft', 'TileSize', 'octave-parallel'};
missing = words(cellfun(@(w) isempty(strfind(text, w)), words));
check(isempty(missing), ['the help names ' strjoin(missing, ', ')]);
check(~isempty(strfind(help('Contents'), 'pairstatsTiled')), 'Contents lists pairstatsTiled');

printf('pairstatsTiled checks: %d passed, %d failed\n', passed, failed);
status = double(failed > 0 || passed == 0);

    function check(ok, what)
        if ok
            passed = passed + 1;
        else
            failed = failed + 1;
            printf('FAIL: %s\n', what);
        end
    end
end

function missing_host(what)
printf('skipped: %s\n', what);
if strcmp(getenv('CI'), 'true')
    error('CI=true: %s', what);
end
end

function id = error_id(f)
id = '(no error)';
try
    f();
catch err
    id = err.identifier;
end
end

function write_file(name, lines)
fid = fopen(name, 'w');
fprintf(fid, '%s\n', lines{:});
fclose(fid);
end

function remove_folder(folder)
if exist(folder, 'dir')
    confirm_recursive_rmdir(false, 'local');
    rmdir(folder, 's');
end
end
