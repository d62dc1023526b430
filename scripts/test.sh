#!/bin/sh
# Builds the pack with warnings as errors and runs every test, then does both again
# under AddressSanitizer, UndefinedBehaviorSanitizer and leak checking, then cross-builds the
# non-visual part for Windows and runs its tests under wine (scripts/test-windows.sh).
set -eu
ROOT=$(cd "$(dirname "$0")/.." && pwd)
"$ROOT/scripts/setup-deps.sh"
JOBS=$(nproc)
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}

"$ROOT/scripts/configure.sh" "$ROOT/build"
cmake --build "$ROOT/build" -j "$JOBS"
"$ROOT/scripts/layer-graph.sh" "$ROOT/build"
"$ROOT/scripts/check-naming.sh" "$ROOT/build"
ctest --test-dir "$ROOT/build" --output-on-failure -j "$JOBS"

# The generation-40 packages are the same code compiled again; the plain run checks them.
# Line tables are all a sanitizer's report needs, and cheaper to make than full debug information.
"$ROOT/scripts/configure.sh" "$ROOT/build-sanitize" -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-g1 \
  -DQUILLON_SANITIZE=ON \
  -DQUILLON_BUILD_BENCH=OFF -DQUILLON_BUILD_PACKAGES_40=OFF
cmake --build "$ROOT/build-sanitize" -j "$JOBS"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir "$ROOT/build-sanitize" --output-on-failure -j "$JOBS"

# The non-visual part again, cross-built for Windows and tested under wine.
"$ROOT/scripts/test-windows.sh" "$ROOT/build-windows"
echo "all tests passed (plain, sanitized and on Windows under wine)"
