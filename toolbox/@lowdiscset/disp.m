function disp(p)
%DISP  Show a low-discrepancy point set.
%   DISP(P) prints the dimension, the bases and whether the digits are
%   permuted.
kind = 'digits not permuted';
if p.permuted
    kind = 'digits permuted by bit reversal';
end
fprintf('  %d-dimensional lowdiscset, bases %s; %s\n', p.dimension, mat2str(p.bases), kind);
end
