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
[X, Y, df, opt] = tiled_arguments(X, varargin);
if ~isnan(opt.alpha) && nargout > 2
    tiled_fail('NumOutputs', 'With ''Alpha'' pairstatsTiled gives two outputs, the pairs and the record.');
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
job = tiled_job(X, Y, df, opt, nout);
if opt.workers > 0 || opt.has_cluster
    need_parallel_package(opt);
end
record = struct('tiles', 0, 'tile', 0, 'workers', {{}}, 'lost', {{}}, 'seconds', 0, ...
                'compute_seconds', NaN, 'send_seconds', 0, 'pairs', job.pairs, 'p_values', 0);
% Each way of running (private/tiles_*.m) plans its tiles, makes the
% results once (tile_results) and puts each tile into them as it comes
% (place_tile), so no second copy of them exists.
if opt.has_cluster
    [acc, record] = tiles_cluster(job, opt, record);
elseif opt.workers > 0
    [acc, record] = tiles_workers(job, opt, record, started);
else
    [acc, record] = tiles_here(job, opt, record, started);
end
if isnan(opt.alpha)
    outs = acc('outs');
    outs(end + 1:5) = {[]};
    [R, Z, T, P, N] = deal(outs{:});
    if job.nout >= 4
        record.p_values = numel(P);
    end
    record.seconds = toc(started);
else
    R = significant_pairs(acc('parts'), job, opt);
    record.p_values = acc('p_values');
    record.seconds = toc(started);
    Z = record;
end
end
