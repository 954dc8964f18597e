function data = read_series(file)
% The numeric rows of a CSV file whose comment lines start with '#' and
% whose first other line names the columns.
fid = fopen(file, 'r');
data = [];
while true
    line = fgetl(fid);
    if ~ischar(line)
        break;
    end
    if ~isempty(line) && line(1) >= '0' && line(1) <= '9'
        data(end + 1, :) = sscanf(line, '%f,')'; %#ok<AGROW>
    end
end
fclose(fid);
end
