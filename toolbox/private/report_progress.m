function report_progress(opt, done, total, started)
% With 'Progress': a line per tile placed, tiles done out of all and the time.
if opt.progress
    fprintf('pairstatsTiled: %d of %d tiles, %.2f s\n', done, total, toc(started));
    if exist('OCTAVE_VERSION', 'builtin')
        fflush(stdout);
    end
end
end
