function wrong_host(name, folder)
% Ends a call of the plug-in NAME that reached its help file instead: the
% plug-in is missing beside the file, so the folder was built for another
% host. The error names the toolbox folder this host needs. FOLDER is
% where the plug-in belongs: by default the toolbox folder above this
% private one; the help files of a class's private plug-ins, which run the
% copy of this file beside them, pass their own folder.
if nargin < 2
    folder = fileparts(fileparts(mfilename('fullpath')));
end
if exist('OCTAVE_VERSION', 'builtin')
    needed = 'toolbox-octave';
elseif ispc
    needed = 'toolbox-win64';
else
    needed = 'toolbox';
end
error(['numtbx:' name ':WrongHost'], ['No %s.%s beside %s: this folder holds the plug-ins of another host. ' ...
      'Add the toolbox''s folder %s to the path instead.'], name, mexext, folder, needed);
end
