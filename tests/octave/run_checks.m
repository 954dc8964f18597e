function [passed, failed] = run_checks(checks)
% Runs each check (a function returning [ok, what]) and counts the results;
% an error in a check is its failure.
passed = 0;
failed = 0;
for k = 1:numel(checks)
    try
        [ok, what] = checks{k}();
    catch err
        ok = false;
        what = [func2str(checks{k}) ': ' err.message];
    end
    if ok
        passed = passed + 1;
    else
        failed = failed + 1;
        fprintf('FAIL check: %s\n', what);
    end
end
end
