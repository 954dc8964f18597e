function status = cluster_bench()
% Run by tests/cluster/cluster_check.sh for make bench: pairstatsTiled on
% the three servers against one process, K = 4000 series of n = 1000, one
% thread per tile and in the one process. Prints "bench: KEY NANOSECONDS".
pkg load parallel
P = getenv('NUMTBX_CLUSTER_PREFIX');
work = getenv('NUMTBX_CLUSTER_WORK');
hosts = arrayfun(@(n) sprintf('%s-n%d', P, n), 1:3, 'UniformOutput', false);
if strcmp(getenv('NUMTBX_CLUSTER_TLS'), '1')
    opts = struct('use_tls', true, ...
                  'password_file', fullfile(work, 'srp', 'parallel-srp-data', 'client', 'user_passwd'));
    insecure = {};
else
    opts = struct('use_tls', false);
    insecure = {'AllowInsecure', true};
end
randn('state', 4000);
X = randn(1000, 4000);
df = 998;
c = pconnect(hosts, opts);
best = inf(1, 4);
for round = 1:3
    started = tic();
    [R, Z, T] = pairstatsTiled(X, df, 'Threads', 1); %#ok<ASGLU>
    best(1) = min(best(1), toc(started));
    [R, Z, T, ~, rec] = pairstatsTiled(X, df, 'Cluster', c, 'Threads', 1, insecure{:}); %#ok<ASGLU>
    if rec.seconds < best(2)
        best(2:4) = [rec.seconds, rec.send_seconds, rec.compute_seconds];
    end
end
sclose(c);
printf('bench: cluster/one %.0f\n', best(1) * 1e9);
printf('bench: cluster/3 %.0f\n', best(2) * 1e9);
printf('bench: cluster/send %.0f\n', best(3) * 1e9);
printf('bench: cluster/compute %.0f\n', best(4) * 1e9);
status = 0;
end
