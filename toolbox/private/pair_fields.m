function fields = pair_fields(with_n)
% The columns of the significant pairs: n, the rows of each pair, under
% 'Rows', 'pairwise' only.
fields = {'i', 'j', 'r', 'p', 'n'};
if ~with_n
    fields = fields(1:4);
end
end
