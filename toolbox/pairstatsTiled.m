function [R, Z, T, P, record, N] = pairstatsTiled(X, varargin)
%PAIRSTATSTILED  Pearson, Spearman or Kendall correlation of every pair of columns (pairstats) in tiles, on parallel workers.
%   R = pairstatsTiled(X, df)
%   [R, Z, T] = pairstatsTiled(X, df)
%   [R, Z, T] = pairstatsTiled(X, Y, df)
%   R = pairstatsTiled(X), pairstatsTiled(X, Y), df [] (as in pairstats: n - 2)
%   [R, Z, T] = pairstatsTiled(..., 'Rows', rows, 'Tail', tail, 'Type', type)
%   [R, Z, T] = pairstatsTiled(..., 'Workers', k)
%   [R, Z, T] = pairstatsTiled(..., 'Cluster', conns)
%   [R, Z, T, P] = pairstatsTiled(...)
%   [R, Z, T, P, record] = pairstatsTiled(...)
%   [R, Z, T, P, record, N] = pairstatsTiled(...)
%
%   Splits the job of pairstats into tiles of columns, runs each tile as
%   one pairstats call, and puts the tiles together: tile J of the form
%   with X alone is pairstats(X, X(:, J), df), of the form with Y
%   pairstats(X, Y(:, J), df). Every entry of pairstats is computed from
%   its own pair of columns alone, so R, Z, T and P have the bits of
%   pairstats(X, df) (or pairstats(X, Y, df)) whatever the tile size, the
%   number of workers or the cluster, and whichever worker ran a tile. (One
%   exception, pairstats's own: where a NaN of the data meets a NaN that an
%   operation makes, which NaN comes out is not fixed; see help pairstats.)
%
%   Options (name, value):
%     'Rows', rows     'all', 'complete' or 'pairwise', as in pairstats; each
%                      tile gets the option. 'complete' drops the rows with
%                      a NaN in X or Y before tiling, so that every tile
%                      drops the rows the whole call would.
%     'Tail', tail     'both', 'right' or 'left', as in pairstats.
%     'Type', type     'Pearson', 'Spearman' or 'Kendall', as in pairstats:
%                      every entry of the rank types comes from its own pair
%                      of columns too, so the tiles keep pairstats's bits.
%     'Tile', m        columns per tile; the last tile may be narrower. By
%                      default one tile in the calling process, about two
%                      tiles per process with 'Workers' and four per server
%                      with 'Cluster', each at most about 64 MB of results.
%     'Workers', k     k processes on this machine, through parcellfun of
%                      Octave's parallel package. X (and Y) go to each
%                      process once; a tile sends back only its columns.
%                      No more processes start than there are tiles: a k
%                      above the number of tiles starts one per tile.
%     'Cluster', conns servers of the parallel package: a connections
%                      object of pconnect, or a cell array of them (see
%                      Faults). Tiles go out with reval and psend and come
%                      back with precv; X (and Y) go to each server once.
%     'Threads', t     pairstats's threads in each tile. Default: pairstats's
%                      own in the calling process and on a server; with
%                      'Workers', k, the hardware threads divided by the
%                      processes started.
%     'Progress', tf   true: a line per tile on the command window, tiles
%                      done out of all and the time since the start.
%     'AllowInsecure', tf  true: also use servers that run without TLS (see
%                      Security). Default false.
%
%   With neither 'Workers' nor 'Cluster' the tiles run one after the other
%   in the calling process; the parallel package is not needed then.
%   'Workers' and 'Cluster' need Octave's parallel package (Debian:
%   octave-parallel; pkg install -forge parallel); without it they end in
%   the error numtbx:pairstatsTiled:NoParallelPackage.
%
%   The outputs are those of pairstats: R, Z, T and P (the p-value of the
%   tail asked for), and N, the sixth output here, the rows each pair used;
%   each tile asked for as many of them as the call asks for
%   (in Octave, outputs skipped with ~ at the end are not asked for).
%   The fifth output, record, is a struct of the run: tiles, tile (the
%   columns per tile), workers (their names), lost (names of workers lost
%   during the call), seconds (the whole call), compute_seconds (the sum
%   over the tiles of their pairstats time, measured on the servers; NaN
%   otherwise) and send_seconds (the time to get X, Y and df to the
%   servers).
%
%   Speed. One pairstats(X, df) call forms the cross sum of a pair once for
%   (i, j) and (j, i); a tile forms those of its own columns, so the tiles
%   of the form with X alone do up to twice the work of that call. And
%   every result comes back to the calling process, 8 bytes an entry for
%   each output asked for (32 for R, Z, T and P): through parcellfun at a
%   few hundred MB/s, which bounds what 'Workers' gains, or through the
%   servers' connections.
%
%   Faults. A worker that dies or is killed during the call does not lose
%   the job: its tiles go to the other workers, with the warning
%   numtbx:pairstatsTiled:WorkerLost, and the call fails with
%   numtbx:pairstatsTiled:NoWorkerLeft only when none is left.
%     - The parallel package closes a whole network when one of its servers
%       is lost. To let the others go on, connect each server as a network
%       of its own and pass them together:
%         conns = {pconnect({'node1'}), pconnect({'node2'}), pconnect({'node3'})};
%       Through one pconnect of several servers, losing one loses them all.
%     - parcellfun returns nothing from a call that lost a process, so
%       with 'Workers' the tiles of that call run again on one process
%       fewer. parcellfun keeps its processes for the next call; they are
%       ended after the call (parcellfun_set_nproc(0)), so that none of
%       them holds the data afterwards.
%   Each tile's result is checked for its size before it is placed
%   (numtbx:pairstatsTiled:TileSize); an error raised on a worker ends the
%   call with numtbx:pairstatsTiled:WorkerError and its text. Nothing of
%   the call is left running or stored on the workers afterwards, on
%   success or on error: the variables it made on a server are cleared and
%   a folder it added to a server's path is removed again; a network that
%   still has a tile running when the call ends in an error is closed with
%   sclose (connect again to go on).
%
%   Security. Connect with the package's TLS and SRP authentication (the
%   default of pserver and pconnect; the SRP data come from
%   parallel_generate_srp_data). That needs a build of the package with
%   TLS: Debian's octave-parallel has none (pconnect answers "TLS not
%   available"), and with it a cluster can only run without. A server
%   started with use_tls = false takes commands from anyone who reaches
%   its ports and runs them as the user it runs as, and the data travel in
%   clear; pairstatsTiled asks
%   each server how it was started and refuses such a server with
%   numtbx:pairstatsTiled:InsecureServer before it sends it any data.
%   'AllowInsecure', true lifts that, for a network that no one else can
%   reach (an isolated test network of your own); do not use it anywhere
%   else. A server whose start-up cannot be read is refused as well.
%
%   Every worker must find the same pairstats: a server finds it on its
%   path, in the toolbox folder of the caller's pairstats where that folder
%   exists on the server too (it is added to the path for the call), or in
%   an installed numtbx package.
%
%   MATLAB. There is no parallel package in MATLAB, and 'Workers' and
%   'Cluster' end in NoParallelPackage there; the tiles run in the calling
%   process. With its parallel pools the same tiling runs as
%       tiles = ...;   % a cell array of column ranges of Y (or X)
%       parts = cell(size(tiles));
%       parfor k = 1:numel(tiles)
%           parts{k} = pairstats(X, Y(:, tiles{k}), df);
%       end
%       R = [parts{:}];
%   which gives the same bits for the same reason. That form cannot be
%   tested here (no MATLAB where this toolbox is built), and pairstatsTiled
%   does not use it.
%
%   Errors (identifiers numtbx:pairstatsTiled:NAME): NumInputs,
%   NotRealDouble, NotMatrix (X or Y with more than two dimensions), Empty, RowMismatch, OptionName, OptionValue,
%   WorkersAndCluster, NoParallelPackage, NotConnections, InsecureServer,
%   NoPairstats, NoWorkerLeft, TileSize, WorkerError.
%
%   Example:
%       X = randn(500, 3000);
%       R = pairstatsTiled(X, 498, 'Workers', 4, 'Progress', true);
%       isequal(R, pairstats(X, 498))   % true, to the bit
%
%   The parallel package's own help (after pkg load parallel): parcellfun,
%   pserver, pconnect.
%
%   See also pairstats, pairstat.

