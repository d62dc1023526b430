#!/bin/sh
# Builds the pack and starts its main program, passing on any arguments.
set -eu
ROOT=$(cd "$(dirname "$0")/.." && pwd)
"$ROOT/scripts/setup-deps.sh"
cmake -S "$ROOT" -B "$ROOT/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$ROOT/build" -j "$(nproc)" >/dev/null
if [ -x "$ROOT/build/bin/TrovixDemo" ]; then
  exec "$ROOT/build/bin/TrovixDemo" "$@"
fi
exec "$ROOT/build/bin/quillon" "$@"
