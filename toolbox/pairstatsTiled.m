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
%   [S, record] = pairstatsTiled(..., 'Alpha', a)
%   [S, record] = pairstatsTiled(..., 'Alpha', a, 'Adjust', 'BH')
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
%                      tile gets the option. 'complete' makes every row with
%                      a NaN in X or Y a row of NaN before tiling, so that
%                      every tile drops the rows the whole call would.
%     'Tail', tail     'both', 'right' or 'left', as in pairstats.
%     'Type', type     'Pearson', 'Spearman' or 'Kendall', as in pairstats:
%                      every entry of the rank types comes from its own pair
%                      of columns too, so the tiles keep pairstats's bits.
%     'Tile', m        columns per tile; the last tile may be narrower. By
%                      default one tile in the calling process, about two
%                      tiles per process with 'Workers' and four per server
%                      with 'Cluster', each at most about 64 MB of results.
%     'Workers', k     k processes on this machine, forked from the
%                      calling one (Octave, with its parallel package for
%                      fsave, fload and select): each holds X (and Y) from
%                      the fork on, and a tile sends back only its columns.
%                      At most one process starts per hardware thread
%                      (nproc) and per tile; the default tiling and the
%                      record follow the processes that did start.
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
%     'Alpha', a       the significant pairs instead of the K-by-K outputs
%                      (see Significant pairs); a from 0 to 1.
%     'Adjust', m      with 'Alpha': 'none' (default) or 'BH', the q-values
%                      of Benjamini and Hochberg.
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
%   columns per tile), workers (their names: 'this process', 'process PID'
%   or the servers' names), lost (the names of the workers lost during the
%   call, one entry each), seconds (the whole call), compute_seconds (the
%   sum over the tiles of their time, measured on the servers; NaN
%   otherwise), send_seconds (the time to get X, Y and df to the servers),
%   pairs (the number of pairs: K(K-1)/2 for X alone, p*q with Y) and
%   p_values (how many p-values were formed).
%
%   Significant pairs. S = pairstatsTiled(X, df, 'Alpha', a) is a struct
%   of column vectors i, j, r and p, one row for every pair with p <= a:
%   the pairs i < j for X alone, every (i, j) for X and Y, in the
%   column-major order of find (by j, then i). r and p have the bits of
%   R(i, j) and P(i, j) of [R, ~, ~, P] = pairstats(X, df) (or X, Y, df),
%   with the same 'Rows', 'Tail' and 'Type'; under 'Rows', 'pairwise' S
%   also has n, the rows each pair used (N(i, j)). 'Adjust', 'BH' adds q,
%   the Benjamini-Hochberg q-value of each pair over
%   all m pairs (record.pairs), and keeps the pairs with q <= a; q is
%   min over the ranks k' >= k of m p(k') / k', at most 1. Only pairs with
%   p <= a can have q <= a, so the tiles send only those. The K-by-K
%   outputs are never formed: each tile forms R for its columns, then the
%   p-values only of the pairs whose r reaches a bound found once from a
%   (tprob(t, df) = 2a for 'both', 4a for one tail; r of one sign only
%   for 'right' and 'left'), so that most p-values are spared. The bound
%   needs one df for every pair and P a t tail of r: with 'Type',
%   'Kendall', or with df left to each pair (df [] under 'pairwise' on
%   data with NaN), every pair of a tile gets its p-value (record.p_values
%   counts them). Memory is the tiles in flight (R of a tile, at most
%   about 256 MB by default; the outputs of a tile that forms every
%   p-value share that cap) and the pairs kept. With X alone a tile pairs
%   its columns with those before them only. Every placement runs it: in this process, with
%   'Workers' (the tiles send back their pairs alone) and with 'Cluster'
%   (each server runs pairstatsTiled with 'Alpha' on its tiles).
%
%   Speed. One pairstats(X, df) call forms the cross sum of a pair once for
%   (i, j) and (j, i); a tile forms those of its own columns, so the tiles
%   of the form with X alone do up to twice the work of that call (not with
%   'Alpha', whose tiles pair each column with those before it). And every
%   result comes back to the calling process, 8 bytes an entry for each
%   output asked for (32 for R, Z, T and P), through a pipe at a few
%   hundred MB/s or through the servers' connections. So on one machine
%   one pairstats call (which runs on every core) is the faster way to the
%   whole K-by-K outputs; workers pay where the results are reduced
%   ('Alpha': little comes back), where the job needs more memory than one
%   process has, or with servers on other machines.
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
%     - With 'Workers', a lost process's tile goes to the others; the
%       processes end with the call (on an error and on Ctrl-C too), so
%       that none of them holds the data afterwards.
%   Ctrl-C ends the call: with 'Workers' its processes are ended at once
%   (a worker that takes the interrupt ends the call with
%   numtbx:pairstatsTiled:Interrupted, not as a lost worker); with
%   'Cluster' every network of the call is closed (sclose), which ends the
%   servers' sessions and with them what they held (connect again to go on).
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
%   Without TLS, reach each server through SSH: a forward of its two ports
%   to a loopback address of this machine, one forward and one network per
%   server, with its pserver's ports closed to every other address there:
%       ssh -N -L 127.0.1.1:12502:127.0.0.1:12502 -L 127.0.1.1:12501:127.0.0.1:12501 user@node1
%       conns = {pconnect({'127.0.1.1'}, struct('use_tls', false)), ...};
%   A server named by a loopback address (127.x.y.z, ::1, localhost) is
%   taken as reached through such a forward, authenticated and encrypted
%   by SSH, and is used without 'AllowInsecure'. Anyone who can open a
%   connection on this machine can use the forward as well: keep it to a
%   machine without untrusted users, or use TLS.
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
%   NumOutputs, NotRealDouble, NotMatrix (X or Y with more than two
%   dimensions), Empty, RowMismatch, OptionName, OptionValue,
%   WorkersAndCluster, NoParallelPackage, NotConnections, InsecureServer,
%   NoPairstats, NoWorkerLeft, TileSize, WorkerError, Interrupted.
%
%   Examples:
%       X = randn(500, 3000);
%       R = pairstatsTiled(X, 498, 'Tile', 500, 'Progress', true);  % this process
%       isequal(R, pairstats(X, 498))   % true, to the bit
%       S = pairstatsTiled(X, 498, 'Alpha', 0.01, 'Adjust', 'BH', 'Workers', 4);
%       [S.i, S.j, S.q]                 % the pairs with q <= 0.01
%   On one machine the first form (or one pairstats call) is the faster
%   way to whole outputs; 'Workers' pays with 'Alpha', or for a job larger
%   than one process's memory, and 'Cluster' with servers on other machines.
%
%   The parallel package's own help (after pkg load parallel): fload, select,
%   pserver, pconnect.
%
%   See also pairstats, pairstat.

