#!/bin/sh
# Makes the tests' wine prefix ($WINEPREFIX) when it is not there yet, with
# what wine prints while it makes one discarded. wine writes those lines
# ("created the configuration directory", "configuration ... has been
# updated", a 32-bit rundll32 it cannot start without wine32) on the first
# start in a new prefix whatever WINEDEBUG says, so without this step they
# land in the output of whichever test starts wine first.
#
# usage: wine_prefix.sh WINE
set -eu
WINE=$1
[ -f "$WINEPREFIX/system.reg" ] && exit 0
"$WINE" wineboot --init >/dev/null 2>&1
# The registry files are written when the prefix's wineserver ends.
server=$(dirname "$WINE")/wineserver
[ -x "$server" ] || server=$(command -v wineserver || true)
[ -z "$server" ] || "$server" -w
[ -f "$WINEPREFIX/system.reg" ] || { echo "wine_prefix.sh: wineboot made no prefix in $WINEPREFIX" >&2; exit 1; }
