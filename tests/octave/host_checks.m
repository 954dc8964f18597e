function checks = host_checks()
% Checks that need the host language: inputs unchanged after a call, calls
% that ask for no output, and agreement with the host's own functions
% within the accuracy each plug-in promises. Each check returns [ok, what];
% run_checks runs them.
checks = {@inputs_unchanged, @no_output_sets_ans, @bitrev_is_private, @lanczoslog_vs_gammaln, ...
          @incomplete_beta_vs_betainc, @pairstat_vs_corr, @tailt_vs_exact_tail, @rsignif_vs_atanh, ...
          @pairstats_large_outputs, @pairstats_zeros_shadowed};
end

function [ok, what] = inputs_unchanged()
what = 'inputs keep their values, a negative t its sign';
x = [1 2 3 4]; y = [1 3 2 4]; df = 2;
pairstat(x, y, df);
t = -2; d = 10;
tailt(t, d);
bases = [5; 3];
callBitrevOrder(lowdiscset(1), bases);
r = -0.5;
[~, ~] = rsignif(r, 10, 1e-20);
ok = isequal(num2hex(x), num2hex([1 2 3 4])) && isequal(y, [1 3 2 4]) && df == 2 && ...
     strcmp(num2hex(t), num2hex(-2)) && d == 10 && isequal(bases, [5; 3]) && r == -0.5;
end

function [ok, what] = no_output_sets_ans()
what = 'a call that asks for no output still gives its result as ans';
lanczoslog(1);
first = ans; %#ok<NOANS>
rsignif(0.5, 10, 0);
ok = isequal(size(first), [1 1]) && exist('ans', 'var') == 1;
end

function [ok, what] = bitrev_is_private()
% Outside the class only their help files are found (help bitrevOrder), and
% a call there ends in an error.
what = 'bitrevOrder, radicalInverse and scrambleOrder are reachable only through @lowdiscset';
ok = ~any([exist('bitrevOrder'), exist('radicalInverse'), exist('scrambleOrder')] == 3); %#ok<EXIST>
for name = {'bitrevOrder', 'radicalInverse', 'scrambleOrder'}
    try
        feval(name{1}, 5);
        ok = false;
    catch err
        ok = ok && strcmp(err.identifier, 'numtbx:lowdiscset:privatePlugin');
    end
end
end

function [ok, what] = lanczoslog_vs_gammaln()
xs = logspace(-6, 3, 400);
worst = 0;
for k = 1:numel(xs)
    worst = max(worst, abs(lanczoslog(xs(k)) - gammaln(xs(k))));
end
ok = worst <= 2e-10;
what = sprintf('lanczoslog within 2e-10 of gammaln on [1e-6, 1000] (worst %.3g)', worst);
end

function [ok, what] = incomplete_beta_vs_betainc()
% Points where the continued fraction converges: x < (a + 1) / (a + b + 2).
% Three log-gamma values, each within 2e-10, bound the factor's relative error.
points = [2 3 0.2; 0.5 0.5 0.2; 5 2 0.5; 1 4 0.1; 10 10 0.4];
worst = 0;
for k = 1:size(points, 1)
    a = points(k, 1); b = points(k, 2); p = points(k, 3);
    worst = max(worst, abs(frontfactor(a, b, p) * contfrac(a, b, p) / a - betainc(p, a, b)));
end
ok = worst <= 1e-9;
what = sprintf('frontfactor * contfrac / a within 1e-9 of betainc (worst %.3g)', worst);
end

function [ok, what] = pairstat_vs_corr()
x = sin(1:50);
y = cos((1:50) / 3) + x / 2;
row = pairstat(x, y, 48);
difference = abs(row(1) - corr(x', y'));
ok = difference <= 1e-14;
what = sprintf('pairstat r within 1e-14 of corr (%.3g)', difference);
end