started = tic();
[X, Y, df, opt] = parse_inputs(X, varargin);
if ~isnan(opt.alpha) && nargout > 2
    fail('NumOutputs', 'With ''Alpha'' pairstatsTiled gives two outputs, the pairs and the record.');
end
nout = max(1, min(nargout, 4));
% An output skipped with ~ ([R, Z, T, ~, record]) is not asked of pairstats.
if exist('isargout')
    while nout > 1 && ~isargout(nout)
        nout = nout - 1;
    end
end
% N, the sixth output, is pairstats's fifth.
if isnan(opt.alpha) && nargout >= 6 && (~exist('isargout') || isargout(6))
    nout = 5;
end
job = new_job(X, Y, df, opt, nout);
if opt.workers > 0 || opt.has_cluster
    need_parallel_package(opt);
end
record = struct('tiles', 0, 'tile', 0, 'workers', {{}}, 'lost', {{}}, 'seconds', 0, ...
                'compute_seconds', NaN, 'send_seconds', 0, 'pairs', job.pairs, 'p_values', 0);
% Each way of running makes the outputs once (new_results) and puts each
% tile into them as it comes (place), so no second copy of them exists.
if opt.has_cluster
    [acc, record] = run_cluster(job, opt, record);
elseif opt.workers > 0
    [acc, record] = run_workers(job, opt, record, started);
else
    tile = default_tile(opt, job, 1, false);
    tiles = split(job.q, tile);
    record.tiles = size(tiles, 1);
    record.tile = tile;
    [acc, record] = run_here(job, tiles, opt, record, started);