started = tic();
[X, Y, df, opt] = parse_inputs(X, varargin);
nout = max(1, min(nargout, 4));
% An output skipped with ~ ([R, Z, T, ~, record]) is not asked of pairstats.
if exist('isargout')
    while nout > 1 && ~isargout(nout)
        nout = nout - 1;
    end
end
% N, the sixth output, is pairstats's fifth.
if nargout >= 6 && (~exist('isargout') || isargout(6))
    nout = 5;
end
p = size(X, 2);
q = size(Y, 2);
if isempty(Y)
    q = p;
end

if opt.workers > 0 || opt.has_cluster
    need_parallel_package(opt);
end
% Each way of running makes the outputs once (new_outputs) and puts each
% tile into them as it comes, so no second copy of them exists.
outs = cell(1, nout);
record = struct('tiles', 0, 'tile', 0, 'workers', {{}}, 'lost', {{}}, 'seconds', 0, ...
                'compute_seconds', NaN, 'send_seconds', 0);
if opt.has_cluster
    [outs, record] = run_cluster(outs, X, Y, df, p, q, opt, record);
else
    tile = default_tile(opt, p, q, max(1, opt.workers), opt.workers > 0);
    tiles = split(q, tile);
    record.tiles = size(tiles, 1);
    record.tile = tile;
    if opt.workers > 0
        [outs, record] = run_workers(outs, X, Y, df, tiles, opt, record, started);
    else
        [outs, record] = run_here(outs, X, Y, df, tiles, opt, record, started);
    end
