#!/bin/sh
# Configures a build folder of the pack: scripts/configure.sh BUILD_DIR [CMAKE_OPTION...].
# Every script configures build/ with the same options, so that the tests after the program,
# or the program after the tests, rebuild nothing. CMake's output is kept in
# BUILD_DIR/configure.log and shown only when configuring fails. Optimised without debug
# information, which would cost a third of the build's time.
set -eu
ROOT=$(cd "$(dirname "$0")/.." && pwd)
DIR=$1
shift
mkdir -p "$DIR"
if ! cmake -S "$ROOT" -B "$DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  "-DCMAKE_CXX_FLAGS_RELEASE=-O2 -DNDEBUG" -DQUILLON_WERROR=ON "$@" \
  >"$DIR/configure.log" 2>&1; then
  cat "$DIR/configure.log" >&2
  echo "configuring $DIR failed (the output above is in $DIR/configure.log)" >&2
  exit 1
fi
