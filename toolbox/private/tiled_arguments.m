function [X, Y, df, opt] = tiled_arguments(X, rest)
% The arguments of pairstatsTiled after X (rest): Y, df and the options,
% checked; under 'Rows', 'complete' the rows with a NaN made rows of NaN.
first_name = find(cellfun(@ischar, rest), 1);
if isempty(first_name)
    first_name = numel(rest) + 1;
end
positional = rest(1:first_name - 1);
names = rest(first_name:end);
% As in pairstats: after X, a scalar or [] is df, anything else Y; df []
% (or none) is each pair's rows - 2.
Y = [];
df = [];
if numel(positional) == 1 && numel(positional{1}) > 1
    Y = positional{1};
elseif numel(positional) == 1
    df = positional{1};
elseif numel(positional) == 2
    Y = positional{1};
    df = positional{2};
elseif numel(positional) > 2
    tiled_fail('NumInputs', 'pairstatsTiled takes X, then Y, df or both, then name-value options.');
end
has_y = ~isempty(Y) || numel(positional) == 2;
check_real_double(X, 'X');
if has_y
    check_real_double(Y, 'Y');
end
check_real_double(df, 'df');
if ~ismatrix(X) || ~ismatrix(Y)
    tiled_fail('NotMatrix', 'X and Y must be matrices (two dimensions).');
end
if isempty(X) || (has_y && isempty(Y))
    tiled_fail('Empty', 'X and Y must not be empty.');
end
if has_y && size(X, 1) ~= size(Y, 1)
    tiled_fail('RowMismatch', 'X has %d rows and Y %d; they must have the same number.', size(X, 1), size(Y, 1));
end

opt = struct('tile', 0, 'workers', 0, 'has_cluster', false, 'cluster', [], 'threads', 0, ...
             'progress', false, 'allow_insecure', false, 'alpha', NaN, 'adjust', 'none', ...
             'rows', 'all', 'tail', 'both', 'type', 'pearson');
if mod(numel(names), 2) ~= 0
    tiled_fail('OptionValue', 'The option ''%s'' has no value.', names{end});
end
for k = 1:2:numel(names)
    name = names{k};
    value = names{k + 1};
    if ~ischar(name)
        tiled_fail('OptionName', 'Option names must be text; argument %d is not.', first_name + k);
    end
    switch lower(name)
        case 'tile'
            opt.tile = whole_number(value, 'Tile');
        case 'workers'
            opt.workers = whole_number(value, 'Workers');
        case 'threads'
            opt.threads = whole_number(value, 'Threads');
        case 'cluster'
            opt.has_cluster = true;
            opt.cluster = value;
        case 'progress'
            opt.progress = flag(value, 'Progress');
        case 'allowinsecure'
            opt.allow_insecure = flag(value, 'AllowInsecure');
        case 'alpha'
            if ~isa(value, 'double') || ~isreal(value) || ~isscalar(value) || ~(value >= 0 && value <= 1)
                tiled_fail('OptionValue', 'The value of ''Alpha'' must be a real double from 0 to 1.');
            end
            opt.alpha = value;
        case 'adjust'
            if ~ischar(value) || ~any(strcmpi(value, {'none', 'BH'}))
                tiled_fail('OptionValue', 'The value of ''Adjust'' must be ''none'' or ''BH''.');
            end
            opt.adjust = upper(value);
        case 'rows'
            opt.rows = one_of(value, 'Rows', {'all', 'complete', 'pairwise'});
        case 'tail'
            opt.tail = one_of(value, 'Tail', {'both', 'right', 'left'});
        case 'type'
            opt.type = one_of(value, 'Type', {'pearson', 'spearman', 'kendall'});
        otherwise
            tiled_fail('OptionName', ['Unknown option ''%s''; the options are Tile, Workers, Cluster, Threads, ' ...
                       'Progress, AllowInsecure, Alpha, Adjust, Rows, Tail and Type.'], name);
    end
end
% The options every tile's pairstats call gets.
opt.forward = {'Rows', opt.rows, 'Tail', opt.tail, 'Type', opt.type};
% 'complete' on the whole call: a row with a NaN anywhere in X or Y is made
% a row of NaN in both, so that every tile drops it whichever columns it
% holds (an 'Alpha' tile of X alone holds only those up to its last).
if strcmp(opt.rows, 'complete')
    gap = any(isnan(X), 2);
    if has_y
        gap = gap | any(isnan(Y), 2);
    end
    if any(gap)
        X(gap, :) = NaN;
        if has_y
            Y(gap, :) = NaN;
        end
    end
end
if opt.workers > 0 && opt.has_cluster
    tiled_fail('WorkersAndCluster', 'Give ''Workers'' or ''Cluster'', not both.');
end
if strcmp(opt.adjust, 'BH') && isnan(opt.alpha)
    tiled_fail('OptionValue', '''Adjust'', ''BH'' needs ''Alpha'', the level of the q-values kept.');
end
end

function check_real_double(v, what)
if ~isa(v, 'double') || ~isreal(v) || issparse(v)
    tiled_fail('NotRealDouble', '%s is not a real full double array.', what);
end
end

function v = one_of(value, name, values)
if ~ischar(value) || ~any(strcmpi(value, values))
    tiled_fail('OptionValue', 'The value of ''%s'' must be one of %s.', name, strjoin(values, ', '));
end
v = lower(value);
end

function n = whole_number(value, name)
if ~isnumeric(value) || ~isreal(value) || ~isscalar(value) || ~(value >= 1) || value ~= fix(value) || isinf(value)
    tiled_fail('OptionValue', 'The value of ''%s'' must be a positive whole number.', name);
end
n = double(value);
end

function tf = flag(value, name)
if ~(islogical(value) || isnumeric(value)) || ~isscalar(value) || ~(value == 0 || value == 1)
    tiled_fail('OptionValue', 'The value of ''%s'' must be true or false.', name);
end
tf = logical(value);
end
