function need_parallel_package(opt)
% 'Workers' and 'Cluster' run on Octave's parallel package, loaded here
% where it is installed.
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
    tiled_fail('NoParallelPackage', ['''%s'' needs Octave''s parallel package (%s), which is not installed ' ...
               '(Debian: octave-parallel; or pkg install -forge parallel).'], option, needed);
end
end
