#!/bin/sh
# Builds the pack's programs and starts the main one, passing on any arguments. It builds in
# build/, configured as scripts/test.sh configures it, so either reuses what the other built.
set -eu
ROOT=$(cd "$(dirname "$0")/.." && pwd)
"$ROOT/scripts/setup-deps.sh" --linux
echo "building the programs in $ROOT/build (the first time takes a few minutes)" >&2
"$ROOT/scripts/configure.sh" "$ROOT/build"
cmake --build "$ROOT/build" -j "$(nproc)" --target quillon_programs
if [ -x "$ROOT/build/bin/TrovixDemo" ]; then
  exec "$ROOT/build/bin/TrovixDemo" "$@"
fi
exec "$ROOT/build/bin/quillon" "$@"
