#!/bin/bash
# Ctrl-C during pairstatsTiled with 'Workers' ends the call within a couple
# of seconds and leaves no worker process: SIGINT goes to the whole process
# group, as a terminal sends it, once the first tile is back.
#
# usage: tiled_interrupt.sh OCTAVE_CLI TOOLBOX_DIR
octave=$1 toolbox=$2
log=$(mktemp)
setsid "$octave" --no-gui --norc --no-history --quiet --eval "pkg load parallel; addpath('$toolbox'); \
  randn('state', 3); X = randn(3000, 6000); \
  R = pairstatsTiled(X, 2998, 'Workers', 4, 'Threads', 1, 'Tile', 60, 'Progress', true); disp('the call finished')" \
  > "$log" 2>&1 &
leader=$!
cleanup() { pkill -9 -g "$leader" 2>/dev/null; rm -f "$log"; }
trap cleanup EXIT
for i in $(seq 600); do grep -q 'pairstatsTiled: 1 of' "$log" && break; sleep 0.1; done
if ! grep -q 'pairstatsTiled: 1 of' "$log"; then
  cat "$log"; echo "FAIL: no tile came back within 60 s"; exit 1
fi
workers=$(pgrep -g "$leader" | wc -l)
kill -INT -- -"$leader"
sent=$(date +%s%N)
for i in $(seq 100); do pgrep -g "$leader" > /dev/null || break; sleep 0.05; done
took=$(( ($(date +%s%N) - sent) / 1000000 ))
left=$(pgrep -g "$leader" | wc -l)
cat "$log"
echo "interrupt: $workers processes before, $left left ${took} ms after SIGINT"
if [ "$left" != 0 ] || [ "$took" -gt 3000 ] || grep -q 'the call finished' "$log" || [ "$workers" -lt 5 ]; then
  echo "FAIL: Ctrl-C did not end the call with its worker processes"; exit 1
fi
