function varargout = callBitrevOrder(obj, varargin) %#ok<INUSL>
% Forwards to the private plug-in with the caller's number of outputs.
if nargout == 0
    bitrevOrder(varargin{:});
    if exist('ans', 'var')
        varargout{1} = ans; %#ok<NOANS>
    end
else
    varargout = cell(1, nargout);
    [varargout{:}] = bitrevOrder(varargin{:});
end
end
