function checks = toolbox_checks(cases_dir)
% Checks of the toolbox as its users meet it: help texts beside the
% plug-ins, the point-set class @lowdiscset against a construction written
% from the definition of the radical inverse. Each check returns [ok, what];
% run_checks runs them.
checks = {@() help_of_plugins(cases_dir), @() help_of_bitrevOrder(cases_dir), @help_of_class, @cross_references_resolve, @lookfor_finds_h1, @help_files_name_the_folder, @plugins_run_not_help, @elementwise_nd, ...
          @points_exact_values, @points_vs_definition, @permutations_vs_definition, @class_errors, ...
          @stratified, @scrambled_seeds, @offset_rows, @properties_and_disp, @large_dimension};
end

function names = public_functions()
names = listed({'plugin'});
end

function names = listed(kinds)
% The names of the toolbox's functions of those kinds (plugin, private,
% function, class), as the configure wrote them in the file that
% NUMTBX_FUNCTION_LIST names: NAME, KIND, CATEGORY a line.
persistent list
if isempty(list)
    file = getenv('NUMTBX_FUNCTION_LIST');
    if isempty(file)
        error('NUMTBX_FUNCTION_LIST names no list of the toolbox''s functions');
    end
    list = {};
    for line = strsplit(fileread(file), sprintf('\n'))
        columns = strsplit(regexprep(line{1}, '\r$', ''), sprintf('\t'));
        if numel(columns) == 3 && line{1}(1) ~= '#'
            list(end + 1, :) = columns; %#ok<AGROW>
        end
    end
    if isempty(list)
        error('%s lists no function', file);
    end
end
names = list(ismember(list(:, 2), kinds), 1)';
end

function [ok, what] = help_of_plugins(cases_dir)
% Each help starts with its H1 line, quotes every error text and names every
% identifier that the shared case table expects of the function, and says
% how it reads its inputs (DF's first element for pairstat and pairstats,
% the others element by element).
problems = {};
for name = public_functions()
    name = name{1}; %#ok<FXSET>
    text = help(name);
    if ~strncmp(strtrim(text), upper(name), numel(name))
        problems{end + 1} = [name ': no H1 line']; %#ok<AGROW>
        continue;
    end
    for message = expected_errors(fullfile(cases_dir, [name '.tsv']))
        if isempty(strfind(text, ['"' message{1} '"']))
            problems{end + 1} = sprintf('%s: help lacks "%s"', name, message{1}); %#ok<AGROW>
        end
    end
    for id = expected_errors(fullfile(cases_dir, [name '.tsv']), 'id: ')
        if isempty(strfind(text, id{1}))
            problems{end + 1} = sprintf('%s: help lacks %s', name, id{1}); %#ok<AGROW>
        end
    end
    % pairstat and pairstats take a matrix or series and one DF; every
    % other plug-in works element by element.
    if any(strcmp(name, {'pairstat', 'pairstats'}))
        if isempty(strfind(text, 'only its first element'))
            problems{end + 1} = [name ': help does not say that only the first DF is read']; %#ok<AGROW>
        end
    elseif isempty(strfind(text, 'element by element'))
        problems{end + 1} = [name ': help does not say it works element by element']; %#ok<AGROW>
    end
end
if isempty(strfind(help('pairstat'), 'one 1-by-3 row'))
    problems{end + 1} = 'pairstat: help does not say it returns one 1-by-3 row';
end
ok = isempty(problems);
what = ['help of the plug-ins: ' strjoin(problems, '; ')];
end

function [ok, what] = help_of_bitrevOrder(cases_dir)
% The private plug-in's help file, beside it, names every identifier the
% case table expects of it.
text = fileread(fullfile(fileparts(which('lowdiscset')), 'private', 'bitrevOrder.m'));
missing = {};
for id = expected_errors(fullfile(cases_dir, 'bitrevOrder.tsv'), 'id: ')
    if isempty(strfind(text, id{1}))
        missing{end + 1} = id{1}; %#ok<AGROW>
    end
