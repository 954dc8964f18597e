function args = threads_args(threads)
% The 'Threads' option of a tile's pairstats call; none for 0 (pairstats's own).
args = {};
if threads > 0
    args = {'Threads', threads};
end
end
