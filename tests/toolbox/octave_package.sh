#!/usr/bin/env bash
# The Octave package as a user gets it: written by `make octave-pkg`, then
#   install  pkg install into a fresh prefix, pkg load, the Octave suite on
#            the installed copy, and the report its help names installed
#            with it;
#   build    unpacked, numtbx_build(OUTDIR) in Octave over an earlier build,
#            the suite on OUTDIR.
#
# usage: octave_package.sh install|build BUILD_DIR TARBALL CASES_DIR OCTAVE_TESTS_DIR OCTAVE_CLI
set -eu
mode=$1 build=$2 tarball=$3 cases=$4 octave_tests=$5 octave=$6
here=$(cd "$(dirname "$0")" && pwd)
cmake --build "$build" --target octave_pkg > /dev/null
place=$(mktemp -d)
trap 'rm -rf "$place"' EXIT
run() { "$octave" --no-gui --norc --no-history --quiet --eval "$1"; }

case "$mode" in
  install)
    # A local install with its own package list: nothing outside $place.
    setup="pkg('prefix', '$place/share', '$place/arch'); pkg('local_list', '$place/octave_packages');"
    run "$setup pkg('install', '-local', '$tarball');"
    # From the repository root, as a user working in the source tree.
    run "cd('$octave_tests/../..'); $setup pkg('load', 'numtbx'); addpath('$octave_tests');
         if ~strncmp(which('pairstat'), '$place', numel('$place')), disp('FAIL: pairstat is not the installed one'); exit(1); end
         if ~strncmp(which('pairstatsTiled'), '$place', numel('$place')), disp('FAIL: no pairstatsTiled in the package'); exit(1); end
         exit(run_octave_tests('', '$cases', 'installed package (pkg install)'))"
    installed=$(ls -d "$place"/share/numtbx-*)
    sh "$here/shipped_docs.sh" "installed package" "$installed" "$installed"
    ;;
  build)
    tar xzf "$tarball" -C "$place"
    source_dir=$(ls -d "$place"/numtbx-*)
    # Into a folder that an earlier build left, its doc/ included.
    mkdir -p "$place/toolbox/doc"
    run "cd('$source_dir'); numtbx_build('$place/toolbox');"
    [ -f "$place/toolbox/pairstatsTiled.m" ] || { echo "FAIL: numtbx_build wrote no pairstatsTiled.m"; exit 1; }
    [ ! -e "$place/toolbox/doc/doc" ] || { echo "FAIL: numtbx_build into an earlier build wrote doc/doc"; exit 1; }
    sh "$here/shipped_docs.sh" "numtbx_build output" "$place/toolbox" "$place/toolbox" || exit 1
    run "addpath('$octave_tests'); exit(run_octave_tests('$place/toolbox', '$cases', 'numtbx_build output'))"
    ;;
esac
