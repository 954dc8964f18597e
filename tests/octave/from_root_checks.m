function status = from_root_checks(toolbox_dir)
% Octave started in the repository root with the toolbox on the path: the
% current folder comes before the path, so nothing in the source tree may
% be taken for the toolbox's functions or its class. Run with the root as
% the current folder; returns 0 when every check passed, 1 otherwise.
addpath(toolbox_dir);
[passed, failed] = run_checks({@root_loads_nothing, @() names_resolve_to(toolbox_dir), @point_set_works});
fprintf('Octave, from the repository root, checks: %d passed, %d failed\n', passed, failed);
status = double(failed > 0);
end

function [ok, what] = root_loads_nothing()
% A folder @NAME would be a class (or would add its files to the toolbox's
% class of that name), +NAME a package, private/ functions of the current
% folder; a function or MEX file there would shadow the toolbox's.
found = {};
for entry = dir(pwd)'
    name = entry.name;
    [~, ~, ext] = fileparts(name);
    if (entry.isdir && (any(name(1) == '@+') || strcmp(name, 'private'))) || ...
       (~entry.isdir && any(strcmp(ext, {'.m', '.mex', '.oct', '.mexa64', '.mexw64'})))
        found{end + 1} = name; %#ok<AGROW>
    end
end
ok = isempty(found);
what = ['the repository root holds what a host would load: ' strjoin(found, ', ')];
end

function [ok, what] = names_resolve_to(toolbox_dir)
% Every function and class the toolbox folder ships is found there.
names = {};
for entry = dir(toolbox_dir)'
    [~, name, ext] = fileparts(entry.name);
    if entry.isdir && entry.name(1) == '@'
        names{end + 1} = entry.name(2:end); %#ok<AGROW>
    elseif ~entry.isdir && any(strcmp(ext, {'.m', '.mex'}))
        names{end + 1} = name; %#ok<AGROW>
    end
end
names = unique(names);
elsewhere = {};
for k = 1:numel(names)
    if ~strncmp(which(names{k}), [toolbox_dir filesep], numel(toolbox_dir) + 1)
        elsewhere{end + 1} = [names{k} ' (' which(names{k}) ')']; %#ok<AGROW>
    end
end
ok = numel(names) > 1 && any(strcmp(names, 'lowdiscset')) && isempty(elsewhere);
what = sprintf('%d names of the toolbox found in it, not: %s', numel(names), strjoin(elsewhere, ', '));
end

function [ok, what] = point_set_works()
% The class's methods reach its private plug-ins: exact small fractions,
% and the scrambled permutations of base 2 and 3 (53 and 33 digit positions).
X = points(lowdiscset(3, 'permuted'), 5);
perms = digitPermutations(lowdiscset(2, 'scrambled', 1));
ok = isequal(X, [0 0 0; 1/2 2/3 4/5; 1/4 1/3 2/5; 3/4 2/9 1/5; 1/8 8/9 3/5]) && ...
     isequal(cellfun(@size, perms, 'UniformOutput', false), {[53 2], [33 3]});
what = 'the point set from the repository root';
end
