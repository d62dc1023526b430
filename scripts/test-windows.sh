#!/bin/sh
# Cross-builds the non-visual part of the pack for 64-bit Windows (mingw-w64), checks the names
# in its Windows-only sources, and runs its tests under wine, then runs the tool there as a user
# would: `quillon.exe find` over a tree whose hidden and system files were set with attrib, and
# `quillon.exe crc` against the values the Linux tool gives for the same files.
#
#   scripts/test-windows.sh [BUILD_DIR]      (default build-windows; the Linux tool is taken
#                                             from build/, which scripts/test.sh builds first;
#                                             JOBS=N builds and tests N at a time, not one per core)
#
# Wine runs in a fresh prefix under a temporary folder, with a fixed time zone and locale, its
# recycle bin (the XDG trash) there too, and its session started before the first test: the
# daemons that the first program of a session starts would otherwise hold its output pipe and
# make ctest wait seconds per test.
set -eu
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${1:-$ROOT/build-windows}
LINUX_TOOL=${QUILLON_LINUX_TOOL:-$ROOT/build/bin/quillon}
JOBS=${JOBS:-$(nproc)}

"$ROOT/scripts/setup-deps.sh"
"$ROOT/scripts/configure.sh" "$BUILD" -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/toolchains/mingw-w64-x86_64.cmake" \
  -DQUILLON_BUILD_GUI=OFF -DQUILLON_BUILD_BENCH=OFF
cmake --build "$BUILD" -j "$JOBS"
# The naming convention over what only this build compiles (the win32/ folders).
"$ROOT/scripts/check-naming.sh" "$BUILD"

. "$ROOT/scripts/wine-session.sh"
start_wine_session quillon-wine

# On a loaded machine wine now and then fails to start a test program at all (it ends at
# once with no output); a test that fails twice in a row is a real failure.
ctest --test-dir "$BUILD" --output-on-failure -j "$JOBS" --repeat until-pass:2

# The tool over a real tree. Wine shows the Unix root as drive Z:.
TOOL="$BUILD/bin/quillon.exe"
TREE="$SCRATCH/tree"
WIN_TREE="Z:$(printf '%s' "$TREE" | tr / '\\')"
mkdir -p "$TREE/sub" "$TREE/hid" "$TREE/sys"
for f in plain.txt hidden.txt system.txt sub/inner.txt hid/inner.txt sys/inner.txt; do printf '%s\n' "$f" >"$TREE/$f"; done
wine cmd /c attrib +h "$WIN_TREE\\hidden.txt"
wine cmd /c attrib +s "$WIN_TREE\\system.txt"
wine cmd /c attrib +h "$WIN_TREE\\hid"
wine cmd /c attrib +s "$WIN_TREE\\sys"

check_find() {  # check_find "OPTIONS" EXPECTED_NAMES...
  options=$1
  shift
  # shellcheck disable=SC2086
  got=$(wine "$TOOL" find $options '*.txt' "$WIN_TREE" |
    PREFIX="$WIN_TREE\\" awk '{ p = ENVIRON["PREFIX"]; print index($0, p) == 1 ? substr($0, length(p) + 1) : "!" $0 }' |
    sort | tr '\n' ' ')
  want=$(printf '%s\n' "$@" | sort | tr '\n' ' ')
  if [ "$got" != "$want" ]; then
    echo "quillon.exe find $options: got [$got], expected [$want]" >&2
    exit 1
  fi
  echo "quillon.exe find $options: $got"
}
check_find "" 'plain.txt' 'sub\inner.txt'
check_find "--hidden" 'plain.txt' 'hidden.txt' 'sub\inner.txt'
check_find "--hidden --system" 'plain.txt' 'hidden.txt' 'system.txt' 'sub\inner.txt'

# The same files give the same CRC on both systems: line ends, Ctrl-Z and a name outside the
# ANSI code page included.
printf 'abc' >"$SCRATCH/abc"
printf 'one\r\ntwo\r\n\032after\r\n' >"$SCRATCH/crlf.txt"
: >"$SCRATCH/empty"
head -c 2049 /dev/zero | tr '\0' 'x' >"$SCRATCH/block-and-one"
printf 'wide' >"$SCRATCH/文字.txt"
for name in abc crlf.txt empty block-and-one 文字.txt; do
  linux=$("$LINUX_TOOL" crc "$SCRATCH/$name" | cut -d' ' -f1)
  status=0
  output=$(wine "$TOOL" crc "Z:$(printf '%s' "$SCRATCH/$name" | tr / '\\')" 2>"$SCRATCH/crc.err") || status=$?
  if [ -z "$output" ] && [ ! -s "$SCRATCH/crc.err" ]; then
    # Once in many runs wine has started nothing at all (no output, no message): say so, try again.
    echo "quillon.exe crc $name: wine gave nothing (exit status $status); once more" >&2
    status=0
    output=$(wine "$TOOL" crc "Z:$(printf '%s' "$SCRATCH/$name" | tr / '\\')" 2>"$SCRATCH/crc.err") || status=$?
  fi
  windows=$(printf '%s' "$output" | cut -d' ' -f1 | tr -d '\\')
  if [ "$linux" != "$windows" ]; then
    echo "quillon.exe crc $name: [$output] (exit status $status, errors: $(cat "$SCRATCH/crc.err")), the Linux tool: $linux" >&2
    exit 1
  fi
  echo "quillon.exe crc $name: $windows (as on Linux)"
done
echo "Windows tests passed (under wine)"
