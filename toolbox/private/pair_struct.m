function S = pair_struct(parts, with_n)
% Columns i, j, r and p (and n) from a cell of pieces, a column of it a
% piece in the order of pair_fields (a fifth row, n, is used with_n);
% none: 0-by-1 each.
fields = pair_fields(with_n);
S = struct();
for f = 1:numel(fields)
    S.(fields{f}) = zeros(0, 1);
    if ~isempty(parts)
        S.(fields{f}) = vertcat(zeros(0, 1), parts{f, :});
    end
end
end