end
ok = ~isempty(regexp(text, '^function varargout = bitrevOrder\(varargin\)\s*\n%BITREVORDER', 'once')) && isempty(missing);
what = ['help of bitrevOrder, lacking: ' strjoin(missing, ', ')];
end

function messages = expected_errors(file, kind)
if nargin < 2
    kind = 'error: ';
end
messages = {};
fid = fopen(file, 'r');
while true
    line = fgetl(fid);
    if ~ischar(line)
        break;
    end
    columns = regexp(regexprep(line, '\r$', ''), '\t', 'split');
    if numel(columns) < 2
        continue;
    end
    % "id: IDENTIFIER TEXT" names both an identifier and a message.
    [id, text] = strtok(columns{2}(5:end), ' ');
    if strncmp(columns{2}, kind, numel(kind)) && strcmp(kind, 'id: ')
        messages{end + 1} = id; %#ok<AGROW>
    elseif strncmp(columns{2}, kind, numel(kind))
        messages{end + 1} = columns{2}(numel(kind) + 1:end); %#ok<AGROW>
    elseif strcmp(kind, 'error: ') && strncmp(columns{2}, 'id: ', 4) && numel(text) > 1
        messages{end + 1} = text(2:end); %#ok<AGROW>
    end
end
fclose(fid);
messages = unique(messages);
end

function [ok, what] = help_of_class()
topics = {'lowdiscset', 'LOWDISCSET'; '@lowdiscset/points', 'POINTS'; ...
          '@lowdiscset/digitPermutations', 'DIGITPERMUTATIONS'; '@lowdiscset/disp', 'DISP'; ...
          '@lowdiscset/subsref', 'SUBSREF'; '@lowdiscset/subsasgn', 'SUBSASGN'; 'Contents', 'numtbx'};
problems = {};
for k = 1:size(topics, 1)
    text = help(topics{k, 1});
    if ~strncmp(strtrim(text), topics{k, 2}, numel(topics{k, 2}))
        problems{end + 1} = topics{k, 1}; %#ok<AGROW>
    end
end
ok = isempty(problems);
what = ['help of the class and the toolbox, missing for: ' strjoin(problems, ', ')];
end

function [ok, what] = cross_references_resolve()
% Every name a help file of the toolbox refers to (its "See also" line, the
% entries of Contents.m) gives a help text. A name in capitals is typed in
% lower case, as the convention of help texts has it; one with a lower-case
% letter is typed as written.
root = fileparts(which('pairstat'));
problems = {};
count = 0;
for file = help_files(root)
    for name = referenced_names(fileread(file{1}))
        count = count + 1;
        topic = name{1};
        if ~any(isstrprop(topic, 'lower'))
            topic = lower(topic);
        end
        try
            text = help(topic);
        catch
            text = '';
        end
        if isempty(strtrim(text))
            problems{end + 1} = sprintf('%s: %s', file{1}(numel(root) + 2:end), name{1}); %#ok<AGROW>
        end
    end
end
ok = isempty(problems) && count > 0;
what = sprintf('%d cross-references of the help files resolve in help; not: %s', count, strjoin(problems, ', '));
end

function files = help_files(folder)
files = {};
for entry = dir(folder)'
    if entry.name(1) == '.'
        continue;
    end
    path = fullfile(folder, entry.name);
    if entry.isdir
        files = [files, help_files(path)]; %#ok<AGROW>
    elseif numel(entry.name) > 2 && strcmp(entry.name(end - 1:end), '.m')
        files{end + 1} = path; %#ok<AGROW>
    end
end
end

function names = referenced_names(text)
% The names of the "See also" line, which may go on over further comment
% lines, and the "name - description" entries of a contents file.
names = {};
lines = regexp(text, '\r?\n', 'split');
k = 1;
while k <= numel(lines)
    at = strfind(lines{k}, 'See also');
    if ~isempty(at)
        refs = lines{k}(at(1) + numel('See also'):end);
        while ~isempty(regexp(refs, ',\s*$', 'once')) && k < numel(lines)
            k = k + 1;
            refs = [refs ' ' regexprep(lines{k}, '^\s*%', '')]; %#ok<AGROW>
        end
        names = [names, regexp(refs, '[@\w][\w/@]*', 'match')]; %#ok<AGROW>
    end
    entry = regexp(lines{k}, '^%\s+([@\w][\w/@]*)\s+- ', 'tokens', 'once');
    if ~isempty(entry)
        names{end + 1} = entry{1}; %#ok<AGROW>
    end
    k = k + 1;
