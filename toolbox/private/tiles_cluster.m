function [acc, record] = tiles_cluster(job, opt, record)
% The tiles on servers of the parallel package ('Cluster'): X, Y and df go
% to each server once, then each tile as a request (tile_requests) that a
% fixed command of server_command runs there, up to two queued on a server;
% the results are placed as they come, and a lost server's tiles go to the
% others.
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
    tiled_fail('NotConnections', '''Cluster'' takes a connections object of pconnect or a cell array of them; it got none.');
end
state = struct('nets', {nets}, 'net', [], 'conn', {{}}, 'name', {{}});
for n = 1:numel(nets)
    try
        info = network_get_info(nets{n});
    catch err
        tiled_fail('NotConnections', ['''Cluster'' takes a connections object of pconnect or a cell ' ...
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
    tiled_fail('NoWorkerLeft', 'pairstatsTiled: the connections hold no open server.');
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
    % Each server: how it was started, and where it finds pairstats (with
    % 'Alpha' a server runs the tiles through pairstatsTiled of its own).
    setup = struct('needed', 'pairstats', 'here', fileparts(which('pairstats')));
    if ~isnan(job.alpha)
        setup.needed = 'pairstatsTiled';
    end
    needed = setup.needed;
    for w = 1:numel(state.conn)
        if ~state.alive(w)
            continue;
        end
        [reply, state] = ask(state, w, server_command('setup'), 60, setup);
        if ~state.alive(w)
            continue;
        end
        if isstruct(reply) && isfield(reply, 'added')
            state.added{w} = reply.added;
        end
        state.ready(w) = true;
        if ~isstruct(reply) || ~all(isfield(reply, {'argv', 'found'}))
            tiled_fail('WorkerError', 'pairstatsTiled: server %s gave no answer to the set-up.', state.name{w});
        end
        [secure, known] = uses_tls(reply.argv);
        if ~secure && ~opt.allow_insecure && ~is_loopback(state.name{w})
            if known
                why = 'it was started with use_tls = false: no TLS, no authentication';
            else
                why = 'its start-up does not show that it uses TLS with SRP authentication';
            end
            tiled_fail('InsecureServer', ['pairstatsTiled: server %s is refused: %s. Start it with TLS and SRP ' ...
                       '(the default of pserver and pconnect), or pass ''AllowInsecure'', true on a network ' ...
                       'that no one else can reach.'], state.name{w}, why);
        end
        if ~reply.found
            tiled_fail('NoPairstats', 'pairstatsTiled: server %s finds no %s on its path.', state.name{w}, needed);
        end
    end
    if ~any(state.alive)
        tiled_fail('NoWorkerLeft', 'pairstatsTiled: no server is left (lost: %s).', strjoin(state.lost, ', '));
    end

    [tiles, tile, state.pending] = tile_plan(job, opt, sum(state.alive), true);
    ntiles = size(tiles, 1);
    record.tiles = ntiles;
    record.tile = tile;
    acc = tile_results(job, ntiles);
    done = 0;
    record.compute_seconds = 0;
    depth = 2;  % tiles queued on a server: the next one starts while a result travels
    requests = tile_requests(job, opt, tiles);

    % The data, once to each server; a server starts on its tiles as soon
    % as it has the data, while the others still get theirs.
    sent = tic();
    for w = find(state.alive)
        if state.alive(w)
            [~, state] = ask(state, w, server_command('data'), 600, {job.X, job.Y, job.df});
            state = dispatch(state, w, requests, depth);
        end
    end
    record.send_seconds = toc(sent);

    while done < ntiles
        for w = find(state.alive)
            state = dispatch(state, w, requests, depth);
        end
        if ~any(state.alive)
            tiled_fail('NoWorkerLeft', 'pairstatsTiled: no server is left (lost: %s); %d of %d tiles done.', ...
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
                tiled_fail('TileSize', 'pairstatsTiled: server %s sent something other than the result of tile %d.', state.name{w}, t);
            end
            if ischar(reply{3})
                tiled_fail('WorkerError', 'pairstatsTiled: tile %d failed on server %s: %s', t, state.name{w}, reply{3});
            end
            where = sprintf(' from server %s', state.name{w});
            if isnan(job.alpha)
                result = reply(3:end);
            else
                result = server_pairs(reply, job, tiles(t, :));
            end
            seconds = reply{2};
            reply = [];
            place_tile(acc, job, t, tiles(t, :), result, where);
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

function requests = tile_requests(job, opt, tiles)
% What a server gets for tile t, as values: the function it runs
% (pairstats, or with 'Alpha' pairstatsTiled, whose pairs come back with its
% record), its outputs, the columns of the data it holds (first and last of
% the data's element a, then of b: 1 X, 2 Y) and the options that follow df.
options = [threads_args(opt.threads), opt.forward];
name = 'pairstats';
nout = job.nout;
if ~isnan(job.alpha)
    name = 'pairstatsTiled';
    nout = 2;
    options = [options, {'Alpha', job.alpha}];
end
b = 2;
if isempty(job.Y)
    b = 1;
end
requests = cell(1, size(tiles, 1));
for t = 1:size(tiles, 1)
    a_cols = [1, job.p];
    if ~isnan(job.alpha) && isempty(job.Y)
        a_cols = [1, tiles(t, 2)];  % the pairs i < j of the tile's columns
    end
    requests{t} = struct('t', t, 'name', name, 'nout', nout, 'a', 1, 'a_cols', a_cols, ...
                         'b', b, 'b_cols', tiles(t, :), 'options', {options});
end
end

function command = server_command(what)
% The commands a server evaluates: fixed texts, in which no value of the
% call appears. Each takes what it needs with precv: 'setup' the function
% the call needs and the caller's toolbox folder (added to the path where
% the server has that folder and finds the function nowhere else), 'data'
% X, Y and df (held until 'cleanup'), 'tile' a request of tile_requests,
% run on the data held and answered with {t, seconds, outputs...} or
% {t, 0, the error's text}, 'cleanup' the folder 'setup' added, or ''.
switch what
    case 'setup'
        command = ['numtbx_tiled_ask__ = precv(sockets(1));' ...
                   'numtbx_tiled_probe__ = struct(''argv'', {argv()}, ''added'', '''', ''found'', false);' ...
                   'if isempty(which(numtbx_tiled_ask__.needed)) && exist(numtbx_tiled_ask__.here, ''dir'') == 7,' ...
                   ' addpath(numtbx_tiled_ask__.here); numtbx_tiled_probe__.added = numtbx_tiled_ask__.here; end;' ...
                   'if isempty(which(numtbx_tiled_ask__.needed)), try, pkg load numtbx; catch, end, end;' ...
                   'numtbx_tiled_probe__.found = ~isempty(which(numtbx_tiled_ask__.needed));' ...
                   'psend(numtbx_tiled_probe__, sockets(1)); clear numtbx_tiled_probe__ numtbx_tiled_ask__;'];
    case 'data'
        command = 'numtbx_tiled_data__ = precv(sockets(1)); psend(true, sockets(1));';
    case 'tile'
        command = ['numtbx_tiled_req__ = precv(sockets(1));' ...
                   'try, numtbx_tiled_tic__ = tic(); numtbx_tiled_out__ = cell(1, numtbx_tiled_req__.nout);' ...
                   '[numtbx_tiled_out__{:}] = feval(numtbx_tiled_req__.name,' ...
                   ' numtbx_tiled_data__{numtbx_tiled_req__.a}(:, numtbx_tiled_req__.a_cols(1):numtbx_tiled_req__.a_cols(2)),' ...
                   ' numtbx_tiled_data__{numtbx_tiled_req__.b}(:, numtbx_tiled_req__.b_cols(1):numtbx_tiled_req__.b_cols(2)),' ...
                   ' numtbx_tiled_data__{3}, numtbx_tiled_req__.options{:});' ...
                   'numtbx_tiled_out__ = [{numtbx_tiled_req__.t, toc(numtbx_tiled_tic__)}, numtbx_tiled_out__];' ...
                   'catch numtbx_tiled_err__, numtbx_tiled_out__ = {numtbx_tiled_req__.t, 0, numtbx_tiled_err__.message}; end;' ...
                   'psend(numtbx_tiled_out__, sockets(1));' ...
                   'clear numtbx_tiled_req__ numtbx_tiled_out__ numtbx_tiled_err__ numtbx_tiled_tic__;'];
    case 'cleanup'
        command = ['numtbx_tiled_path__ = precv(sockets(1)); clear numtbx_tiled_data__;' ...
                   'if ~isempty(numtbx_tiled_path__), rmpath(numtbx_tiled_path__); end;' ...
                   'clear numtbx_tiled_path__; psend(true, sockets(1));'];
end
end

function state = dispatch(state, w, requests, depth)
% Server w's queue filled up to depth tiles from the pending ones.
while state.alive(w) && numel(state.inflight{w}) < depth && ~isempty(state.pending)
    t = state.pending(1);
    state.pending(1) = [];
    state.inflight{w}(end + 1) = t;
    try
        reval(server_command('tile'), state.conn{w});
        psend(requests{t}, state.conn{w});
    catch err
        state = lose(state, w, err.message);
    end
end
end

function got = server_pairs(reply, job, range)
% A server's pairs of a tile (its own pairstatsTiled call, on the tile's
% columns alone, and that call's record) in the numbering of the job; with
% X alone, i < j.
fields = pair_fields(job.with_n);
got = struct('computed', 0);
if numel(reply) ~= 4 || ~isstruct(reply{3}) || ~isscalar(reply{3}) || ~all(isfield(reply{3}, fields)) ...
        || ~isstruct(reply{4}) || ~isscalar(reply{4}) || ~isfield(reply{4}, 'p_values') ...
        || ~isnumeric(reply{4}.p_values) || ~isscalar(reply{4}.p_values)
    return;
end
S = reply{3};
got.computed = double(reply{4}.p_values);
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
        [~, state] = ask(state, v, server_command('cleanup'), 30, state.added{v});
    end
end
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