end
if isnan(opt.alpha)
    outs = acc.outs;
    outs(end + 1:5) = {[]};
    [R, Z, T, P, N] = deal(outs{:});
    if job.nout >= 4
        record.p_values = numel(P);
    end
    record.seconds = toc(started);
else
    R = significant_pairs(acc.parts, job, opt);
    record.p_values = acc.p_values;
    record.seconds = toc(started);
    Z = record;
end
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
             'progress', false, 'allow_insecure', false, 'alpha', NaN, 'adjust', 'none', ...
             'rows', 'all', 'tail', 'both', 'type', 'pearson');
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
        case 'alpha'
            if ~isa(value, 'double') || ~isreal(value) || ~isscalar(value) || ~(value >= 0 && value <= 1)
                fail('OptionValue', 'The value of ''Alpha'' must be a real double from 0 to 1.');
            end
            opt.alpha = value;
        case 'adjust'
            if ~ischar(value) || ~any(strcmpi(value, {'none', 'BH'}))
                fail('OptionValue', 'The value of ''Adjust'' must be ''none'' or ''BH''.');
            end
            opt.adjust = upper(value);
        case 'rows'
            opt.rows = one_of(value, 'Rows', {'all', 'complete', 'pairwise'});
        case 'tail'
            opt.tail = one_of(value, 'Tail', {'both', 'right', 'left'});
        case 'type'
            opt.type = one_of(value, 'Type', {'pearson', 'spearman', 'kendall'});
        otherwise
            fail('OptionName', ['Unknown option ''%s''; the options are Tile, Workers, Cluster, Threads, ' ...
                 'Progress, AllowInsecure, Alpha, Adjust, Rows, Tail and Type.'], name);
    end
end
% The options every tile's pairstats call gets.
opt.forward = {'Rows', opt.rows, 'Tail', opt.tail, 'Type', opt.type};
% 'complete' on the whole call: a row with a NaN anywhere in X or Y is made
% a row of NaN in both, so that every tile drops it whichever columns it
% holds (an 'Alpha' tile of X alone holds only those up to its last).
if strcmp(opt.rows, 'complete')
    gap = any(isnan(X), 2);
    if has_y
        gap = gap | any(isnan(Y), 2);
    end
    if any(gap)
        X(gap, :) = NaN;
        if has_y
            Y(gap, :) = NaN;
        end
    end
end
if opt.workers > 0 && opt.has_cluster
    fail('WorkersAndCluster', 'Give ''Workers'' or ''Cluster'', not both.');
end
if strcmp(opt.adjust, 'BH') && isnan(opt.alpha)
    fail('OptionValue', '''Adjust'', ''BH'' needs ''Alpha'', the level of the q-values kept.');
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
if exist('OCTAVE_VERSION', 'builtin') && ~exist('fload', 'file')
    try
        pkg('load', 'parallel');
    catch
    end
end
needed = 'fload';
option = 'Workers';
if opt.has_cluster
    needed = 'pconnect';
    option = 'Cluster';
end
if ~exist(needed, 'file') || (~opt.has_cluster && ~exist('fork'))
    fail('NoParallelPackage', ['''%s'' needs Octave''s parallel package (%s), which is not installed ' ...
         '(Debian: octave-parallel; or pkg install -forge parallel).'], option, needed);
end
end

% --- the job and its tiles -----------------------------------------------------

function job = new_job(X, Y, df, opt, nout)
% What every placement needs to run a tile: the data, the outputs asked
% for, the options of each pairstats call (stats) and its threads (extra),
% and for 'Alpha' the bound on r below which no pair can be significant
% (side 'both': |r| >= r0; 'right': r >= r0; 'left': r <= -r0; 'none':
% every pair gets its p-value) and whether the pairs carry their rows (n).
job = struct('X', X, 'Y', Y, 'df', df, 'p', size(X, 2), 'q', size(Y, 2), 'nout', nout, ...
             'alpha', opt.alpha, 'r0', 0, 'side', 'none', 'with_n', strcmp(opt.rows, 'pairwise'), ...
             'stats', {opt.forward}, 'extra', {threads_args(opt.threads)}, 'pairs', 0);