end
outs(end + 1:5) = {[]};
R = outs{1};
Z = outs{2};
T = outs{3};
P = outs{4};
N = outs{5};
record.seconds = toc(started);
end

% --- the arguments -------------------------------------------------------------

function [X, Y, df, opt] = parse_inputs(X, rest)
first_name = find(cellfun(@ischar, rest), 1);
if isempty(first_name)
    first_name = numel(rest) + 1;
end
positional = rest(1:first_name - 1);
names = rest(first_name:end);
% As in pairstats: after X, a scalar or [] is df, anything else Y; df []
% (or none) is each pair's rows - 2.
Y = [];
df = [];
if numel(positional) == 1 && numel(positional{1}) > 1
    Y = positional{1};
elseif numel(positional) == 1
    df = positional{1};
elseif numel(positional) == 2
    Y = positional{1};
    df = positional{2};
elseif numel(positional) > 2
    fail('NumInputs', 'pairstatsTiled takes X, then Y, df or both, then name-value options.');
end
has_y = ~isempty(Y) || numel(positional) == 2;
check_real_double(X, 'X');
if has_y
    check_real_double(Y, 'Y');
end
check_real_double(df, 'df');
if ~ismatrix(X) || ~ismatrix(Y)
    fail('NotMatrix', 'X and Y must be matrices (two dimensions).');
end
if isempty(X) || (has_y && isempty(Y))
    fail('Empty', 'X and Y must not be empty.');
end
if has_y && size(X, 1) ~= size(Y, 1)
    fail('RowMismatch', 'X has %d rows and Y %d; they must have the same number.', size(X, 1), size(Y, 1));
end

opt = struct('tile', 0, 'workers', 0, 'has_cluster', false, 'cluster', [], 'threads', 0, ...
             'progress', false, 'allow_insecure', false, 'rows', 'all', 'tail', 'both', 'type', 'pearson');
if mod(numel(names), 2) ~= 0
    fail('OptionValue', 'The option ''%s'' has no value.', names{end});
