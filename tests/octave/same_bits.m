function ok = same_bits(got, want)
% Every bit alike, but any NaN for NaN: which NaN comes out where a NaN of
% the data meets one that an operation makes is not fixed (pairstats' help).
ok = true;
for k = 1:numel(want)
    a = got{k};
    b = want{k};
    ok = ok && isa(a, 'double') && isequal(size(a), size(b)) && ...
         all(typecast(a(:), 'uint64') == typecast(b(:), 'uint64') | (isnan(a(:)) & isnan(b(:))));
end
end
