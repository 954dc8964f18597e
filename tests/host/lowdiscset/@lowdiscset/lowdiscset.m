function obj = lowdiscset()
% Minimal point-set class of the tests: only its methods can reach the
% private plug-in bitrevOrder.
obj = class(struct(), 'lowdiscset');
end
