function ok = same_q(S, R, P, pairs, alpha, upper)
% The Benjamini-Hochberg q-values from every p-value of the pairs, by their
% definition, q(k) = min over k' >= k of min(1, m p(k') / k'), and the
% pairs with q <= alpha (upper: the pairs i < j only).
if upper
    pairs = triu(pairs, 1);
end
p = P(pairs);
m = numel(p);
[sorted, order] = sort(p);
q = zeros(m, 1);
running = 1;
for k = m:-1:1
    running = min(running, m / k * sorted(k));
    q(k) = running;
end
qall = zeros(size(P));
idx = find(pairs);
qall(idx(order)) = q;
keep = false(size(P));
keep(idx) = qall(idx) <= alpha;
[i, j] = find(keep);
ok = isstruct(S) && isfield(S, 'q') && isequal(S.i, i) && isequal(S.j, j) && ...
     same_bits({S.r, S.p}, {R(keep), P(keep)}) && ...
     all(abs(S.q - qall(keep)) <= 1e-14 * qall(keep));
end
