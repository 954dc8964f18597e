function [fits, limit] = resultFits(bytes)
%RESULTFITS  Whether a result of BYTES bytes fits the memory of one call.
%   [FITS, LIMIT] = RESULTFITS(BYTES): LIMIT is half the physical memory
%   (Inf where the host cannot tell), the same budget the stand-in host gives
%   one call; results up to 256 MB are not looked at.
limit = Inf;
fits = true;
if bytes <= 2^28
    return;
end
total = physical_memory();
if isfinite(total)
    limit = total / 2;
end
fits = bytes <= limit;
end

function total = physical_memory()
total = Inf;
try
    [~, sys] = memory();
    total = sys.PhysicalMemory.Total;
    return;
catch
end
fid = fopen('/proc/meminfo', 'r');
if fid < 0
    return;
end
text = fread(fid, Inf, 'char=>char')';
fclose(fid);
kb = regexp(text, 'MemTotal:\s*(\d+)\s*kB', 'tokens', 'once');
if ~isempty(kb)
    total = str2double(kb{1}) * 1024;
end
end
