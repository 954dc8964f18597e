function status = run_octave_tests(toolbox_dir, cases_dir, what)
% Runs the shared case table, the host-level checks and the toolbox checks
% in this host. Returns 0 when everything passed, 1 otherwise.
%
% toolbox_dir is the toolbox folder to test, put on the path here; pass ''
% to test the copy already on the path (an installed package). what names
% that toolbox in the summary lines (default: toolbox_dir).
%
% bitrevOrder is private to @lowdiscset; the case table reaches it, as its
% real callers do, through a method: a copy of the toolbox's class folder,
% with its private plug-in, gets the test method callBitrevOrder and goes
% first on the path.
if nargin < 3
    what = toolbox_dir;
end
if ~isempty(toolbox_dir)
    addpath(toolbox_dir);
end
class_dir = fileparts(which('lowdiscset'));
if isempty(class_dir)
    fprintf('FAIL: no @lowdiscset class on the path\n');
    status = 1;
    return;
end
class_root = tempname();
here = fileparts(mfilename('fullpath'));
mkdir(class_root);
copyfile(class_dir, fullfile(class_root, '@lowdiscset'));
copyfile(fullfile(here, 'lowdiscset', '@lowdiscset', '*.m'), fullfile(class_root, '@lowdiscset'));
addpath(class_root);
cleanup = onCleanup(@() remove_folder(class_root));

[passed, total] = run_cases(cases_dir);
fprintf('%s, %s: %d of %d cases passed\n', host_name(), what, passed, total);
[checks_passed, checks_failed] = run_checks([host_checks(), toolbox_checks(cases_dir)]);
fprintf('%s, %s, checks: %d passed, %d failed\n', host_name(), what, checks_passed, checks_failed);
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