if isempty(Y)
    job.q = job.p;
    job.pairs = job.p * (job.p - 1) / 2;
else
    job.pairs = job.p * job.q;
end
if ~isnan(opt.alpha)
    job.nout = 0;
    [job.r0, job.side] = r_bound(X, Y, df, opt);
end
end

function [r0, side] = r_bound(X, Y, df, opt)
% The bound on r that spares p-values, where one holds: P must be a t tail
% of T, which is formed from r and df (Pearson, Spearman; not Kendall,
% whose P comes from its counts), and df one value for every pair: as
% given, or by default the rows less 2 where every pair uses the same rows
% ('all'; 'complete', whose rows of NaN were made in parse_inputs;
% 'pairwise' on data without NaN). Else side 'none'.
r0 = 0;
side = 'none';
if strcmp(opt.type, 'kendall')
    return;
end
if ~isempty(df)
    common = df(1);
elseif strcmp(opt.rows, 'complete')
    common = nnz(~any(isnan(X), 2)) - 2;
elseif strcmp(opt.rows, 'all') || ~(any(isnan(X(:))) || any(isnan(Y(:))))
    common = size(X, 1) - 2;
else
    return;
end
% p <= a is tprob(|t|, df) <= a/2 for 'both', tprob(+-t, df) <= a for one tail.
level = opt.alpha;
if strcmp(opt.tail, 'both')
    level = opt.alpha / 2;
end
r0 = r_threshold(level, common);
if r0 > 0
    side = opt.tail;
end
end

function r0 = r_threshold(level, df)
% An r > 0 below which every pair's one-sided tail tprob(t, df) exceeds
% level, so that only the pairs at or above it need a p-value: t grows
% with r, and the bound is taken where the tail is 4 level, less 1e-9 in
% r, so that the rounding of t and of tprob cannot move a pair with tail
% <= level below it. 0 (no bound: every pair gets its p-value) where no
% finite t > 0 gives 4 level.
r0 = 0;
target = 4 * level;
if ~(df > 0) || ~(target < 0.5)
    return;
end
target = max(target, realmin);
p_of = @(t) tprob(t, df);
hi = 1;
while p_of(hi) > target
    hi = 4 * hi;
    if hi > 1e300
        return;
    end
end
lo = 0;
if hi > 1
    lo = hi / 4;
end
for k = 1:64
    mid = lo + (hi - lo) / 2;
    if p_of(mid) > target
        lo = mid;
    else
        hi = mid;
    end
end
if lo > 0
    % r of t: t = r sqrt(df / (1 - r^2)), so r = 1 / sqrt(1 + df / t^2)
    r0 = max(0, 1 / sqrt(1 + (df / lo) / lo) - 1e-9);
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

function order = tile_order(job, ntiles)
order = 1:ntiles;
if triangular(job)
    order = ntiles:-1:1;
end
end

function tiles = split(q, tile)
starts = (1:tile:q)';
tiles = [starts, min(starts + tile - 1, q)];
end

function got = compute_tile(job, range)
% One tile, in this process or in a worker process: the outputs of its
% columns, or with 'Alpha' the significant pairs among them.
if ~isnan(job.alpha)
    got = tile_pairs(job, range);
    return;
end
cols = range(1):range(2);
got = cell(1, job.nout);
options = [job.stats, job.extra];
if isempty(job.Y) && range(1) == 1 && range(2) == job.q
    [got{:}] = pairstats(job.X, job.df, options{:});
elseif isempty(job.Y)
    [got{:}] = pairstats(job.X, job.X(:, cols), job.df, options{:});
else
    [got{:}] = pairstats(job.X, job.Y(:, cols), job.df, options{:});
end
end

function got = tile_pairs(job, range)
% R of the tile first; a p-value only for the pairs that reach the bound
% on r, each column's from pairstats on those columns alone, so that r and
% p have the bits of the whole call. Without a bound, the tile's p-values
% all at once. With X alone a tile needs only the columns up to its last
% (i < j).
cols = range(1):range(2);
if isempty(job.Y)
    A = job.X(:, 1:range(2));
    B = job.X(:, cols);
else
    A = job.X;
    B = job.Y(:, cols);
