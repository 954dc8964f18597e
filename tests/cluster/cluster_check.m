function status = cluster_check()
% The client side of make check-cluster (cluster_check.sh starts the servers
% and kills one when asked). Returns 0 when every check passed.
%
% Expected values are the bits of one pairstats call in this process.
pkg load parallel
prefix = getenv('NUMTBX_CLUSTER_PREFIX');
work = getenv('NUMTBX_CLUSTER_WORK');
% n1, n2, n3 through their SSH forwards; n4 directly, by its name
host = @(n) sprintf('127.0.1.%d', n);
direct = @(n) sprintf('%s-n%d', prefix, n);
if strcmp(getenv('NUMTBX_CLUSTER_TLS'), '1')
    opts = struct('use_tls', true, ...
                  'password_file', fullfile(work, 'srp', 'parallel-srp-data', 'client', 'user_passwd'));
else
    opts = struct('use_tls', false);
end
toolbox = fileparts(which('pairstats'));
failed = 0;
passed = 0;

% K = 3000 series of n = 500, with NaN, an infinity and constant columns.
randn('state', 22);
X = randn(500, 3000);
X(:, 7) = 3;
X(17, 100) = NaN;
X(3, 2000) = Inf;
X(:, 2999) = X(:, 11) * 2 + 1;
df = 498;
[R0, Z0, T0, P0] = pairstats(X, df);

% 1. The three servers through their forwards, each a network of its own
% (a forward reaches one server: the package's server-to-server links
% would not pass it); several tilings, and the form with Y.
cs = {pconnect({host(1)}, opts), pconnect({host(2)}, opts), pconnect({host(3)}, opts)};
for tile = [3000, 1000, 250, 77]
    [R, Z, T, P, rec] = pairstatsTiled(X, df, 'Cluster', cs, 'Tile', tile);
    check(same_bits({R, Z, T, P}, {R0, Z0, T0, P0}) && isempty(rec.lost), ...
          sprintf('three servers through SSH, Tile %d (%d tiles): bits of one pairstats call', tile, rec.tiles));
end
printf('data moving: %.2f s to send X to 3 servers; computing: %.2f s of pairstats on the servers, %.2f s in all\n', ...
       rec.send_seconds, rec.compute_seconds, rec.seconds);
R = pairstatsTiled(X, df, 'Cluster', cs);
check(same_bits({R}, {R0}), 'three servers, the default tile, R alone');
Xa = X(:, 1:700);
Xb = X(:, 701:end);
[Rab, Zab, Tab, Pab] = pairstats(Xa, Xb, df);
[R, Z, T] = pairstatsTiled(Xa, Xb, df, 'Cluster', cs, 'Tile', 300);
check(same_bits({R, Z, T}, {Rab, Zab, Tab}), 'three servers, the form with Y, Tile 300');
% Significant pairs on the servers: the pairs of the full P.
for alpha = [1e-12, 1e-3]
    [S, rec] = pairstatsTiled(X, df, 'Alpha', alpha, 'Cluster', cs, 'Tile', 400);
    check(same_pairs(S, R0, P0, triu(P0 <= alpha, 1)) && rec.p_values < rec.pairs, ...
          sprintf('three servers, Alpha %g: the pairs of the full P (%d p-values of %d)', alpha, rec.p_values, rec.pairs));
end
S = pairstatsTiled(X, df, 'Alpha', 0.01, 'Adjust', 'BH', 'Cluster', cs);
check(same_q(S, R0, P0, true(size(P0)), 0.01, true), 'three servers, BH at 0.01');
S = pairstatsTiled(Xa, Xb, df, 'Alpha', 0.01, 'Adjust', 'BH', 'Cluster', cs, 'Tile', 333);
check(same_q(S, Rab, Pab, true(size(Pab)), 0.01, false), 'three servers, the form with Y, BH at 0.01');
% pairstats' options on the servers: the whole outputs with N, and the
% pairs with n under 'pairwise' (each server's own pairstatsTiled takes
% the options with 'Alpha').
rand('state', 22);
Xo = X(:, 1:400);
Xn = Xo;
Xn(rand(size(Xn)) < 0.03) = NaN;
sets = {
    'Rows pairwise, df per pair',  Xn,  [],  {'Rows', 'pairwise'}
    'Type Spearman, Tail right',   Xo,  df,  {'Type', 'Spearman', 'Tail', 'right'}
    'Type Kendall, Tail left',     Xo,  [],  {'Type', 'Kendall', 'Tail', 'left'}
    };