end
end

function [ok, what] = lookfor_finds_h1()
ok = true;
what = 'lookfor is a function of Octave here';
if ~exist('OCTAVE_VERSION', 'builtin')
    return;
end
% Each plug-in is found by the words of its H1 line after its name.
missing = {};
for name = public_functions()
    words = regexprep(strtrim(get_first_help_sentence(name{1}, 1000)), '^\S+\s+|\.$', '');
    if ~any(strcmp(lookfor(words), name{1}))
        missing{end + 1} = name{1}; %#ok<AGROW>
    end
end
% "lookfor correlation" finds the correlation functions (tailt, listed
% among them in Contents.m, is a t tail).
found = lookfor('correlation');
for name = {'pairstat', 'pairstats', 'pairstatsTiled', 'rsignif'}
    if ~any(strcmp(found, name{1}))
        missing{end + 1} = ['correlation: ' name{1}]; %#ok<AGROW>
    end
end
% Each first sentence, which lookfor shows, is the H1 line alone.
for name = listed({'plugin', 'function', 'private'})
    if any(get_first_help_sentence(name{1}, 1000) == sprintf('\n'))
        missing{end + 1} = ['one line: ' name{1}]; %#ok<AGROW>
    end
end
ok = isempty(missing);
what = ['lookfor finds the H1 line of every function, not of: ' strjoin(missing, ', ')];
end

function [ok, what] = help_files_name_the_folder()
% Help files whose plug-in is missing (the folder of another host) say
% which folder this host needs; the private plug-ins' public help says
% that they are private.
problems = {};
place = tempname();
mkdir(place);
cleanup = onCleanup(@() rmdir(place, 's'));
for name = {'pairstats', 'tailt'}
    copyfile(which([name{1} '.m']), place);
end
% and the private function they run there, as a folder of another host has it
mkdir(fullfile(place, 'private'));
copyfile(fullfile(fileparts(which('pairstats.m')), 'private', 'wrong_host.m'), fullfile(place, 'private'));
addpath(place);
unpath = onCleanup(@() rmpath(place));
for name = {'pairstats', 'tailt'}
    try
        feval(name{1}, 1, 2);
        problems{end + 1} = [name{1} ' ran']; %#ok<AGROW>
    catch err
        if ~strcmp(err.identifier, ['numtbx:' name{1} ':WrongHost']) || isempty(strfind(err.message, 'toolbox-octave'))
            problems{end + 1} = [name{1} ': ' err.identifier ' "' err.message '"']; %#ok<AGROW>
        end
    end
end
clear unpath;
clear('pairstats', 'tailt');
% The class's private plug-ins, missing from a copy of its folder: each
% method that needs one ends in its help file, which names the folder.
mkdir(fullfile(place, 'class'));
copy = fullfile(place, 'class', '@lowdiscset');
copyfile(fileparts(which('lowdiscset')), copy);
delete(fullfile(copy, 'private', ['*.' mexext]));
addpath(fullfile(place, 'class'));
unpath = onCleanup(@() rmpath(fullfile(place, 'class')));
calls = {@() points(lowdiscset(2), 3), 'radicalInverse'; @() digitPermutations(lowdiscset(2, 'permuted')), 'bitrevOrder'
         @() digitPermutations(lowdiscset(2, 'scrambled', 1)), 'scrambleOrder'};
for k = 1:size(calls, 1)
    name = calls{k, 2};
    want = sprintf(['No %s.%s beside %s: this folder holds the plug-ins of another host. ' ...
                    'Add the toolbox''s folder toolbox-octave to the path instead.'], name, mexext, fullfile(copy, 'private'));
    try
        calls{k, 1}();
        problems{end + 1} = [name ' ran without its plug-in']; %#ok<AGROW>
    catch err
        if ~strcmp(err.identifier, ['numtbx:' name ':WrongHost']) || ~strcmp(err.message, want)
            problems{end + 1} = [name ': ' err.identifier ' "' err.message '"']; %#ok<AGROW>
        end
    end
