function tiled_fail(id, varargin)
% The errors of pairstatsTiled: identifier numtbx:pairstatsTiled:ID, the
% text formatted as by error.
error(['numtbx:pairstatsTiled:' id], varargin{:});
end
