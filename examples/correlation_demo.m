% The demo analysis in the host language: run it with the toolbox folder on
% the path (make octave-demo does this for Octave).
data = read_series(fullfile(fileparts(mfilename('fullpath')), 'data', 'us_macro_quarterly.csv'));
unemp = data(:, 3)';
infl = data(:, 4)';
n = numel(unemp);
df = n - 2;

fprintf('Unemployment and inflation, United States, quarterly %dQ%d-%dQ%d (%d quarters)\n', ...
        data(1, 1), data(1, 2), data(end, 1), data(end, 2), n);
row = pairstat(unemp, infl, df);
fprintf('\npairstat: the series against each other\n');
fprintf('  %-34s %14.6g   %s\n', 'Pearson''s r', row(1), 'how closely the two move together (-1..1)');
fprintf('  %-34s %14.6g   %s\n', 'Fisher''s z = artanh r', row(2), 'r on a scale where its error is near normal');
fprintf('  %-34s %14.6g   %s\n', sprintf('Student''s t, df = %d', df), row(3), 'r against its own noise');

fprintf('\ntailt: how surprising t is if the series were unrelated\n');
fprintf('  %-34s %14.6g   %s\n', 'Pr(T > t)', tailt(row(3), df), 'one-sided tail, closed approximation');

[t, z] = rsignif(row(1), df, 1e-20);
fprintf('\nrsignif: the same r given directly\n');
fprintf('  %-34s %14.6g\n  %-34s %14.6g\n', 'Student''s t', t, 'Fisher''s z', z);

[~, ~, ~, P] = pairstats([unemp' infl'], df);
fprintf('\ntprob: the exact Student-t probability\n');
fprintf('  %-34s %14.6g   %s\n', 'Pr(T > t)', tprob(row(3), df), 'one-sided tail, exact (tailt above approximates it)');
fprintf('  %-34s %14.6g   %s\n', 'Pr(|T| > |t|)', P(1, 2), 'two-sided, the P output of pairstats');

% Every pair of six series at once: each entry the bits of pairstat on its pair.
series = read_series(fullfile(fileparts(mfilename('fullpath')), 'data', 'us_macro_series.csv'));
names = {'gdp', 'cons', 'inv', 'unemp', 'infl', 'tbill'};
R = pairstats(series(:, 3:8), size(series, 1) - 2);
fprintf('\npairstats: Pearson''s r of six quarterly series (growth of real GDP, consumption, investment;\n');
fprintf('  unemployment, inflation, treasury-bill rate)\n        %s\n', sprintf('%8s', names{:}));
for i = 1:6
    fprintf('  %-6s%s\n', names{i}, sprintf('%8.3f', R(i, :)));
end