end
for k = 1:2:numel(names)
    name = names{k};
    value = names{k + 1};
    if ~ischar(name)
        fail('OptionName', 'Option names must be text; argument %d is not.', first_name + k);
    end
    switch lower(name)
        case 'tile'
            opt.tile = whole_number(value, 'Tile');
        case 'workers'
            opt.workers = whole_number(value, 'Workers');
        case 'threads'
            opt.threads = whole_number(value, 'Threads');
        case 'cluster'
            opt.has_cluster = true;
            opt.cluster = value;
        case 'progress'
            opt.progress = flag(value, 'Progress');
        case 'allowinsecure'
            opt.allow_insecure = flag(value, 'AllowInsecure');
        case 'rows'
            opt.rows = one_of(value, 'Rows', {'all', 'complete', 'pairwise'});
        case 'tail'
            opt.tail = one_of(value, 'Tail', {'both', 'right', 'left'});
        case 'type'
            opt.type = one_of(value, 'Type', {'pearson', 'spearman', 'kendall'});
        otherwise
            fail('OptionName', 'Unknown option ''%s''; the options are Tile, Workers, Cluster, Threads, Progress, AllowInsecure, Rows, Tail and Type.', name);
    end
end
% The options every tile's pairstats call gets, as arguments and as text
% for a server's command.
opt.forward = {'Rows', opt.rows, 'Tail', opt.tail, 'Type', opt.type};
opt.forward_text = sprintf(', ''Rows'', ''%s'', ''Tail'', ''%s'', ''Type'', ''%s''', opt.rows, opt.tail, opt.type);
% 'complete' on the whole call: a row with a NaN in Y is made NaN in X, so
% that each tile, pairstats(X, Y(:, J)), drops it too.
if strcmp(opt.rows, 'complete') && has_y
    X(any(isnan(Y), 2), :) = NaN;
end
if opt.workers > 0 && opt.has_cluster
    fail('WorkersAndCluster', 'Give ''Workers'' or ''Cluster'', not both.');
end
end

function check_real_double(v, what)
if ~isa(v, 'double') || ~isreal(v) || issparse(v)
    fail('NotRealDouble', '%s is not a real full double array.', what);
end
end

function v = one_of(value, name, values)
if ~ischar(value) || ~any(strcmpi(value, values))
    fail('OptionValue', 'The value of ''%s'' must be one of %s.', name, strjoin(values, ', '));
end
v = lower(value);
end

function n = whole_number(value, name)
if ~isnumeric(value) || ~isreal(value) || ~isscalar(value) || ~(value >= 1) || value ~= fix(value) || isinf(value)
    fail('OptionValue', 'The value of ''%s'' must be a positive whole number.', name);
end
n = double(value);
end

function tf = flag(value, name)
if ~(islogical(value) || isnumeric(value)) || ~isscalar(value) || ~(value == 0 || value == 1)
    fail('OptionValue', 'The value of ''%s'' must be true or false.', name);
end
tf = logical(value);
end

function fail(id, varargin)
error(['numtbx:pairstatsTiled:' id], varargin{:});
end

function need_parallel_package(opt)
if exist('OCTAVE_VERSION', 'builtin') && ~exist('parcellfun', 'file')
    try
        pkg('load', 'parallel');
    catch
    end
end
needed = 'parcellfun';
if opt.has_cluster
    needed = 'pconnect';