end
clear unpath;
clear('lowdiscset', 'points', 'digitPermutations', 'radicalInverse', 'bitrevOrder', 'scrambleOrder', 'wrong_host');
for name = listed({'private'})
    text = help(name{1});
    if ~strncmp(strtrim(text), upper(name{1}), numel(name{1}))
        problems{end + 1} = ['help ' name{1}]; %#ok<AGROW>
    end
    try
        feval(name{1}, 2);
        problems{end + 1} = [name{1} ' ran outside the class']; %#ok<AGROW>
    catch err
        if ~strcmp(err.identifier, 'numtbx:lowdiscset:privatePlugin')
            problems{end + 1} = [name{1} ': ' err.identifier ' "' err.message '"']; %#ok<AGROW>
        end
    end
end
ok = isempty(problems);
what = ['help files of missing and private plug-ins: ' strjoin(problems, '; ')];
end

function [ok, what] = elementwise_nd()
% Octave's arrays may have more than two dimensions: an elementwise output
% takes all of them, each element the bits of the scalar call, and a
% different third dimension is a size mismatch.
x = reshape([0.5 1 2.5 10 -1 NaN 1e-6 100], 2, 2, 2);
y = lanczoslog(x);
[t, z] = rsignif(reshape(linspace(-0.9, 0.9, 8), 2, 1, 4), 10, 1e-20);
ok = isequal(size(y), [2 2 2]) && isequal(size(t), [2 1 4]) && isequal(size(z), [2 1 4]);
for k = 1:numel(x)
    ok = ok && strcmp(num2hex(y(k)), num2hex(lanczoslog(x(k))));
end
try
    tailt(ones(2, 2, 2), ones(2, 2, 3));
    ok = false;
catch err
    ok = ok && strcmp(err.identifier, 'numtbx:tailt:SizeMismatch');
end
what = 'elementwise over arrays of three dimensions';
end

function [ok, what] = plugins_run_not_help()
% A help file beside a plug-in holds text only: the call reaches the
% compiled file, whose bits the case table checks.
problems = {};
for name = public_functions()
    if exist(name{1}) ~= 3 %#ok<EXIST>
        problems{end + 1} = name{1}; %#ok<AGROW>
    end
end
row = pairstat([1 2 3 4], [1 3 2 4], 2);
if ~isequal(size(row), [1 3]) || ~strcmp(num2hex(row(1)), '3fe9999999999999')
    problems{end + 1} = 'pairstat result'; %#ok<AGROW>
end
ok = isempty(problems);
what = ['calls reach the plug-ins, not their help files; failed: ' strjoin(problems, ', ')];
end

function [ok, what] = points_exact_values()
% Small radical inverses are fractions that one rounding gives exactly.
cases = {
    lowdiscset(2), 4, [0 0; 1/2 1/3; 1/4 2/3; 3/4 1/9]
    lowdiscset(3, 'permuted'), 5, [0 0 0; 1/2 2/3 4/5; 1/4 1/3 2/5; 3/4 2/9 1/5; 1/8 8/9 3/5]
    % base 3, i = 5 = 12 in base 3: pi = 0 2 1 maps the digits to 1 then 2
    lowdiscset(2, 'permuted'), 6, [0 0; 1/2 2/3; 1/4 1/3; 3/4 2/9; 1/8 8/9; 5/8 5/9]
    lowdiscset(4), 0, zeros(0, 4)
    lowdiscset(1), 1, 0
};
bad = [];
for k = 1:size(cases, 1)
    X = points(cases{k, 1}, cases{k, 2});
    if ~isequal(size(X), size(cases{k, 3})) || ~isequal(X, cases{k, 3})
        bad(end + 1) = k; %#ok<AGROW>
    end
end
ok = isempty(bad);
what = ['points gives the exact fractions; failed case(s) ' mat2str(bad)];
end

