function wrong_host(name)
% Ends a call of the plug-in NAME that reached its help file instead: the
% plug-in is missing beside the file, so the folder was built for another
% host. The error names the toolbox folder this host needs.
if exist('OCTAVE_VERSION', 'builtin')
    folder = 'toolbox-octave';
elseif ispc
    folder = 'toolbox-win64';
else
    folder = 'toolbox';
end
error(['numtbx:' name ':WrongHost'], ['No %s.%s beside %s: this folder holds the plug-ins of another host. ' ...
      'Add the toolbox''s folder %s to the path instead.'], name, mexext, fileparts(fileparts(mfilename('fullpath'))), folder);
end
