#!/bin/sh
# Checks the pack's own names against the convention in .clang-tidy: only the naming checks,
# on every source file of the build's compile commands, in parallel. With --fix it renames
# what does not follow the convention, every use included, across the tree.
# Usage: scripts/check-naming.sh [--fix | --all] [BUILD_DIR]   (default build/, configured)
# Without --fix or --all it checks the layers, the tool and the demo, whose headers the tests
# share; parsing every test as well costs minutes on a small machine.
# Given a Windows cross build (mingw-w64), it checks what only that build compiles, the files in
# the win32/ folders of the same scope, parsed for the compiler's target with its C++ headers.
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
CXX=$(sed -n 's/^ *"command": "\([^ ]*\) .*/\1/p' "$WORK/compile_commands.json" | head -n 1)
TARGET=$("$CXX" -dumpmachine)
set --
case "$TARGET" in
  *-mingw32)
    # Clang brings its own compiler headers; the C++ library is the one this compiler uses
    # (the -posix flavour has std::mutex), and clang finds mingw's C headers for the target.
    set -- "-extra-arg=--target=$TARGET"
    for dir in $("$CXX" -xc++ -E -v /dev/null 2>&1 | sed -n '/#include <...>/,/^End of search/s/^ \(.*\/c++.*\)/\1/p'); do
      set -- "$@" "-extra-arg=-isystem$dir"
    done
    FILES="^$ROOT/($SCOPE)/(.*/)?win32/.*\\.cpp\$"
    ;;
esac
run-clang-tidy-14 -quiet $FIX -p "$WORK" -j "$(nproc)" -checks='-*,readability-identifier-naming' \
  -extra-arg=-Wno-unknown-warning-option "$@" "$FILES" >"$LOG" 2>&1 || true
# What clang-tidy found, without its colours, each once.
sed 's/\x1b\[[0-9;]*m//g' "$LOG" | grep "warning: invalid case style\|error:" | sort -u >"$WORK/found" || true
[ -n "$FIX" ] && exit 0
if [ -s "$WORK/found" ]; then
  cat "$WORK/found" >&2
  echo "check-naming: the names above do not follow the convention (.clang-tidy);" \
    "scripts/check-naming.sh --fix renames them" >&2
  exit 1
fi
