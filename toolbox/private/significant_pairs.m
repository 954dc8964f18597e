function S = significant_pairs(parts, job, opt)
% The tiles' pairs in the column-major order of find, and under 'Adjust',
% 'BH' the q-values of Benjamini and Hochberg over all job.pairs pairs. A
% pair with p > alpha has m p / k > alpha at every rank k <= m, so the
% q-value of a pair with q <= alpha is the same from the kept pairs alone
% as from all the p-values.
fields = pair_fields(job.with_n);
pieces = cellfun(@(s) cellfun(@(f) s.(f), fields', 'UniformOutput', false), parts, 'UniformOutput', false);
S = pair_struct([pieces{:}], job.with_n);
if ~strcmp(opt.adjust, 'BH')
    return;
end
[sorted, order] = sort(S.p);
q = sorted * job.pairs ./ (1:numel(sorted))';
q = min(1, flipud(cummin(flipud(q))));
S.q = zeros(size(S.p));
S.q(order) = q;
keep = S.q <= opt.alpha;
for f = [fields, {'q'}]
    S.(f{1}) = S.(f{1})(keep);
end
end
