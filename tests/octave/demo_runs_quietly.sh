#!/bin/sh
# The demo script runs in Octave as make octave-demo runs it, with no
# warning (a script named like a core function draws one) and no error.
#
# usage: demo_runs_quietly.sh OCTAVE_CLI TOOLBOX_DIR EXAMPLES_DIR
octave=$1 toolbox=$2 examples=$3
out=$(cd "$examples" && "$octave" --no-gui --norc --no-history --quiet \
  --eval "addpath('$toolbox'); correlation_demo" 2>&1)
status=$?
echo "$out"
if [ "$status" != 0 ] || printf '%s\n' "$out" | grep -qi -E '^(warning|error)'; then
  echo "FAIL: the demo did not run cleanly (status $status)"
  exit 1
fi
