function checks = toolbox_checks(cases_dir)
% Checks of the toolbox as its users meet it: help texts beside the
% plug-ins, the point-set class @lowdiscset against a construction written
% from the definition of the radical inverse. Each check returns [ok, what];
% run_checks runs them.
checks = {@() help_of_plugins(cases_dir), @() help_of_bitrevOrder(cases_dir), @help_of_class, @lookfor_finds_h1, @plugins_run_not_help, ...
          @points_exact_values, @points_vs_definition, @permutations_vs_definition, @class_errors};
end

function names = public_functions()
names = {'pairstat', 'pairstats', 'tailt', 'lanczoslog', 'frontfactor', 'contfrac', 'rsignif', 'ibeta', 'tprob'};
end

function [ok, what] = help_of_plugins(cases_dir)
% Each help starts with its H1 line, quotes every error text and names every
% identifier that the shared case table expects of the function, and says
% how it reads its inputs (the first element; ibeta and tprob elementwise).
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
    if any(strcmp(name, {'ibeta', 'tprob'}))
        if isempty(strfind(text, 'element by element'))
            problems{end + 1} = [name ': help does not say it works element by element']; %#ok<AGROW>
        end
    elseif isempty(strfind(text, 'only its first element')) && isempty(strfind(text, 'only their first elements'))
        problems{end + 1} = [name ': help does not say that only first elements are read']; %#ok<AGROW>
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
ok = strncmp(text, '%BITREVORDER', 12) && isempty(missing);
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
    if numel(columns) >= 2 && strncmp(columns{2}, kind, numel(kind))
        messages{end + 1} = columns{2}(numel(kind) + 1:end); %#ok<AGROW>
    end
end
fclose(fid);
messages = unique(messages);
end

function [ok, what] = help_of_class()
topics = {'lowdiscset', 'LOWDISCSET'; '@lowdiscset/points', 'POINTS'; ...
          '@lowdiscset/digitPermutations', 'DIGITPERMUTATIONS'; 'Contents', 'numtbx'};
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

function [ok, what] = lookfor_finds_h1()
ok = true;
what = 'lookfor is a function of Octave here';
if ~exist('OCTAVE_VERSION', 'builtin')
    return;
end
keywords = {'pairstat', 'Pearson'; 'tailt', 'Upper-tail probability'; 'lanczoslog', 'gamma function, Lanczos'; ...
            'frontfactor', 'Front factor'; 'contfrac', 'Continued fraction of the regularized'; ...
            'rsignif', 'Fisher''s z of a correlation coefficient'; 'pairstats', 'every pair of columns'; ...
            'ibeta', 'Regularized incomplete beta function, elementwise'; ...
            'tprob', 'Upper-tail probability of Student''s t distribution, elementwise'};
missing = {};
for k = 1:size(keywords, 1)
    names = lookfor(keywords{k, 2});
    if ~any(strcmp(names, keywords{k, 1}))
        missing{end + 1} = keywords{k, 1}; %#ok<AGROW>
    end
end
ok = isempty(missing);
what = ['lookfor finds the H1 line of every function, not of: ' strjoin(missing, ', ')];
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
calls = {@() lowdiscset(0), 'numtbx:lowdiscset:badDimension'; @() lowdiscset(2.5), 'numtbx:lowdiscset:badDimension'; ...
         @() lowdiscset(), 'numtbx:lowdiscset:badDimension'; @() lowdiscset(2, 'shuffled'), 'numtbx:lowdiscset:badKind'; ...
         @() points(lowdiscset(2), -1), 'numtbx:lowdiscset:badCount'; @() points(lowdiscset(2), 1.5), 'numtbx:lowdiscset:badCount'; ...
         @() points(lowdiscset(2), 2^53), 'numtbx:lowdiscset:badCount'};
bad = [];
for k = 1:size(calls, 1)
    try
        calls{k, 1}();
        bad(end + 1) = k; %#ok<AGROW>
    catch err
        if ~strcmp(err.identifier, calls{k, 2})
            bad(end + 1) = k; %#ok<AGROW>
        end
    end
end
ok = isempty(bad);
what = ['the class refuses bad dimensions, kinds and counts; failed case(s) ' mat2str(bad)];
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
p = [];
c = 2;
while numel(p) < d
    if all(mod(c, 2:floor(sqrt(c))) ~= 0)
        p(end + 1) = c; %#ok<AGROW>
    end
    c = c + 1;
end
end
