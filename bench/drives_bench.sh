#!/bin/sh
# quillon drives beside findmnt -l and lsblk on this machine (each lists the mounted file
# systems once), then the pickers' own costs: a refresh of 24 drives, one item painted, all 24.
# usage: bench/drives_bench.sh [BUILD_DIR]   (default: build; configure with -DCMAKE_BUILD_TYPE=Release)
set -eu
HERE=$(cd "$(dirname "$0")" && pwd)
BUILD=${1:-$HERE/../build}
QUILLON=$(cd "$BUILD" && pwd)/bin/quillon
[ -x "$QUILLON" ] || { echo "no $QUILLON: build the pack first" >&2; exit 1; }
for tool in hyperfine findmnt lsblk python3; do
  command -v $tool >/dev/null || { echo "missing $tool (apt-get install hyperfine util-linux python3)" >&2; exit 1; }
done
WORK=$(mktemp -d /tmp/quillon-drives-bench-XXXXXX)
trap 'rm -rf "$WORK"' EXIT INT TERM

echo "== listing the drives: $("$QUILLON" drives | wc -l) drives, $(findmnt -l | wc -l) lines of findmnt"
hyperfine -N --warmup 5 --runs "${RUNS:-100}" --export-json "$WORK/result.json" \
  -n quillon "$QUILLON drives" \
  -n "quillon --long" "$QUILLON drives --long" \
  -n findmnt "findmnt -l" \
  -n lsblk "lsblk" >/dev/null
python3 - "$WORK/result.json" <<'PY'
import json, sys
results = {r["command"]: r for r in json.load(open(sys.argv[1]))["results"]}
base = results["findmnt"]["mean"]
for name in ("quillon", "quillon --long", "findmnt", "lsblk"):
    r = results[name]
    print(f"  {name:15} {r['mean'] * 1000:7.2f} ms ± {r['stddev'] * 1000:5.2f}   {r['mean'] / base:5.2f} of findmnt -l")
PY

if [ -x "$BUILD/bench/drive_pickers_bench" ]; then
  echo
  echo "== the pickers (one item must paint in under a millisecond)"
  QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen} "$BUILD/bench/drive_pickers_bench" --benchmark_min_time=0.2 2>/dev/null
fi
