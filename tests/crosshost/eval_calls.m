function eval_calls(in_file, out_file)
% Runs each call of in_file (lines NOUT<TAB>CALL) and writes one line per
% call to out_file: the outputs as "RxC hex hex ...", separated by " | ",
% or "error" when the call ended in an error.
fin = fopen(in_file, 'r');
fout = fopen(out_file, 'w');
while true
    line = fgetl(fin);
    if ~ischar(line)
        break;
    end
    parts = regexp(line, '\t', 'split');
    nout = str2double(parts{1});
    try
        o = cell(1, nout);
        eval(sprintf('[o{1:%d}] = %s;', nout, parts{2}));
        texts = cell(1, nout);
        for k = 1:nout
            v = o{k};
            h = cellstr(lower(num2hex(v(:))));
            texts{k} = sprintf('%dx%d%s', rows(v), columns(v), sprintf(' %s', h{:}));
        end
        fprintf(fout, '%s\n', strjoin(texts, ' | '));
    catch
        fprintf(fout, 'error\n');
    end
end
fclose(fin);
fclose(fout);
end
