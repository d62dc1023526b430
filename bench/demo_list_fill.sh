#!/bin/sh
# Fills the demo's list with 1,000,000 found-file rows off screen, next to the finder's search that
# found them, and reports times and memory; /usr/bin/time -v adds the process's own peak.
# usage: bench/demo_list_fill.sh [BUILD_DIR] [ARGS for demo_list_fill_bench...]
set -eu
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${1:-$ROOT/build}
[ $# -gt 0 ] && shift
cmake --build "$BUILD" --target demo_list_fill_bench >/dev/null
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
/usr/bin/time -v "$BUILD/bench/demo_list_fill_bench" "$@" 2>&1 |
  grep -v -e 'XDG_RUNTIME_DIR' -e 'propagateSizeHints' |
  grep -E -v '^\s+(Average|Socket|Signals|Swaps|File system|Voluntary|Involuntary|Page size|Exit|Major|Minor|Percent|System time|User time)'
