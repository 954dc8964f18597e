function ok = same_pairs(S, R, P, mask, N)
% S holds the pairs of mask in find's order, r and p with the bits of R and P;
% with N (the rows of each pair, 'Rows', 'pairwise') S.n holds N's, and
% without it S has no n.
[i, j] = find(mask);
ok = isstruct(S) && all(isfield(S, {'i', 'j', 'r', 'p'})) && isequal(S.i, i) && isequal(S.j, j) && ...
     same_bits({S.r, S.p}, {R(mask), P(mask)});
if nargin > 4
    ok = ok && isfield(S, 'n') && same_bits({S.n}, {N(mask)});
else
    ok = ok && ~isfield(S, 'n');
end
end
