function disp(p)
%DISP  Show a low-discrepancy point set.
%   DISP(P) prints the properties of the LOWDISCSET P: its dimension d,
%   its bases (the first and last few when there are many), its kind and
%   its seed.
%
%   See also lowdiscset.
bases = p.bases;
if numel(bases) <= 12
    shown = mat2str(bases);
else
    shown = sprintf('[%s ... %d] (%d primes)', strtrim(sprintf('%d ', bases(1:5))), bases(end), numel(bases));
end
seed = '[]';
if ~isempty(p.seed)
    seed = sprintf('%d', p.seed);
end
fprintf('  lowdiscset with properties:\n\n');
fprintf('        d: %d\n', p.d);
fprintf('    bases: %s\n', shown);
fprintf('     kind: ''%s''\n', p.kind);
fprintf('     seed: %s\n', seed);
end