for s = 1:size(sets, 1)
    [what, D, d, options] = sets{s, :};
    [R1, Z1, T1, P1, N1] = pairstats(D, d, options{:});
    [R, Z, T, P, ~, N] = pairstatsTiled(D, d, options{:}, 'Cluster', cs, 'Tile', 90);
    check(same_bits({R, Z, T, P, N}, {R1, Z1, T1, P1, N1}), sprintf('three servers, %s: the whole outputs', what));
    S = pairstatsTiled(D, d, options{:}, 'Alpha', 0.01, 'Cluster', cs, 'Tile', 90);
    if any(strcmpi(options, 'pairwise'))
        ok = same_pairs(S, R1, P1, triu(P1 <= 0.01, 1), N1);
    else
        ok = same_pairs(S, R1, P1, triu(P1 <= 0.01, 1));
    end
    check(ok, sprintf('three servers, %s, Alpha 0.01: the pairs of find', what));
end
for k = 1:3
    check_servers_clean(cs{k}, 2);
end
% What a server runs is fixed text; the call's values go to it as values:
% the toolbox in a folder whose name holds a quote, a semicolon and a
% parenthesis works alike, and that folder leaves the servers' path again.
odd = fullfile(work, 'numtbx''s; toolbox (copy)');
copyfile(toolbox, odd);
system(sprintf('chmod -R a+rX "%s"', odd));
addpath(odd);
[R, Z, T, P] = pairstatsTiled(X, df, 'Cluster', cs, 'Tile', 1000);
check(strcmp(fileparts(which('pairstats')), odd) && same_bits({R, Z, T, P}, {R0, Z0, T0, P0}), ...
      ['three servers, the toolbox in the folder ' odd]);
S = pairstatsTiled(X, df, 'Alpha', 1e-3, 'Cluster', cs, 'Tile', 1000);
check(same_pairs(S, R0, P0, triu(P0 <= 1e-3, 1)), 'three servers, that folder, Alpha 1e-3');
for k = 1:3
    check_servers_clean(cs{k}, 2, odd);
end
rmpath(odd);
for k = 1:3
    sclose(cs{k});
end
% The pserver's ports are closed to all but its node: a direct connection fails.
try
    c = pconnect({direct(1)}, opts);
    sclose(c);
    check(false, 'a direct connection to a tunnelled server fails (it connected)');
catch err
    check(true, ['a direct connection to a tunnelled server fails: ' err.message]);
end

% 2. Each server a network of its own; the second is killed when the job
% has its first tile back, and its tiles go to the other two.
cs = {pconnect({host(1)}, opts), pconnect({host(2)}, opts), pconnect({host(3)}, opts)};
printf('kill n2 at the first tile\n');
fflush(stdout);
[R, Z, T, ~, rec] = pairstatsTiled(X, df, 'Cluster', cs, 'Tile', 60, 'Threads', 1, 'Progress', true);
check(isequal(rec.lost, {host(2)}), sprintf('the killed server is the one lost (lost: %s)', strjoin(rec.lost, ', ')));
check(same_bits({R, Z, T}, {R0, Z0, T0}), 'one server killed mid-job: the result is complete, with the bits of one pairstats call');
R = pairstatsTiled(X, df, 'Cluster', cs([1 3]), 'Tile', 500);
check(same_bits({R}, {R0}), 'the two servers left, again');
check_servers_clean(cs{1}, 2);
check_servers_clean(cs{3}, 2);
sclose(cs{1});
sclose(cs{3});

