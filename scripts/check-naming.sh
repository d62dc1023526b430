#!/bin/sh
# Checks the pack's own names against the convention in .clang-tidy: only the naming checks,
# on every source file of the build's compile commands, in parallel. With --fix it renames
# what does not follow the convention, every use included, across the tree.
# Usage: scripts/check-naming.sh [--fix | --all] [BUILD_DIR]   (default build/, configured)
# Without --fix or --all it checks the layers, the tool and the demo, whose headers the tests
# share; parsing every test as well costs minutes on a small machine.
set -eu
ROOT=$(cd "$(dirname "$0")/.." && pwd)
FIX=""
SCOPE="rtl|platform|components|vcl|designtime|package|cli|demo|designer"
case "${1:-}" in
  --fix) FIX="-fix"; SCOPE="$SCOPE|tests|bench|fuzz"; shift ;;
  --all) SCOPE="$SCOPE|tests|bench|fuzz"; shift ;;
esac
BUILD=${1:-$ROOT/build}
if [ ! -f "$BUILD/compile_commands.json" ]; then
  echo "check-naming: $BUILD/compile_commands.json is missing; configure the build first" >&2
  exit 2
fi
WORK=$(mktemp -d "${TMPDIR:-/tmp}/quillon-naming.XXXXXX")
trap 'rm -rf "$WORK"' EXIT
LOG=$WORK/log
# The compile commands without the options clang does not know (GCC's own).
sed 's/ -fno-gnu-unique//g' "$BUILD/compile_commands.json" >"$WORK/compile_commands.json"
# Our own sources only (not those CMake generates in the build folder).
FILES="^$ROOT/($SCOPE)/.*\\.cpp\$"
run-clang-tidy-14 -quiet $FIX -p "$WORK" -j "$(nproc)" -checks='-*,readability-identifier-naming' \
  -extra-arg=-Wno-unknown-warning-option "$FILES" >"$LOG" 2>&1 || true
# What clang-tidy found, without its colours, each once.
sed 's/\x1b\[[0-9;]*m//g' "$LOG" | grep "warning: invalid case style\|error:" | sort -u >"$WORK/found" || true
[ -n "$FIX" ] && exit 0
if [ -s "$WORK/found" ]; then
  cat "$WORK/found" >&2
  echo "check-naming: the names above do not follow the convention (.clang-tidy);" \
    "scripts/check-naming.sh --fix renames them" >&2
  exit 1
fi
