function ok = same_pairs(S, R, P, mask)
% S holds the pairs of mask in find's order, r and p with the bits of R and P.
[i, j] = find(mask);
ok = isstruct(S) && all(isfield(S, {'i', 'j', 'r', 'p'})) && isequal(S.i, i) && isequal(S.j, j) && ...
     same_bits({S.r, S.p}, {R(mask), P(mask)});
end
