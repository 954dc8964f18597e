function outputs = parse_expected(text)
% Reads the EXPECT column of a case: outputs RxC[v ...] and RxC{o ...}.
outputs = {};
pos = 1;
while true
    pos = skip_blanks(text, pos);
    if pos > numel(text)
        break;
    end
    [outputs{end + 1}, pos] = parse_output(text, pos); %#ok<AGROW>
end
end

function pos = skip_blanks(text, pos)
while pos <= numel(text) && text(pos) == ' '
    pos = pos + 1;
end
end

function [o, pos] = parse_output(text, pos)
o = struct('present', true, 'is_cell', false, 'm', 0, 'n', 0, 'values', {{}}, 'cells', {{}});
pos = skip_blanks(text, pos);
if text(pos) == '-'
    o.present = false;
    pos = pos + 1;
    return;
end
size_text = regexp(text(pos:end), '^\d+x\d+', 'match', 'once');
if isempty(size_text)
    error('cases:syntax', 'expected a size RxC at "%s"', text(pos:end));
end
dims = sscanf(size_text, '%dx%d');
o.m = dims(1);
o.n = dims(2);
pos = pos + numel(size_text);
opening = text(pos);
pos = pos + 1;
if opening == '['
    while true
        pos = skip_blanks(text, pos);
        if text(pos) == ']'
            pos = pos + 1;
            break;
        end
        token = regexp(text(pos:end), '^[^\s\]]+', 'match', 'once');
        o.values{end + 1} = parse_value(token);
        pos = pos + numel(token);
    end
elseif opening == '{'
    o.is_cell = true;
    while true
        pos = skip_blanks(text, pos);
        if text(pos) == '}'
            pos = pos + 1;
            break;
        end
        [o.cells{end + 1}, pos] = parse_output(text, pos);
    end
else
    error('cases:syntax', 'expected [ or { in "%s"', text);
end
end

function v = parse_value(token)
v = struct('text', token, 'kind', 'exact', 'hex', '', 'value', 0, 'tolerance', 0);
parts = regexp(token, '~', 'split');
head = parts{1};
if strncmp(head, '0x', 2)
    if numel(parts) > 1
        error('cases:syntax', 'a bit pattern is exact; a host''s allowance goes in allowances.tsv: %s', token);
    end
    v.hex = lower(head(3:end));
    v.kind = 'bits';
    return;
end
v.value = str2double(head);
if numel(parts) > 1
    v.kind = 'tolerance';
    v.tolerance = str2double(parts{2});
elseif isnan(v.value)
    v.kind = 'nan';
end
end
