function status = run_host_tests(toolbox_dir, cases_dir)
% Runs the shared case table and the host-level checks in this host.
% Returns 0 when everything passed, 1 otherwise.
%
% bitrevOrder is private to @lowdiscset; it is reached, as its real callers
% reach it, through a method of a minimal @lowdiscset class assembled in a
% temporary folder next to a copy of the built plug-in.
addpath(toolbox_dir);
class_root = tempname();
here = fileparts(mfilename('fullpath'));
mkdir(fullfile(class_root, '@lowdiscset', 'private'));
copyfile(fullfile(here, 'lowdiscset', '@lowdiscset', '*.m'), fullfile(class_root, '@lowdiscset'));
built = dir(fullfile(toolbox_dir, '@lowdiscset', 'private', 'bitrevOrder.*'));
for k = 1:numel(built)
    copyfile(fullfile(toolbox_dir, '@lowdiscset', 'private', built(k).name), ...
             fullfile(class_root, '@lowdiscset', 'private'));
end
addpath(class_root);
cleanup = onCleanup(@() remove_folder(class_root));

[passed, total] = run_cases(cases_dir);
fprintf('%s: %d of %d cases passed\n', host_name(), passed, total);
[checks_passed, checks_failed] = host_checks();
fprintf('%s checks: %d passed, %d failed\n', host_name(), checks_passed, checks_failed);
status = double(passed ~= total || checks_failed > 0 || total == 0);
end

function name = host_name()
if exist('OCTAVE_VERSION', 'builtin')
    name = 'Octave';
else
    name = 'MATLAB';
end
end

function remove_folder(folder)
rmpath(folder);
rmdir(folder, 's');
end