function [ok, what] = points_vs_definition()
cases = {1, 100000, false; 1, 100000, true; 3, 1000, true; 3, 1000, false; 6, 100000, true; ...
         10, 20000, false; 12, 5000, true};
worst = 0;
bad = {};
for k = 1:size(cases, 1)
    [d, n, permuted] = cases{k, :};
    if permuted
        X = points(lowdiscset(d, 'permuted'), n);
    else
        X = points(lowdiscset(d), n);
    end
    reference = radical_inverse_reference(d, n, permuted);
    difference = max(abs(X(:) - reference(:)));
    worst = max(worst, difference);
    if ~isequal(size(X), [n d]) || any(X(1, :) ~= 0) || ~(difference <= 1e-14)
        bad{end + 1} = sprintf('d = %d, n = %d, permuted = %d', d, n, permuted); %#ok<AGROW>
    end
end
ok = isempty(bad);
what = sprintf('points equal the radical inverses written from the definition (worst %.3g); failed: %s', ...
               worst, strjoin(bad, '; '));
end

function [ok, what] = permutations_vs_definition()
plain = digitPermutations(lowdiscset(8));
permuted = digitPermutations(lowdiscset(8, 'permuted'));
b = first_primes(8);
ok = isequal(size(plain), [1 8]) && isequal(size(permuted), [1 8]);
for j = 1:8
    ok = ok && isequal(plain{j}, 0:b(j) - 1) && isequal(permuted{j}, bit_reversal_reference(b(j)));
end
what = 'digitPermutations gives the identity, or the bit-reversal permutation, of each base';
end

function [ok, what] = class_errors()
% Every refusal comes with its identifier, before anything large is made
% (the 2^50-point calls would need petabytes).
p = lowdiscset(2);
calls = {
    @() lowdiscset(0), 'badDimension'; @() lowdiscset(2.5), 'badDimension'; @() lowdiscset(), 'badDimension'
    @() lowdiscset(100001), 'badDimension'; @() lowdiscset(2^53), 'badDimension'; @() lowdiscset(NaN), 'badDimension'
    @() lowdiscset(2, 'shuffled'), 'badKind'; @() lowdiscset(2, 7), 'badKind'
    @() lowdiscset(2, 'scrambled'), 'badSeed'; @() lowdiscset(2, 'scrambled', -1), 'badSeed'
    @() lowdiscset(2, 'scrambled', 2^53), 'badSeed'; @() lowdiscset(2, 'scrambled', 0.5), 'badSeed'
    @() lowdiscset(2, 'permuted', 1), 'badSeed'
    @() points(p), 'badCount'; @() points(p, -1), 'badCount'; @() points(p, 1.5), 'badCount'
    @() points(p, 'a'), 'badCount'; @() points(p, [1 2]), 'badCount'; @() points(p, Inf), 'badCount'
    @() points(p, 2^53 + 2), 'badCount'; @() points(p, 2^50), 'badCount'
    @() points(p, 2, 'Offset', -1), 'badOffset'; @() points(p, 2, 'Offset', 0.5), 'badOffset'
    @() points(p, 2, 'Offset', 2^53 - 1), 'badOffset'; @() points(p, 2, 'Offset'), 'badOption'
    @() points(p, 2, 'Shift', 1), 'badOption'
    @() digitPermutations(lowdiscset(100000)), 'tooLarge'
    @() digitPermutations(lowdiscset(100000, 'scrambled', 1)), 'tooLarge'
};
bad = unrefused(calls);
% each refusal of digitPermutations names the limit it passed
limits = {lowdiscset(100000), 'half the physical memory'; lowdiscset(100000, 'permuted'), 'half the physical memory'
          lowdiscset(100000, 'scrambled', 1), '2^28'};
for k = 1:size(limits, 1)
    try
        digitPermutations(limits{k, 1});
        bad{end + 1} = sprintf('%s digitPermutations (no error)', limits{k, 1}.kind); %#ok<AGROW>
    catch err
        if isempty(strfind(err.message, limits{k, 2}))
            bad{end + 1} = sprintf('%s digitPermutations (%s)', limits{k, 1}.kind, err.message); %#ok<AGROW>
        end
    end
