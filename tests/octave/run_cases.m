function [passed, total] = run_cases(cases_dir)
% Runs every case of the shared table (cases_dir/*.tsv) in this host.
files = dir(fullfile(cases_dir, '*.tsv'));
names = sort(setdiff({files.name}, {'allowances.tsv'}));
allowances = load_allowances(fullfile(cases_dir, 'allowances.tsv'));
passed = 0;
total = 0;
for f = 1:numel(names)
    fid = fopen(fullfile(cases_dir, names{f}), 'r');
    number = 0;
    while true
        line = fgetl(fid);
        if ~ischar(line)
            break;
        end
        number = number + 1;
        line = regexprep(line, '\r$', '');
        if isempty(strtrim(line)) || line(1) == '#'
            continue;
        end
        total = total + 1;
        columns = regexp(line, '\t', 'split');
        where = sprintf('%s:%d', names{f}, number);
        try
            problem = run_case(columns{1}, columns{2}, allowed_ulps(allowances, columns{1}));
        catch err
            problem = ['the runner failed: ' err.message];
        end
        if isempty(problem)
            passed = passed + 1;
        else
            fprintf('FAIL %s: %s: %s\n', where, columns{1}, problem);
        end
    end
    fclose(fid);
end
end

function list = load_allowances(path)
% This host's lines of the allowance table: HOST, CALL, ULPS, WHY.
list = struct('call', {}, 'ulps', {});
fid = fopen(path, 'r');
if fid < 0
    return;
end
while true
    line = fgetl(fid);
    if ~ischar(line)
        break;
    end
    line = regexprep(line, '\r$', '');
    if isempty(strtrim(line)) || line(1) == '#'
        continue;
    end
    columns = regexp(line, '\t', 'split');
    if strcmp(columns{1}, 'octave')
        list(end + 1) = struct('call', columns{2}, 'ulps', str2double(columns{3})); %#ok<AGROW>
    end
end
fclose(fid);
end

function ulps = allowed_ulps(list, call)
ulps = 0;
for k = 1:numel(list)
    if strcmp(list(k).call, call)
        ulps = list(k).ulps;
        return;
    end
end
end

function problem = run_case(call, expect, ulps)
[nout, fname, rhs] = split_call(call);
[ok, outputs, message, identifier] = invoke(nout, rhs);
problem = '';
if strncmp(expect, 'error: ', 7)
    want = expect(8:end);
    if ok
        problem = ['expected the error "' want '", the call returned'];
    elseif ~strcmp(strip_prefix(message, fname), want)
        problem = ['expected the error "' want '", got "' message '"'];
    end
    return;
end
if strncmp(expect, 'id: ', 4)
    % "id: IDENTIFIER" or "id: IDENTIFIER TEXT", TEXT the exact message
    [want, text] = strtok(expect(5:end), ' ');
    text = text(2:end);
    if ok
        problem = ['expected the error ' want ', the call returned'];
    elseif ~strcmp(identifier, want)
        problem = ['expected the error ' want ', got ' identifier ' "' message '"'];
    elseif isempty(message)
        problem = ['the error ' want ' has no message'];
    elseif ~isempty(text) && ~strcmp(strip_prefix(message, fname), text)
        problem = ['expected the error ' want ' "' text '", got "' message '"'];
    end
    return;
end
if ~ok
    problem = ['the call ended with "' message '"'];
    return;
end
expected = parse_expected(expect);
if numel(outputs) ~= numel(expected)
    problem = sprintf('expected %d output(s), got %d', numel(expected), numel(outputs));
    return;
end
for k = 1:numel(expected)
    problem = compare_output(expected{k}, outputs{k}, sprintf('output %d', k), ulps);
    if ~isempty(problem)
        return;
    end
end
end

function [nout, fname, rhs] = split_call(call)
% The names on the left give the number of outputs; bitrevOrder goes
% through its class.
tokens = regexp(call, '^\s*(\[[^\]]*\]|[A-Za-z]\w*)\s*=(?!=)\s*(.*)$', 'tokens', 'once');
if isempty(tokens)
    nout = 0;
    rhs = strtrim(call);
else
    names = regexprep(tokens{1}, '[\[\]]', '');
    nout = numel(regexp(strtrim(names), '[\s,]+', 'split'));
    rhs = strtrim(tokens{2});
end
fname = regexp(rhs, '^[A-Za-z]\w*', 'match', 'once');
if strcmp(fname, 'bitrevOrder')
    rest = strtrim(rhs(numel(fname) + 1:end));
    if isempty(rest) || strcmp(regexprep(rest, '\s', ''), '()')
        rhs = 'callBitrevOrder(lowdiscset(1))';
    else
        rhs = ['callBitrevOrder(lowdiscset(1), ' rest(2:end)];
    end
end
end

function [ok, outputs, message, identifier] = invoke(nout, rhs)
ok = true;
outputs = {};
message = '';
identifier = '';
% Octave 7 hands an integer literal of 2^53 or more, typed straight into a
% MEX call, over as its raw integer bits; through a variable it arrives as
% the double it reads as.
[rhs, big] = lift_big_literals(rhs); %#ok<ASGLU> used by eval
try
    if nout == 0
        outputs = evaluate_bare(rhs, big);
    else
        outputs = cell(1, nout);
        [outputs{:}] = eval(rhs);
    end
catch err
    ok = false;
    message = err.message;
    identifier = err.identifier;
end
end

function [rhs, big] = lift_big_literals(rhs)
% Each integer literal of 16 digits or more becomes big{k}.
big = {};
[tokens, starts, ends] = regexp(rhs, '(?<![\w.])\d{16,}(?![\w.])', 'match', 'start', 'end');
for k = numel(tokens):-1:1
    big{k} = str2double(tokens{k});
    rhs = [rhs(1:starts(k) - 1) sprintf('big{%d}', k) rhs(ends(k) + 1:end)];
end
end

function outputs = evaluate_bare(rhs, big) %#ok<INUSD> used by eval
% A call that asks for no output; what it left in slot 1 becomes ans.
eval([rhs ';']);
if exist('ans', 'var')
    outputs = {ans}; %#ok<NOANS>
else
    outputs = {};
end
end

function text = strip_prefix(message, fname)
% Octave puts "NAME: " before a plug-in's message; MATLAB does not.
prefix = [fname ': '];
text = message;
if strncmp(text, prefix, numel(prefix))
    text = text(numel(prefix) + 1:end);
end
end

function problem = compare_output(expected, got, where, ulps)
problem = '';
if ~expected.present
    if ~(isnumeric(got) && isempty(got) && isequal(size(got), [0 0]))
        problem = [where ': expected an empty cell'];
    end
    return;
end
if expected.is_cell ~= iscell(got)
    problem = [where ': the class differs (' class(got) ')'];
    return;
end
if ~isequal(size(got), [expected.m expected.n])
    problem = sprintf('%s: expected size %dx%d, got %s', where, expected.m, expected.n, mat2str(size(got)));
    return;
end
if expected.is_cell
    for k = 1:numel(expected.cells)
        problem = compare_output(expected.cells{k}, got{k}, sprintf('%s cell %d', where, k), ulps);
        if ~isempty(problem)
            return;
        end
    end
    return;
end
if ~isa(got, 'double')
    problem = [where ': expected double, got ' class(got)];
    return;
end
for k = 1:numel(expected.values)
    problem = compare_value(expected.values{k}, got(k), ulps);
    if ~isempty(problem)
        problem = sprintf('%s element %d: %s', where, k, problem);
        return;
    end
end
end

function problem = compare_value(v, g, ulps)
% With an allowance, a double may be that many units in the last place off.
problem = '';
switch v.kind
    case 'bits'
        ok = strcmp(num2hex(g), v.hex) || within(g, hex2num(v.hex), ulps);
    case 'nan'
        ok = isnan(g);
    case 'exact'
        ok = strcmp(num2hex(g), num2hex(v.value)) || within(g, v.value, ulps);
    case 'tolerance'
        ok = abs(g - v.value) <= v.tolerance;
end
if ~ok
    problem = sprintf('expected %s, got 0x%s (%.17g)', v.text, num2hex(g), g);
end
end

function ok = within(g, e, ulps)
ok = ulps > 0 && ~isnan(g) && ~isnan(e) && ulp_distance(g, e) <= ulps;
end

function d = ulp_distance(a, b)
% The distance of the bit patterns read as ordered integers (sign and
% magnitude), as the C++ runner counts it: the doubles between a and b.
d = abs(ordered(a) - ordered(b));
end

function o = ordered(x)
u = typecast(x, 'uint64');
top = uint64(intmax('int64'));
o = int64(bitand(u, top));
if u > top
    o = -o;
end
end