end
options = [job.stats, job.extra];
if strcmp(job.side, 'none')
    got = every_pair(job, A, B, cols, options);
    return;
end
R = pairstats(A, B, job.df, options{:});
switch job.side
    case 'both'
        candidate = abs(R) >= job.r0;
    case 'right'
        candidate = R >= job.r0;
    otherwise
        candidate = R <= -job.r0;
end
if isempty(job.Y)
    candidate = candidate & ((1:size(A, 2))' < cols);
end
% A column with few candidates gets their p-values from its own call on
% those columns; columns with many, whole, a group of them to a call (no
% copy of A), so that a large alpha costs about a second pass, not one copy
% of A per column.
counts = sum(candidate, 1);
sparse_columns = find(counts > 0 & counts <= size(A, 2) / 8);
dense_columns = find(counts > size(A, 2) / 8);
group = max(1, floor(numel(cols) / 4));
parts = cell(5, numel(sparse_columns) + numel(dense_columns));
computed = 0;
c = 0;
outs = cell(1, 4 + job.with_n);
for jj = sparse_columns
    rows = find(candidate(:, jj));
    computed = computed + numel(rows);
    [outs{:}] = pairstats(A(:, rows), B(:, jj), job.df, job.stats{:});
    c = c + 1;
    parts(:, c) = keep_pairs(job, rows, cols(jj), R(:, jj), outs{4}, outs{end});
end
for first = 1:group:numel(dense_columns)
    block = dense_columns(first:min(first + group - 1, end));
    [outs{:}] = pairstats(A, B(:, block), job.df, options{:});
    for k = 1:numel(block)
        rows = find(candidate(:, block(k)));
        computed = computed + numel(rows);
        c = c + 1;
        parts(:, c) = keep_pairs(job, rows, cols(block(k)), R(:, block(k)), outs{4}(rows, k), outs{end}(rows, k));
    end
end
% the pieces in the column order of the tile, as find gives them
[~, order] = sort([sparse_columns, dense_columns]);
parts = parts(:, order);
got = pair_struct(parts, job.with_n);
got.computed = computed;
end

function got = every_pair(job, A, B, cols, options)
% The tile's pairs with p <= alpha from one call that forms every p-value
% (and N under 'pairwise').
outs = cell(1, 4 + job.with_n);
[outs{:}] = pairstats(A, B, job.df, options{:});
mask = true(size(outs{1}));
if isempty(job.Y)
    mask = (1:size(A, 2))' < cols;
end
keep = mask & outs{4} <= job.alpha;
[i, j] = find(keep);
column = @(v) reshape(v, [], 1);
got = pair_struct({column(i); column(cols(j)); column(outs{1}(keep)); column(outs{4}(keep)); ...
                   column(outs{end}(keep))}, job.with_n);
got.computed = nnz(mask);
end

function piece = keep_pairs(job, rows, j, r, p, n)
% The pairs of column j among rows (r of the whole column, p and n of those
% rows) with p <= alpha.
keep = p <= job.alpha;
piece = {rows(keep); repmat(j, nnz(keep), 1); r(rows(keep)); p(keep); n(keep)};
end

function fields = pair_fields(with_n)
% The columns of the significant pairs: n, the rows of each pair, under
% 'Rows', 'pairwise' only.
fields = {'i', 'j', 'r', 'p', 'n'};
if ~with_n
    fields = fields(1:4);
end
end

function S = pair_struct(parts, with_n)
% Columns i, j, r and p (and n) from a cell of pieces, a column of it a
% piece in the order of pair_fields (a fifth row, n, is used with_n);
% none: 0-by-1 each.
fields = pair_fields(with_n);
S = struct();
for f = 1:numel(fields)
    S.(fields{f}) = zeros(0, 1);
    if ~isempty(parts)
        S.(fields{f}) = vertcat(zeros(0, 1), parts{f, :});
    end
end
end

function acc = new_results(job, ntiles)
acc = struct('outs', {{}}, 'parts', {cell(1, ntiles)}, 'p_values', 0);
if isnan(job.alpha)
    acc.outs = cell(1, job.nout);
    for k = 1:job.nout
        acc.outs{k} = zeros(job.p, job.q);
    end
end
end

function check_tile(job, t, range, got, where)
% A tile's result is checked before it is placed (where names its worker).
% The placing itself is written out where the tiles come back: the
% outputs, passed through a function and changed there, would be copied
% whole for every tile.
if isnan(job.alpha)
    if ~iscell(got) || numel(got) ~= job.nout
        fail('TileSize', 'pairstatsTiled: tile %d%s is not %d results.', t, where, job.nout);
    end
    for k = 1:job.nout
        [ok, text] = tile_fits(got{k}, job.p, range);
        if ~ok
            fail('TileSize', 'pairstatsTiled: tile %d%s is %s.', t, where, text);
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
    fail('TileSize', 'pairstatsTiled: tile %d%s is not a set of pairs of its columns.', t, where);
end
end

function S = significant_pairs(parts, job, opt)
% The tiles' pairs in the column-major order of find, and under 'Adjust',
% 'BH' the q-values of Benjamini and Hochberg over all job.pairs pairs. A
% pair with p > alpha has m p / k > alpha at every rank k <= m, so the
% q-value of a pair with q <= alpha is the same from the kept pairs alone
% as from all the p-values.
fields = pair_fields(job.with_n);
pieces = cellfun(@(s) cellfun(@(f) s.(f), fields', 'UniformOutput', false), parts, 'UniformOutput', false);
S = pair_struct([pieces{:}], job.with_n);
if ~strcmp(opt.adjust, 'BH')
    return;
end
[sorted, order] = sort(S.p);
q = sorted * job.pairs ./ (1:numel(sorted))';
q = min(1, flipud(cummin(flipud(q))));
S.q = zeros(size(S.p));
S.q(order) = q;
keep = S.q <= opt.alpha;
for f = [fields, {'q'}]
    S.(f{1}) = S.(f{1})(keep);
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

% --- in the calling process ----------------------------------------------------

function [acc, record] = run_here(job, tiles, opt, record, started)
acc = new_results(job, size(tiles, 1));
for t = 1:size(tiles, 1)
    got = compute_tile(job, tiles(t, :));
    check_tile(job, t, tiles(t, :), got, '');
    if isnan(job.alpha)
        for k = 1:job.nout
            acc.outs{k}(:, tiles(t, 1):tiles(t, 2)) = got{k};
        end
    else
        acc.parts{t} = got;
        acc.p_values = acc.p_values + got.computed;
    end
    report_progress(opt, t, size(tiles, 1), started);
end
record.workers = {'this process'};
end

% --- processes on this machine -------------------------------------------------

function [acc, record] = run_workers(job, opt, record, started)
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
    fail('NoWorkerLeft', 'pairstatsTiled: no worker process could be started.');
end
record.workers = arrayfun(@(id) sprintf('process %d', id), pid, 'UniformOutput', false);
tile = default_tile(opt, job, numel(pid), true);
tiles = split(job.q, tile);
ntiles = size(tiles, 1);
record.tiles = ntiles;
record.tile = tile;
acc = new_results(job, ntiles);
pending = tile_order(job, ntiles);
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
        fail('NoWorkerLeft', 'pairstatsTiled: no worker process is left (lost: %s); %d of %d tiles done.', ...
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
            fail('Interrupted', 'pairstatsTiled: worker process %d was interrupted.', pid(w));
        end
        if ~iscell(msg) || numel(msg) ~= 3 || ~isequal(msg{1}, t)
            fail('TileSize', 'pairstatsTiled: worker process %d sent something other than the result of tile %d.', pid(w), t);
        end
        if isequal(msg{2}, 'error')
            fail('WorkerError', 'pairstatsTiled: tile %d failed in worker process %d: %s', t, pid(w), msg{3});
        end
        got = msg{3};
        msg = [];
        check_tile(job, t, tiles(t, :), got, sprintf(' from worker process %d', pid(w)));
        if isnan(job.alpha)
            for k = 1:job.nout
                acc.outs{k}(:, tiles(t, 1):tiles(t, 2)) = got{k};
            end
        else
            acc.parts{t} = got;
            acc.p_values = acc.p_values + got.computed;
        end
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

% --- servers of the parallel package -------------------------------------------

function [acc, record] = run_cluster(job, opt, record)
started = tic();
state = cluster_workers(opt.cluster);
record.workers = state.name;
% Ctrl-C can end the call anywhere, with no error to catch: what the
% servers hold then goes with their sessions, each network the call used
% being closed (connect again to go on). Disarmed once the call has
% cleaned up on its own.
live = containers.Map();
live('armed') = true;
live('nets') = state.nets;
closer = onCleanup(@() close_on_interrupt(live));
try
    [acc, record, state] = cluster_tiles(state, job, opt, record, started);
catch err
    live('armed') = false;  % cluster_tiles has cleaned up
    rethrow(err);
end
live('armed') = false;
record.lost = state.lost;
end

function close_on_interrupt(live)
if ~live('armed')
    return;
end
nets = live('nets');
for n = 1:numel(nets)
    try
        sclose(nets{n});
    catch
    end
end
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

function [acc, record, state] = cluster_tiles(state, job, opt, record, started)
% Every error of the job is caught here, with the servers' state as it is,
% for the clean-up.
try
    % Each server: how it was started, and where it finds pairstats.
    here = fileparts(which('pairstats'));
    % With 'Alpha' a server runs the tiles through pairstatsTiled of its own.
    needed = 'pairstats';
    if ~isnan(job.alpha)
        needed = 'pairstatsTiled';
    end
    probe = ['numtbx_tiled_probe__ = struct(''argv'', {argv()}, ''added'', '''', ''found'', false);' ...
             'if isempty(which(''' needed ''')) && exist(''' quoted(here) ''', ''dir'') == 7,' ...
             ' addpath(''' quoted(here) '''); numtbx_tiled_probe__.added = ''' quoted(here) '''; end;' ...
             'if isempty(which(''' needed ''')), try, pkg load numtbx; catch, end, end;' ...
             'numtbx_tiled_probe__.found = ~isempty(which(''' needed '''));' ...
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
        if ~secure && ~opt.allow_insecure && ~is_loopback(state.name{w})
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
            fail('NoPairstats', 'pairstatsTiled: server %s finds no %s on its path.', state.name{w}, needed);
        end
    end
    if ~any(state.alive)
        fail('NoWorkerLeft', 'pairstatsTiled: no server is left (lost: %s).', strjoin(state.lost, ', '));
    end

    tile = default_tile(opt, job, sum(state.alive), true);
    tiles = split(job.q, tile);
    ntiles = size(tiles, 1);
    record.tiles = ntiles;
    record.tile = tile;
    acc = new_results(job, ntiles);
    state.pending = tile_order(job, ntiles);
    done = 0;
    record.compute_seconds = 0;
    depth = 2;  % tiles queued on a server: the next one starts while a result travels
    commands = tile_commands(job, opt, tiles);

    % The data, once to each server; a server starts on its tiles as soon
    % as it has the data, while the others still get theirs.
    sent = tic();
    for w = find(state.alive)
        if state.alive(w)
            [~, state] = ask(state, w, 'numtbx_tiled_data__ = precv(sockets(1)); psend(true, sockets(1));', 600, {job.X, job.Y, job.df});
            state = dispatch(state, w, commands, depth);
        end
    end
    record.send_seconds = toc(sent);

    while done < ntiles
        for w = find(state.alive)
            state = dispatch(state, w, commands, depth);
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
            where = sprintf(' from server %s', state.name{w});
            if isnan(job.alpha)
                result = reply(3:end);
            else
                result = server_pairs(reply, job, tiles(t, :));
            end
            seconds = reply{2};
            reply = [];
            check_tile(job, t, tiles(t, :), result, where);
            if isnan(job.alpha)
                for k = 1:job.nout
                    acc.outs{k}(:, tiles(t, 1):tiles(t, 2)) = result{k};
                end
            else
                acc.parts{t} = result;
                acc.p_values = acc.p_values + result.computed;
            end
            record.compute_seconds = record.compute_seconds + seconds;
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

function commands = tile_commands(job, opt, tiles)
% The command that runs tile t on a server and sends back its result.
extra = '';
if opt.threads > 0
    extra = sprintf(', ''Threads'', %d', opt.threads);
end
extra = [extra, sprintf(', ''%s'', ''%s''', opt.forward{:})];
outnames = {'numtbx_tiled_r__', 'numtbx_tiled_z__', 'numtbx_tiled_t__', 'numtbx_tiled_p__', 'numtbx_tiled_n__'};
if isnan(job.alpha)
    outlist = strjoin(outnames(1:job.nout), ', ');
    results = outlist;
else
    % the significant pairs of the tile, as a pairstatsTiled call on the
    % server finds them, and how many p-values it formed
    outlist = 'numtbx_tiled_r__, numtbx_tiled_z__';
    results = 'numtbx_tiled_r__, numtbx_tiled_z__.p_values';
    extra = sprintf('%s, ''Alpha'', %.17g', extra, job.alpha);
end
if isempty(job.Y)
    columns_of = 'numtbx_tiled_data__{1}';
else
    columns_of = 'numtbx_tiled_data__{2}';
end
commands = cell(1, size(tiles, 1));
for t = 1:size(tiles, 1)
    if isnan(job.alpha)
        call = sprintf('pairstats(numtbx_tiled_data__{1}, %s(:, %d:%d), numtbx_tiled_data__{3}%s)', ...
                       columns_of, tiles(t, 1), tiles(t, 2), extra);
    elseif isempty(job.Y)
        call = sprintf('pairstatsTiled(%s(:, 1:%d), %s(:, %d:%d), numtbx_tiled_data__{3}%s)', ...
                       columns_of, tiles(t, 2), columns_of, tiles(t, 1), tiles(t, 2), extra);
    else
        call = sprintf('pairstatsTiled(numtbx_tiled_data__{1}, %s(:, %d:%d), numtbx_tiled_data__{3}%s)', ...
                       columns_of, tiles(t, 1), tiles(t, 2), extra);
    end
    commands{t} = sprintf(['try, numtbx_tiled_tic__ = tic(); [%s] = %s;' ...
                           'numtbx_tiled_out__ = {%d, toc(numtbx_tiled_tic__), %s};' ...
                           'catch numtbx_tiled_err__, numtbx_tiled_out__ = {%d, 0, numtbx_tiled_err__.message}; end;' ...
                           'psend(numtbx_tiled_out__, sockets(1)); clear numtbx_tiled_out__ numtbx_tiled_err__ numtbx_tiled_tic__ %s;'], ...
                          outlist, call, t, results, t, strjoin(outnames, ' '));
end
end

function state = dispatch(state, w, commands, depth)
% Server w's queue filled up to depth tiles from the pending ones.
while state.alive(w) && numel(state.inflight{w}) < depth && ~isempty(state.pending)
    t = state.pending(1);
    state.pending(1) = [];
    state.inflight{w}(end + 1) = t;
    try
        reval(commands{t}, state.conn{w});
    catch err
        state = lose(state, w, err.message);
    end
end
end

function got = server_pairs(reply, job, range)
% A server's pairs of a tile (its own pairstatsTiled call, on the tile's
% columns alone) in the numbering of the job; with X alone, i < j.
fields = pair_fields(job.with_n);
got = struct('computed', 0);
if numel(reply) ~= 4 || ~isstruct(reply{3}) || ~isscalar(reply{3}) || ~all(isfield(reply{3}, fields)) ...
        || ~isnumeric(reply{4}) || ~isscalar(reply{4})
    return;
end
S = reply{3};
got.computed = double(reply{4});
for f = fields
    got.(f{1}) = S.(f{1});
end
if isnumeric(got.j)
    got.j = got.j + (range(1) - 1);
end
if isempty(job.Y) && isequal(size(got.i), size(got.j))
    keep = got.i < got.j;
    for f = fields
        got.(f{1}) = got.(f{1})(keep);
    end
end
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

function tf = is_loopback(name)
% A server named by a loopback address is reached through a forward on this
% machine (ssh -L), whose link SSH authenticates and encrypts.
tf = ischar(name) && (strcmpi(name, 'localhost') || strcmp(name, '::1') || ...
     ~isempty(regexp(name, '^127\.\d{1,3}\.\d{1,3}\.\d{1,3}$', 'once')));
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
