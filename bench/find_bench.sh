#!/bin/sh
# quillon find side by side with GNU find, bfs and fd, on a tree of 200,000 files in 10,000
# folders (built in a temporary folder, removed at the end) and on /usr, and its peak memory
# per found entry. Paths alone (quillon, find, fd: no stat where the listing decides) and with
# the fields of one stat per match (quillon-long, find-stat, bfs-stat). The finder uses every
# usable processor, as fd does by default (fd-all); fd -j1 is one thread.
# The finder's scaling with 1, 2, 4, 8 and 15 threads: find_files_bench --benchmark_filter=Threads
# usage: bench/find_bench.sh [BUILD_DIR]   (default: build; configure with -DCMAKE_BUILD_TYPE=Release)
set -eu
HERE=$(cd "$(dirname "$0")" && pwd)
BUILD=${1:-$HERE/../build}
QUILLON=$(cd "$BUILD" && pwd)/bin/quillon
[ -x "$QUILLON" ] || { echo "no $QUILLON: build the pack first" >&2; exit 1; }
for tool in hyperfine find bfs fdfind python3; do
  command -v $tool >/dev/null || { echo "missing $tool (apt-get install hyperfine bfs fd-find python3)" >&2; exit 1; }
done
WORK=$(mktemp -d "${TMPDIR:-/tmp}/quillon-find-bench-XXXXXX")
trap 'rm -rf "$WORK"' EXIT INT TERM
"$HERE/make_tree.sh" "$WORK/tree"

PRINTF='%p %s %T@ %A@ %C@\n'
# compare DIR MASK: one hyperfine run of them all, then the ratios to GNU find.
compare() {
  dir=$1 mask=$2
  echo
  echo "== $mask in $dir: $("$QUILLON" find "$mask" "$dir" | wc -l) found"
  hyperfine -N --warmup 3 --runs "${RUNS:-20}" --export-json "$WORK/result.json" \
    -n quillon "$QUILLON find $mask $dir" \
    -n find "find $dir -iname $mask" \
    -n quillon-long "$QUILLON find --long $mask $dir" \
    -n find-stat "find $dir -iname $mask -printf '$PRINTF'" \
    -n bfs-stat "bfs $dir -iname $mask -printf '$PRINTF'" \
    -n fd "fdfind -u -j1 -i -g $mask $dir" \
    -n fd-all "fdfind -u -i -g $mask $dir" >/dev/null
  python3 - "$WORK/result.json" <<'PY'
import json, sys
results = {r["command"]: r for r in json.load(open(sys.argv[1]))["results"]}
base = results["find"]["mean"]
for name in ("quillon", "find", "fd", "fd-all", "quillon-long", "find-stat", "bfs-stat"):
    r = results[name]
    print(f"  {name:12} {r['mean'] * 1000:8.1f} ms ± {r['stddev'] * 1000:5.1f}   {r['mean'] / base:5.2f} of GNU find")
q = results["quillon"]["mean"]
print(f"  quillon is {results['fd']['mean'] / q:.2f}x as fast as fd -j1, {results['fd-all']['mean'] / q:.2f}x as fast"
      f" as fd on all its threads; quillon --long {results['bfs-stat']['mean'] / results['quillon-long']['mean']:.2f}x"
      f" as fast as bfs with the same fields")
PY
}
# memory DIR MASK: peak resident memory of quillon find (/usr/bin/time's maximum resident set)
# per found entry, in all and above the peak of the same walk finding nothing.
memory() {
  dir=$1 mask=$2
  found=$("$QUILLON" find "$mask" "$dir" | wc -l)
  peak=$(/usr/bin/time -f %M "$QUILLON" find "$mask" "$dir" 2>&1 >/dev/null | tail -1)
  base=$(/usr/bin/time -f %M "$QUILLON" find 'no such name' "$dir" 2>&1 >/dev/null | tail -1)
  [ "$found" -gt 0 ] || found=1
  echo "  memory: peak $peak KiB for $found entries: $((peak * 1024 / found)) bytes per found entry;" \
    "$(((peak - base) * 1024 / found)) above the $base KiB of a walk that finds nothing"
}

compare "$WORK/tree" '*.txt'
memory "$WORK/tree" '*.txt'
compare "$WORK/tree" '*'
memory "$WORK/tree" '*'
compare /usr '*.h'
memory /usr '*.h'