% 3. A server without TLS is refused before it gets any data.
c4 = pconnect({direct(4)}, struct('use_tls', false));
try
    pairstatsTiled(X, df, 'Cluster', c4);
    check(false, 'a server without TLS is refused (it was not)');
catch err
    check(strcmp(err.identifier, 'numtbx:pairstatsTiled:InsecureServer') && ~isempty(strfind(err.message, direct(4))), ...
          ['a server without TLS is refused: ' err.message]);
end
check_servers_clean(c4, 2);

% 4. The last server lost: a clear error, not a hang.
printf('kill n4 at the first tile\n');
fflush(stdout);
try
    pairstatsTiled(X, df, 'Cluster', c4, 'Tile', 60, 'Threads', 1, 'Progress', true, 'AllowInsecure', true);
    check(false, 'the call fails when no server is left (it did not)');
catch err
    check(strcmp(err.identifier, 'numtbx:pairstatsTiled:NoWorkerLeft'), ['no server left: ' err.message]);
end

% 5. A server whose pairstats gives tiles of the wrong size: the call ends
% with TileSize, and nothing of it runs on after it on either server.
broken = fullfile(work, 'broken');
mkdir(broken);
fid = fopen(fullfile(broken, 'pairstats.m'), 'w');
fprintf(fid, 'function [R, Z, T] = pairstats(X, Y, df, varargin)\n');
fprintf(fid, 'pause(0.5); R = zeros(size(X, 2) + 1, size(Y, 2)); Z = R; T = R;\n');
fprintf(fid, 'end\n');
fclose(fid);
system(['chmod -R a+rX ' broken]);
cs = {pconnect({host(1)}, opts), pconnect({host(3)}, opts)};
reval(['addpath(''' broken ''');'], cs{2}(2));
try
    pairstatsTiled(X, df, 'Cluster', cs, 'Tile', 100);
    check(false, 'a tile of the wrong size ends the call (it did not)');
catch err
    check(strcmp(err.identifier, 'numtbx:pairstatsTiled:TileSize') && ~isempty(strfind(err.message, host(3))), ...
          ['a tile of the wrong size: ' err.message]);
end
for k = 1:2
    try
        info = network_get_info(cs{k});
        open = info(2).open;
    catch
        open = false;  % "network is closed"
    end
    if open
        check_servers_clean(cs{k}, 2);
        sclose(cs{k});
    else
        % closed by pairstatsTiled, with a tile still running there: its
        % session on the server ends
        node = sprintf('%sn%d', prefix, 2 * k - 1);
        count = 0;
        for i = 1:100
            % the pserver and its sessions, not sshd
            [~, out] = system(['ip netns pids ' node ' | xargs -r ps -o comm= -p | grep -vc sshd']);
            count = str2double(out);
            if count <= 1
                break;
            end
            pause(0.1);
        end
        check(count == 1, sprintf('a network closed on the error: %s is back to its one process (%d)', host(2 * k - 1), count));
    end
end

printf('cluster checks: %d passed, %d failed\n', passed, failed);
status = double(failed > 0 || passed == 0);

    function check(ok, what)
        if ok
            passed = passed + 1;
            printf('ok: %s\n', what);
        else
            failed = failed + 1;
            printf('FAIL: %s\n', what);
        end
        fflush(stdout);
    end

    function check_servers_clean(conns, where, folder)
        % Nothing of a call stays on a server: no variable of it, not the
        % toolbox folder (or folder) on the path.
        if nargin < 3
            folder = toolbox;
        end
        info = network_get_info(conns);
        for k = where
            reval(['check_folder__ = precv(sockets(1)); psend({setdiff(who(), {''check_folder__''}), ' ...
                   'any(strcmp(strsplit(path(), pathsep()), check_folder__))}, sockets(1)); clear check_folder__;'], conns(k));
            psend(folder, conns(k));
            left = precv(conns(k));
            names = left{1};
            ours = names(strncmp(names, 'numtbx_', 7));
            check(isempty(ours) && ~left{2}, sprintf('server %s keeps nothing of the calls %s', info(k).peername, strjoin(ours, ' ')));
        end
    end
end
