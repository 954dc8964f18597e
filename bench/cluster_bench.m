function status = cluster_bench()
% Run by tests/cluster/cluster_check.sh for make bench, on its three servers
% (each reached through its SSH forward, a network of its own). Prints
% "bench: KEY NANOSECONDS".
%   cluster/one, cluster/3, cluster/send, cluster/compute: K = 4000 series
%     of n = 1000, [R, Z, T], one thread per tile and in the one process:
%     one process; the three servers; of those, sending X and the servers'
%     pairstats time summed over the tiles
%   alpha/cluster1, alpha/cluster3: K = 16,000, n = 1000, 'Alpha', 1e-6,
%     one thread per tile, on one server and on the three
pkg load parallel
hosts = arrayfun(@(n) sprintf('127.0.1.%d', n), 1:3, 'UniformOutput', false);
work = getenv('NUMTBX_CLUSTER_WORK');
if strcmp(getenv('NUMTBX_CLUSTER_TLS'), '1')
    opts = struct('use_tls', true, ...
                  'password_file', fullfile(work, 'srp', 'parallel-srp-data', 'client', 'user_passwd'));
else
    opts = struct('use_tls', false);
end
cs = cellfun(@(h) pconnect({h}, opts), hosts, 'UniformOutput', false);
randn('state', 4000);
X = randn(1000, 4000);
df = 998;
best = inf(1, 4);
for round = 1:3
    started = tic();
    [R, Z, T] = pairstatsTiled(X, df, 'Threads', 1); %#ok<ASGLU>
    best(1) = min(best(1), toc(started));
    [R, Z, T, ~, rec] = pairstatsTiled(X, df, 'Cluster', cs, 'Threads', 1); %#ok<ASGLU>
    if rec.seconds < best(2)
        best(2:4) = [rec.seconds, rec.send_seconds, rec.compute_seconds];
    end
end
printf('bench: cluster/one %.0f\n', best(1) * 1e9);
printf('bench: cluster/3 %.0f\n', best(2) * 1e9);
printf('bench: cluster/send %.0f\n', best(3) * 1e9);
printf('bench: cluster/compute %.0f\n', best(4) * 1e9);
clear R Z T
randn('state', 16000);
X = randn(1000, 16000);
df = 998;
started = tic();
S1 = pairstatsTiled(X, df, 'Alpha', 1e-6, 'Cluster', cs(1), 'Threads', 1);
one = toc(started);
started = tic();
S3 = pairstatsTiled(X, df, 'Alpha', 1e-6, 'Cluster', cs, 'Threads', 1);
three = toc(started);
if ~isequal(S1, S3)
    error('the pairs of three servers differ from those of one');
end
printf('bench: alpha/cluster1 %.0f\n', one * 1e9);
printf('bench: alpha/cluster3 %.0f\n', three * 1e9);
for k = 1:3
    sclose(cs{k});
end
status = 0;
end