function [ok, what] = tailt_vs_exact_tail()
% The exact upper tail is 0.5 * I(df / (df + t^2); df/2, 1/2) for t > 0.
cases = [2 10; 1 30; 3 5; 0.5 5; 4 8; 2.5 20];
worst = 0;
for k = 1:size(cases, 1)
    t = cases(k, 1); df = cases(k, 2);
    worst = max(worst, abs(tailt(t, df) - 0.5 * betainc(df / (df + t^2), df / 2, 0.5)));
end
ok = worst <= 5e-4;
what = sprintf('tailt within 5e-4 of the exact tail for df >= 5 (worst %.3g)', worst);
end

function [ok, what] = rsignif_vs_atanh()
[~, z] = rsignif(0.3, 10, 0);
ok = abs(z - atanh(0.3)) <= 2 * eps(atanh(0.3));
what = 'rsignif z within 2 units in the last place of atanh';
end

function [ok, what] = pairstats_large_outputs()
% Outputs of 2^16 elements and more come from the host's own zeros (a plug-in
% array below that): each entry has the bits of pairstat on its pair, and
% P those of 2 * tprob(abs(T), df), in both forms; outputs of two calls hold
% their own data. Rows and columns 1, 2, 128, 255 and 256 of 256 x 256
% (2^16 elements) and of 255 x 256 (one element below), in the Y form.
what = 'pairstats outputs of 2^16 elements and more (made by the host) and below it, entry by entry as pairstat';
n = 40; df = n - 2;
X = sin(0.01 * (1:n)' * (1:256)) + 0.001 * mod((1:n)' * (1:256), 7);
Y = cos(0.013 * (1:n)' * (1:256));
ok = true;
forms = {{X}, {X(:, 1:255), Y}};
for f = 1:numel(forms)
    args = forms{f};
    A = args{1}; B = args{end};
    [R, Z, T, P] = pairstats(args{:}, df);
    ok = ok && isequal(size(R), [columns(A), columns(B)]);
    pick = unique([1 2 128 columns(A) - 1 columns(A)]);
    for i = 1:rows(R)
        for j = pick
            ok = ok && same_entry(R, Z, T, P, i, j, pairstat(A(:, i), B(:, j), df), df);
            if i <= columns(B) && j <= rows(R)
                ok = ok && same_entry(R, Z, T, P, j, i, pairstat(A(:, j), B(:, i), df), df);
            end
        end
    end
end
R1 = pairstats(X, df);
R2 = pairstats(X, df);
keep = R2(1);
R1(1) = 5;
ok = ok && R2(1) == keep && R1(1) == 5;
end

function ok = same_entry(R, Z, T, P, i, j, row, df)
ok = strcmp(num2hex(R(i, j)), num2hex(row(1))) && strcmp(num2hex(Z(i, j)), num2hex(row(2))) && ...
     strcmp(num2hex(T(i, j)), num2hex(row(3))) && ...
     strcmp(num2hex(P(i, j)), num2hex(2 * tprob(abs(row(3)), df)));
end

function [ok, what] = pairstats_zeros_shadowed()
% A function named zeros on the path is not what makes pairstats' outputs:
% this one counts its calls and gives the built-in's array.
what = 'pairstats does not call a function named zeros on the path, and gives the same bits with it there';
X = sin(0.01 * (1:30)' * (1:300));
before = pairstats(X, 28);
folder = tempname();
mkdir(folder);
fid = fopen(fullfile(folder, 'zeros.m'), 'w');
fprintf(fid, 'function z = zeros(varargin)\nglobal numtbx_zeros_calls\nnumtbx_zeros_calls = numtbx_zeros_calls + 1;\nz = builtin(''zeros'', varargin{:});\nend\n');
fclose(fid);
global numtbx_zeros_calls
numtbx_zeros_calls = 0;
warned = warning('off', 'Octave:shadowed-function');
addpath(folder);
zeros(3);
shadowed = numtbx_zeros_calls == 1;
after = pairstats(X, 28);
calls = numtbx_zeros_calls;
rmpath(folder);
warning(warned);
clear -global numtbx_zeros_calls
delete(fullfile(folder, 'zeros.m'));
rmdir(folder);
ok = shadowed && calls == 1 && isequal(num2hex(after(:)), num2hex(before(:)));
end
