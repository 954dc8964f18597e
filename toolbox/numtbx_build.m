function numtbx_build(outdir)
%NUMTBX_BUILD  Build the numtbx toolbox from its sources with this host's mex.
%   NUMTBX_BUILD(OUTDIR) compiles every plug-in of numtbx with the host's
%   own mex command (MATLAB's mex, or Octave's mex/mkoctfile) and writes a
%   complete toolbox folder OUTDIR: the plug-ins with their help files,
%   Contents.m and the point-set class @lowdiscset with its private
%   plug-in. Add OUTDIR to the path to use it.
%
%   Run it from the unpacked source package numtbx-VERSION.tar.gz (the
%   folder that holds this file, src/ and inst/).
%
%   The arithmetic of every plug-in follows its written order of
%   operations, so the compiler must not contract a*b + c into a fused
%   multiply-add nor apply value-changing optimisations: the build passes
%   -ffp-contract=off and -O2 to GCC or Clang (never -ffast-math), and
%   /fp:precise to Microsoft's compiler.
%
%   Example:
%     numtbx_build(fullfile(tempdir, 'numtbx'));
%     addpath(fullfile(tempdir, 'numtbx'));
%     pairstat([1 2 3 4], [1 3 2 4], 2)
%
%   See also MEX.
if nargin ~= 1 || ~ischar(outdir) || isempty(outdir)
    error('numtbx:build:outdir', 'numtbx_build takes one input: the folder to build the toolbox in.');
end
here = fileparts(mfilename('fullpath'));
src = fullfile(here, 'src');
inst = fullfile(here, 'inst');
[includes, plugins] = read_manifest(fullfile(src, 'numtbx_sources.txt'));

if ~exist(outdir, 'dir')
    mkdir(outdir);
end
copyfile(fullfile(inst, '*'), outdir);

octave = exist('OCTAVE_VERSION', 'builtin') ~= 0;
% The plug-ins include the host's own mex.h; the message classes of
% bitrevOrder are compiled into it (NUMTBX_STATIC_HOST).
if octave
    flags = {'-DNUMTBX_HOST_OCTAVE', '-DNUMTBX_STATIC_HOST'};
else
    flags = {'-DNUMTBX_HOST_MEX_H', '-DNUMTBX_STATIC_HOST'};
end
for k = 1:numel(includes)
    flags{end + 1} = ['-I' fullfile(src, includes{k})]; %#ok<AGROW>
end
if octave
    old_flags = getenv('CXXFLAGS');
    setenv('CXXFLAGS', '-O2 -ffp-contract=off -Wall');
    restore = onCleanup(@() setenv('CXXFLAGS', old_flags));
else
    flags = [flags, compiler_flags()];
end

for k = 1:numel(plugins)
    p = plugins(k);
    folder = outdir;
    if ~isempty(p.class)
        folder = fullfile(outdir, ['@' p.class], 'private');
        if ~exist(folder, 'dir')
            mkdir(folder);
        end
    end
    sources = cellfun(@(s) fullfile(src, s), p.sources, 'UniformOutput', false);
    if octave
        args = [flags, sources, {'-o', fullfile(folder, [p.name '.mex'])}];
    else
        dims = '-compatibleArrayDims';
        if p.large
            dims = '-largeArrayDims';
        end
        args = [{dims, '-outdir', folder, '-output', p.name}, flags, sources];
    end
    fprintf('numtbx_build: %s\n', p.name);
    mex(args{:});
end
end

function flags = compiler_flags()
% MATLAB's mex takes the compiler's flags as NAME=VALUE arguments.
flags = {'CXXFLAGS=$CXXFLAGS -ffp-contract=off', 'CXXOPTIMFLAGS=-O2 -DNDEBUG'};
try
    compiler = mex.getCompilerConfigurations('C++', 'Selected');
    if ~isempty(compiler) && strncmpi(compiler(1).ShortName, 'MSVC', 4)
        flags = {'COMPFLAGS=$COMPFLAGS /fp:precise', 'OPTIMFLAGS=/O2 /DNDEBUG'};
    end
catch
    % No compiler configuration to read: keep the GCC flags.
end
end

function [includes, plugins] = read_manifest(file)
% Lines "include FOLDER" and "plugin NAME CLASS|- LARGE_DIMS SOURCE...".
fid = fopen(file, 'r');
if fid < 0
    error('numtbx:build:manifest', 'Cannot read %s: run numtbx_build from the unpacked source package.', file);
end
closer = onCleanup(@() fclose(fid));
includes = {};
plugins = struct('name', {}, 'class', {}, 'large', {}, 'sources', {});
while true
    line = fgetl(fid);
    if ~ischar(line)
        break;
    end
    words = strsplit(strtrim(line));
    if isempty(words{1}) || words{1}(1) == '#'
        continue;
    end
    switch words{1}
        case 'include'
            includes{end + 1} = words{2}; %#ok<AGROW>
        case 'plugin'
            class_name = words{3};
            if strcmp(class_name, '-')
                class_name = '';
            end
            plugins(end + 1) = struct('name', words{2}, 'class', class_name, ...
                                      'large', strcmp(words{4}, '1'), 'sources', {words(5:end)}); %#ok<AGROW>
    end
end
end