end
ok = isempty(bad);
what = ['the class refuses bad dimensions, kinds, seeds, counts, offsets and options; failed case(s) ' strjoin(bad, ', ')];
end

function bad = unrefused(calls)
% The rows {call, ID} whose call does not end with numtbx:lowdiscset:ID.
bad = {};
for k = 1:size(calls, 1)
    try
        calls{k, 1}();
        bad{end + 1} = sprintf('%d (no error)', k); %#ok<AGROW>
    catch err
        if ~strcmp(err.identifier, ['numtbx:lowdiscset:' calls{k, 2}])
            bad{end + 1} = sprintf('%d (%s)', k, err.identifier); %#ok<AGROW>
        end
    end
end
end

function [ok, what] = stratified()
% The first b^m points put one point in each [i/b^m, (i+1)/b^m) of every
% coordinate of base b, whatever the digit permutations. A plain point on
% an edge i/b^m (no double) may round just below it: the cells are read with
% a margin of 1e-9 of a cell.
sets = {lowdiscset(5), lowdiscset(5, 'permuted'), lowdiscset(5, 'scrambled', 1), lowdiscset(5, 'scrambled', 2^53 - 1)};
bad = {};
for s = 1:numel(sets)
    p = sets{s};
    for j = 1:5
        b = p.bases(j);
        for m = 1:floor(log(4096) / log(b))
            X = points(p, b^m);
            cells = sort(floor(X(:, j) * b^m + 1e-9));
            if ~isequal(cells, (0:b^m - 1)')
                bad{end + 1} = sprintf('%s base %d, %d^%d points', p.kind, b, b, m); %#ok<AGROW>
            end
        end
    end
end
ok = isempty(bad);
what = ['the first b^m points are stratified in base b; failed: ' strjoin(bad, '; ')];
end

function [ok, what] = scrambled_seeds()
% A seed fixes the points; another seed, or another kind, gives others.
a = points(lowdiscset(6, 'scrambled', 1), 50);
b = points(lowdiscset(6, 'scrambled', 1), 50);
c = points(lowdiscset(6, 'scrambled', 2), 50);
plain = points(lowdiscset(6), 50);
perms = digitPermutations(lowdiscset(3, 'scrambled', 1));
shapes = cellfun(@size, perms, 'UniformOutput', false);
rows_are_permutations = all(cellfun(@(c) isequal(sort(c, 2), repmat(0:size(c, 2) - 1, size(c, 1), 1)), perms));
ok = isequal(num2hex(a(:)), num2hex(b(:))) && all(all(a ~= c)) && ~isequal(a, plain) && ...
     isequal(shapes, {[53 2], [33 3], [22 5]}) && rows_are_permutations && all(a(:) >= 0 & a(:) < 1);
what = 'a seed gives the same scrambled points, two seeds differ in every value, permutations 53-by-2, 33-by-3, 22-by-5';
end

function [ok, what] = offset_rows()
% points K .. K + N - 1 are rows K + 1 .. K + N of points(P, K + N), bit for
% bit, and an offset near 2^53 is accepted.
sets = {lowdiscset(7), lowdiscset(7, 'permuted'), lowdiscset(7, 'scrambled', 9)};
bad = {};
for s = 1:numel(sets)
    p = sets{s};
    all_rows = points(p, 300);
    for k = [0 1 2 17 250]
        part = points(p, 300 - k, 'Offset', k);
        if ~isequal(num2hex(part(:)), num2hex(reshape(all_rows(k + 1:end, :), [], 1)))
            bad{end + 1} = sprintf('%s, K = %d', p.kind, k); %#ok<AGROW>
        end
    end
    far = points(p, 3, 'Offset', 2^53 - 3);
    if ~isequal(size(far), [3 7]) || any(far(:) < 0 | far(:) >= 1)
        bad{end + 1} = sprintf('%s near 2^53', p.kind); %#ok<AGROW>
    end
end
ok = isempty(bad) && isequal(size(points(lowdiscset(2), 0, 'offset', 5)), [0 2]);
what = ['points with an Offset are the rows of the longer call; failed: ' strjoin(bad, '; ')];
end

function [ok, what] = properties_and_disp()
p = lowdiscset(4, 'scrambled', 42);
q = lowdiscset(3, 'Permuted');
shown = evalc('disp(p)');
problems = {};
if ~(p.d == 4 && isequal(p.bases, [2 3 5 7]) && strcmp(p.kind, 'scrambled') && p.seed == 42 && p.bases(end) == 7)
    problems{end + 1} = 'scrambled properties';
end
if ~(strcmp(q.kind, 'permuted') && isempty(q.seed) && strcmp(lowdiscset(2).kind, 'plain'))
    problems{end + 1} = 'kinds and empty seed';
end
for name = {'d: 4', '[2 3 5 7]', 'scrambled', 'seed: 42'}
    if isempty(strfind(shown, name{1}))
        problems{end + 1} = ['disp lacks ' name{1}]; %#ok<AGROW>
    end
end
attempts = {@() p.dimension, 'badField'; @() p(1), 'badIndex'; @() subsasgn(p, struct('type', '.', 'subs', 'd'), 3), 'readOnly'};
problems = [problems, unrefused(attempts)];
ok = isempty(problems);
what = ['read-only properties d, bases, kind, seed and their display; ' strjoin(problems, ', ')];
end

function [ok, what] = large_dimension()
% Dimension 10^5: only the digits the points use are permuted.
X = points(lowdiscset(100000, 'permuted'), 10);
Y = points(lowdiscset(100000, 'scrambled', 3), 2, 'Offset', 8);
b = first_primes(100000);
ok = isequal(size(X), [10 100000]) && all(X(1, :) == 0) && X(2, end) == bit_reversal_digit(1, b(end)) / b(end) && ...
     isequal(size(Y), [2 100000]);
what = 'points of a 10^5-dimensional set';
end

function v = bit_reversal_digit(a, b)
% The a-th value below b in the order of its reversed bits, from the
% definition: the candidates 0, 1, 2, ... reversed within k bits.
k = ceil(log2(b));
found = -1;
for j = 0:2^k - 1
    r = bin2dec(fliplr(dec2bin(j, k)));
    if r < b
        found = found + 1;
        if found == a
            v = r;
            return;
        end
    end
end
end

function X = radical_inverse_reference(d, n, permuted)
% Digit matrix of 0 ... n - 1, lowest digit first, then the sum of
% pi(a_k) * b^-(k+1) over the digits.
b = first_primes(d);
X = zeros(n, d);
for j = 1:d
    digits = 1;
    while b(j)^digits < n
        digits = digits + 1;
    end
    a = zeros(n, digits);
    rest = (0:n - 1)';
    for k = 1:digits
        a(:, k) = rem(rest, b(j));
        rest = (rest - a(:, k)) / b(j);
    end
    if permuted
        perm = bit_reversal_reference(b(j));
        a = reshape(perm(a + 1), n, digits);
    end
    X(:, j) = a * (b(j) .^ -(1:digits))';
end
end

function perm = bit_reversal_reference(b)
% The k-bit reversals of 0, 1, ..., 2^k - 1 that lie below b, 2^k >= b.
k = 0;
while 2^k < b
    k = k + 1;
end
perm = [];
for j = 0:2^k - 1
    bits = dec2bin(j, max(k, 1));
    r = bin2dec(fliplr(bits(end - max(k, 1) + 1:end)));
    if k == 0
        r = 0;
    end
    if r < b
        perm(end + 1) = r; %#ok<AGROW>
    end
end
end

function p = first_primes(d)
% Sieve of Eratosthenes, doubling the range until it holds d primes.
limit = 32;
while true
    sieve = true(1, limit);
    sieve(1) = false;
    for c = 2:floor(sqrt(limit))
        if sieve(c)
            sieve(c * c:c:limit) = false;
        end
    end
    p = find(sieve);
    if numel(p) >= d
        p = p(1:d);
        return;
    end
    limit = 2 * limit;
end
end