end
if ~exist(needed, 'file')
    option = 'Workers';
    if opt.has_cluster
        option = 'Cluster';
    end
    fail('NoParallelPackage', ['''%s'' needs Octave''s parallel package (%s), which is not installed ' ...
         '(Debian: octave-parallel; or pkg install -forge parallel).'], option, needed);
end
end

% --- tiles ---------------------------------------------------------------------

function tile = default_tile(opt, p, q, nworkers, parallel)
if opt.tile > 0
    tile = min(opt.tile, q);
    return;
end
if ~parallel
    per_worker = 1;
elseif opt.has_cluster
    per_worker = 4;
else
    per_worker = 2;
end
tile = ceil(q / (per_worker * max(1, nworkers)));
% at most about 64 MB of the four results per tile
tile = max(1, min(tile, floor(64e6 / (32 * p))));
tile = min(tile, q);
end

function tiles = split(q, tile)
starts = (1:tile:q)';
tiles = [starts, min(starts + tile - 1, q)];
end

function outs = new_outputs(nout, p, q)
outs = cell(1, nout);
for k = 1:nout
    outs{k} = zeros(p, q);
end
end

function report_progress(opt, done, total, started)
if opt.progress
    fprintf('pairstatsTiled: %d of %d tiles, %.2f s\n', done, total, toc(started));
    if exist('OCTAVE_VERSION', 'builtin')
        fflush(stdout);
    end
end
end

function args = threads_args(threads)
args = {};
if threads > 0
    args = {'Threads', threads};
end
end

% --- in the calling process ----------------------------------------------------

function [outs, record] = run_here(outs, X, Y, df, tiles, opt, record, started)
nout = numel(outs);
outs = new_outputs(nout, size(X, 2), tiles(end, 2));
extra = [threads_args(opt.threads), opt.forward];
got = cell(1, nout);
for t = 1:size(tiles, 1)
    cols = tiles(t, 1):tiles(t, 2);
    if isempty(Y) && size(tiles, 1) == 1
        [got{:}] = pairstats(X, df, extra{:});
    elseif isempty(Y)
        [got{:}] = pairstats(X, X(:, cols), df, extra{:});
    else
        [got{:}] = pairstats(X, Y(:, cols), df, extra{:});
    end
    for k = 1:nout
        [ok, text] = tile_fits(got{k}, size(X, 2), tiles(t, :));
        if ~ok
            fail('TileSize', 'pairstatsTiled: tile %d is %s.', t, text);
        end
        outs{k}(:, tiles(t, 1):tiles(t, 2)) = got{k};
    end
    report_progress(opt, t, size(tiles, 1), started);
end
record.workers = {'this process'};
end

% --- processes on this machine: parcellfun -------------------------------------

function [outs, record] = run_workers(outs, X, Y, df, tiles, opt, record, started)
nout = numel(outs);
threads = opt.threads;
if threads == 0
    threads = max(1, floor(nproc() / min(opt.workers, size(tiles, 1))));
end
extra = [threads_args(threads), opt.forward];
% X and Y travel inside the function, so once to each process; a task
% carries only the first and last column of its tile.
if isempty(Y)
    fun = @(a, b) pairstats(X, X(:, a:b), df, extra{:});
else
    fun = @(a, b) pairstats(X, Y(:, a:b), df, extra{:});
end
handlers = {@(err, varargin) err, @(err, varargin) deal(err, []), @(err, varargin) deal(err, [], []), ...
            @(err, varargin) deal(err, [], [], []), @(err, varargin) deal(err, [], [], [], [])};
ntiles = size(tiles, 1);
% A process beyond the number of tiles would have nothing to do.
workers = min(opt.workers, ntiles);
record.workers = arrayfun(@(k) sprintf('process %d', k), 1:workers, 'UniformOutput', false);
try
    while true
        got = cell(1, nout);
        try
            [got{:}] = parcellfun(workers, fun, num2cell(tiles(:, 1)), num2cell(tiles(:, 2)), ...
                                   'UniformOutput', false, 'ErrorHandler', handlers{nout}, 'VerboseLevel', 0);
            break;
        catch err
            record.lost{end + 1} = sprintf('process %d', workers);
            warning('numtbx:pairstatsTiled:WorkerLost', ...
                    'pairstatsTiled: parcellfun lost a process (%s); its %d tiles run again on %d processes.', ...
                    err.message, ntiles, workers - 1);
            workers = workers - 1;
            if workers == 0
                fail('NoWorkerLeft', 'pairstatsTiled: no worker process is left (the last failure: %s).', err.message);
            end
        end
    end
catch err
    parcellfun_set_nproc(0);
    rethrow(err);
end
% parcellfun keeps its processes, and the last job's function with X in
% them, for the next call; they end here.
parcellfun_set_nproc(0);
outs = new_outputs(nout, size(X, 2), tiles(end, 2));
for t = 1:ntiles
    if isstruct(got{1}{t})
        fail('WorkerError', 'pairstatsTiled: tile %d failed in its worker process (parcellfun reports: %s).', ...
             t, got{1}{t}.message);
    end
    for k = 1:nout
        [ok, text] = tile_fits(got{k}{t}, size(X, 2), tiles(t, :));
        if ~ok
            fail('TileSize', 'pairstatsTiled: tile %d from a worker process is %s.', t, text);
        end
        outs{k}(:, tiles(t, 1):tiles(t, 2)) = got{k}{t};
        got{k}{t} = [];
    end
    report_progress(opt, t, ntiles, started);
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

% --- servers of the parallel package -------------------------------------------

function [outs, record] = run_cluster(outs, X, Y, df, p, q, opt, record)
started = tic();
state = cluster_workers(opt.cluster);
record.workers = state.name;
[outs, record, state] = cluster_tiles(state, outs, X, Y, df, p, q, opt, record, started);
record.lost = state.lost;
end

function state = cluster_workers(nets)
% One entry per server: its network, its connection, its name.
if ~iscell(nets)
    nets = {nets};
end
if isempty(nets)
    fail('NotConnections', '''Cluster'' takes a connections object of pconnect or a cell array of them; it got none.');
end
state = struct('nets', {nets}, 'net', [], 'conn', {{}}, 'name', {{}});
for n = 1:numel(nets)
    try
        info = network_get_info(nets{n});
    catch err
        fail('NotConnections', ['''Cluster'' takes a connections object of pconnect or a cell ' ...
             'array of them; element %d is not one (%s).'], n, err.message);
    end
    for k = 1:numel(info)
        if ~info(k).local_machine && info(k).open
            state.net(end + 1) = n;
            state.conn{end + 1} = nets{n}(k);
            state.name{end + 1} = info(k).peername;
        end
    end
end
nw = numel(state.conn);
if nw == 0
    fail('NoWorkerLeft', 'pairstatsTiled: the connections hold no open server.');
end
state.alive = true(1, nw);
state.net_alive = true(1, numel(nets));
state.inflight = cell(1, nw);
state.added = repmat({''}, 1, nw);
state.ready = false(1, nw);
state.lost = {};
state.pending = [];
end

function [outs, record, state] = cluster_tiles(state, outs, X, Y, df, p, q, opt, record, started)
% Every error of the job is caught here, with the servers' state as it is,
% for the clean-up.
try
    % Each server: how it was started, and where it finds pairstats.
    here = fileparts(which('pairstats'));
    probe = ['numtbx_tiled_probe__ = struct(''argv'', {argv()}, ''added'', '''', ''found'', false);' ...
             'if isempty(which(''pairstats'')) && exist(''' quoted(here) ''', ''dir'') == 7,' ...
             ' addpath(''' quoted(here) '''); numtbx_tiled_probe__.added = ''' quoted(here) '''; end;' ...
             'if isempty(which(''pairstats'')), try, pkg load numtbx; catch, end, end;' ...
             'numtbx_tiled_probe__.found = ~isempty(which(''pairstats''));' ...
             'psend(numtbx_tiled_probe__, sockets(1)); clear numtbx_tiled_probe__;'];
    for w = 1:numel(state.conn)
        if ~state.alive(w)
            continue;
        end
        [reply, state] = ask(state, w, probe, 60);
        if ~state.alive(w)
            continue;
        end
        if isstruct(reply) && isfield(reply, 'added')
            state.added{w} = reply.added;
        end
        state.ready(w) = true;
        if ~isstruct(reply) || ~all(isfield(reply, {'argv', 'found'}))
            fail('WorkerError', 'pairstatsTiled: server %s gave no answer to the set-up.', state.name{w});
        end
        [secure, known] = uses_tls(reply.argv);
        if ~secure && ~opt.allow_insecure
            if known
                why = 'it was started with use_tls = false: no TLS, no authentication';
            else
                why = 'its start-up does not show that it uses TLS with SRP authentication';
            end
            fail('InsecureServer', ['pairstatsTiled: server %s is refused: %s. Start it with TLS and SRP ' ...
                 '(the default of pserver and pconnect), or pass ''AllowInsecure'', true on a network ' ...
                 'that no one else can reach.'], state.name{w}, why);
        end
        if ~reply.found
            fail('NoPairstats', 'pairstatsTiled: server %s finds no pairstats on its path.', state.name{w});
        end
    end
    if ~any(state.alive)
        fail('NoWorkerLeft', 'pairstatsTiled: no server is left (lost: %s).', strjoin(state.lost, ', '));
    end

    % The data, once to each server.
    sent = tic();
    for w = find(state.alive)
        if state.alive(w)
            [~, state] = ask(state, w, 'numtbx_tiled_data__ = precv(sockets(1)); psend(true, sockets(1));', 600, {X, Y, df});
        end
    end
    record.send_seconds = toc(sent);

    tile = default_tile(opt, p, q, sum(state.alive), true);
    tiles = split(q, tile);
    ntiles = size(tiles, 1);
    record.tiles = ntiles;
    record.tile = tile;
    nout = numel(outs);
    outs = new_outputs(nout, p, q);
    state.pending = 1:ntiles;
    done = 0;
    record.compute_seconds = 0;
    depth = 2;  % tiles queued on a server: the next one starts while a result travels
    extra = '';
    if opt.threads > 0
        extra = sprintf(', ''Threads'', %d', opt.threads);
    end
    extra = [extra, opt.forward_text];
    outnames = {'numtbx_tiled_r__', 'numtbx_tiled_z__', 'numtbx_tiled_t__', 'numtbx_tiled_p__', 'numtbx_tiled_n__'};
    outlist = strjoin(outnames(1:nout), ', ');
    if isempty(Y)
        columns_of = 'numtbx_tiled_data__{1}';
    else
        columns_of = 'numtbx_tiled_data__{2}';
    end
    while done < ntiles
        for w = find(state.alive)
            while state.alive(w) && numel(state.inflight{w}) < depth && ~isempty(state.pending)
                t = state.pending(1);
                state.pending(1) = [];
                cmd = sprintf(['try, numtbx_tiled_tic__ = tic(); [%s] = pairstats(numtbx_tiled_data__{1}, ' ...
                               '%s(:, %d:%d), numtbx_tiled_data__{3}%s);' ...
                               'numtbx_tiled_out__ = {%d, toc(numtbx_tiled_tic__), %s};' ...
                               'catch numtbx_tiled_err__, numtbx_tiled_out__ = {%d, 0, numtbx_tiled_err__.message}; end;' ...
                               'psend(numtbx_tiled_out__, sockets(1)); clear numtbx_tiled_out__ numtbx_tiled_err__ numtbx_tiled_tic__ %s;'], ...
                              outlist, columns_of, tiles(t, 1), tiles(t, 2), extra, t, outlist, t, strjoin(outnames, ' '));
                state.inflight{w}(end + 1) = t;
                try
                    reval(cmd, state.conn{w});
                catch err
                    state = lose(state, w, err.message);
                end
            end
        end
        if ~any(state.alive)
            fail('NoWorkerLeft', 'pairstatsTiled: no server is left (lost: %s); %d of %d tiles done.', ...
                       strjoin(state.lost, ', '), done, ntiles);
        end
        got = false;
        for w = find(state.alive & ~cellfun(@isempty, state.inflight))
            if ~state.alive(w)
                continue;
            end
            try
                if isempty(select_sockets(state.conn{w}, 0))
                    continue;
                end
                reply = precv(state.conn{w});
            catch err
                state = lose(state, w, err.message);
                continue;
            end
            got = true;
            t = state.inflight{w}(1);
            state.inflight{w}(1) = [];
            if ~iscell(reply) || numel(reply) < 3 || ~isequal(reply{1}, t)
                fail('TileSize', 'pairstatsTiled: server %s sent something other than the result of tile %d.', state.name{w}, t);
            end
            if ischar(reply{3})
                fail('WorkerError', 'pairstatsTiled: tile %d failed on server %s: %s', t, state.name{w}, reply{3});
            end
            if numel(reply) ~= 2 + nout
                fail('TileSize', 'pairstatsTiled: server %s sent %d results for tile %d, not %d.', ...
                           state.name{w}, numel(reply) - 2, t, nout);
            end
            for k = 1:nout
                [ok, text] = tile_fits(reply{2 + k}, p, tiles(t, :));
                if ~ok
                    fail('TileSize', 'pairstatsTiled: tile %d from server %s is %s.', t, state.name{w}, text);
                end
                outs{k}(:, tiles(t, 1):tiles(t, 2)) = reply{2 + k};
            end
            record.compute_seconds = record.compute_seconds + reply{2};
            done = done + 1;
            report_progress(opt, done, ntiles, started);
        end
        if ~got && done < ntiles
            busy = find(state.alive & ~cellfun(@isempty, state.inflight), 1);
            if ~isempty(busy)
                try
                    select_sockets(state.conn{busy}, 0.02);
                catch err
                    state = lose(state, busy, err.message);
                end
            end
        end
    end
catch err
    cluster_cleanup(state);
    rethrow(err);
end
cluster_cleanup(state);
end

function [reply, state] = ask(state, w, command, seconds, data)
% A command whose answer comes back within seconds; a server that does not
% answer is lost.
reply = [];
try
    reval(command, state.conn{w});
    if nargin > 4
        psend(data, state.conn{w});
    end
    waited = tic();
    while isempty(select_sockets(state.conn{w}, 0.1))
        if toc(waited) > seconds
            error('no answer in %g s', seconds);
        end
    end
    reply = precv(state.conn{w});
catch err
    state = lose(state, w, err.message);
end
end

function state = lose(state, w, why)
% The package closes the whole network of a lost server: every server of
% that network is lost with it, and none of them is touched again.
n = state.net(w);
if ~state.net_alive(n)
    return;
end
state.net_alive(n) = false;
for v = find(state.net == n & state.alive)
    state.alive(v) = false;
    state.lost{end + 1} = state.name{v};
    back = state.inflight{v};
    state.inflight{v} = [];
    state.pending = [back, state.pending];
    where = 'the other servers';
    if ~any(state.alive)
        where = 'no other server: none is left';
    end
    warning('numtbx:pairstatsTiled:WorkerLost', 'pairstatsTiled: lost server %s (%s); its %d tiles go to %s.', ...
            state.name{v}, why, numel(back), where);
end
end

function cluster_cleanup(state)
% Nothing of the call stays on a server: a network with a tile still
% running is closed, the others forget the data and the path.
for n = find(state.net_alive)
    members = find(state.net == n & state.alive);
    if any(~cellfun(@isempty, state.inflight(members)))
        try
            sclose(state.nets{n});
        catch
        end
        continue;
    end
    for v = members
        if ~state.ready(v)
            continue;
        end
        command = 'clear numtbx_tiled_data__;';
        if ~isempty(state.added{v})
            command = [command ' rmpath(''' quoted(state.added{v}) ''');']; %#ok<AGROW>
        end
        [~, state] = ask(state, v, [command ' psend(true, sockets(1));'], 30);
    end
end
end

function s = quoted(text)
s = strrep(text, '''', '''''');
end

function [secure, known] = uses_tls(args)
% The package starts a server's session as
%   octave-cli --eval "pkg load parallel; __octave_server__ (CMD, DATA, USE_TLS, ...)"
% so its command line tells whether it authenticates its clients.
secure = false;
known = false;
if ~iscell(args)
    return;
end
for k = 1:numel(args)
    if ~ischar(args{k})
        continue;
    end
    tok = regexp(args{k}, '__octave_server__\s*\(\s*\d+\s*,\s*\d+\s*,\s*(\w+)', 'tokens', 'once');
    if ~isempty(tok)
        known = any(strcmp(tok{1}, {'true', 'false', '1', '0'}));
        secure = any(strcmp(tok{1}, {'true', '1'}));
        return;
    end
end
end
