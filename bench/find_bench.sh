#!/bin/sh
# quillon find side by side with GNU find, bfs and fd, on a tree (by default one of 200,000
# files in 10,000 folders, built in a temporary folder and removed at the end; or TREE, such as
# the 1,055,111 entries bench/make_big_tree.sh makes) and on /usr, with peak memory per found
# entry. Paths alone (quillon, find, bfs, fd: no stat where the listing decides) and with the
# fields of one stat per match (quillon-long and TFindFiles::Execute, "execute", against
# find-stat and bfs-stat). The finder uses every usable processor, as fd does by default
# (fd-all); fd -j1 is one thread. Then the finder's scaling with 1, 2, 4, 8 and 15 threads
# (Execute with SetThreads; the tool confined to that many processors with taskset), and the
# time to the first result. The machine's load average is printed before and after: the
# figures are only comparable within one run.
# usage: bench/find_bench.sh [BUILD_DIR [TREE]]   (BUILD_DIR default: build, a Release build)
set -eu
HERE=$(cd "$(dirname "$0")" && pwd)
BUILD=$(cd "${1:-$HERE/../build}" && pwd)
QUILLON=$BUILD/bin/quillon
EXECUTE=$BUILD/bench/find_execute_once
[ -x "$QUILLON" ] && [ -x "$EXECUTE" ] || { echo "no $QUILLON or $EXECUTE: build the pack first" >&2; exit 1; }
for tool in hyperfine find bfs fdfind python3 taskset; do
  command -v $tool >/dev/null || { echo "missing $tool (apt-get install hyperfine bfs fd-find python3)" >&2; exit 1; }
done
WORK=$(mktemp -d "${TMPDIR:-/tmp}/quillon-find-bench-XXXXXX")
trap 'rm -rf "$WORK"' EXIT INT TERM
if [ $# -ge 2 ]; then
  TREE=$2
else
  TREE=$WORK/tree
  "$HERE/make_tree.sh" "$TREE"
fi
echo "load average at the start: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) processors"

PRINTF='%p %s %T@ %A@ %C@\n'
# compare DIR MASK: one hyperfine run of them all, then the ratios to GNU find.
compare() {
  dir=$1 mask=$2
  echo
  echo "== $mask in $dir: $("$QUILLON" find "$mask" "$dir" | wc -l) found"
  hyperfine -N --warmup 3 --runs "${RUNS:-20}" --export-json "$WORK/result.json" \
    -n quillon "$QUILLON find $mask $dir" \
    -n find "find $dir -iname $mask" \
    -n bfs "bfs $dir -iname $mask" \
    -n quillon-long "$QUILLON find --long $mask $dir" \
    -n execute "$EXECUTE $dir $mask" \
    -n find-stat "find $dir -iname $mask -printf '$PRINTF'" \
    -n bfs-stat "bfs $dir -iname $mask -printf '$PRINTF'" \
    -n fd "fdfind -u -j1 -i -g $mask $dir" \
    -n fd-all "fdfind -u -i -g $mask $dir" >/dev/null
  python3 - "$WORK/result.json" <<'PY'
import json, sys
results = {r["command"]: r for r in json.load(open(sys.argv[1]))["results"]}
base = results["find"]["median"]
for name in ("quillon", "find", "bfs", "fd", "fd-all", "quillon-long", "execute", "find-stat", "bfs-stat"):
    r = results[name]
    print(f"  {name:12} median {r['median'] * 1000:8.1f} ms (mean {r['mean'] * 1000:8.1f} ± {r['stddev'] * 1000:5.1f})"
          f"   {r['median'] / base:5.2f} of GNU find")
q = results["quillon"]["median"]
print(f"  quillon is {results['fd']['median'] / q:.2f}x as fast as fd -j1, {results['fd-all']['median'] / q:.2f}x as fast"
      f" as fd on all its threads; quillon --long {results['bfs-stat']['median'] / results['quillon-long']['median']:.2f}x"
      f" as fast as bfs with the same fields")
PY
}
# memory DIR MASK: peak resident memory of quillon find (/usr/bin/time's maximum resident set)
# per found entry, in all and above the peak of the same walk finding nothing; then Execute's,
# which keeps every record and path.
memory() {
  dir=$1 mask=$2
  found=$("$QUILLON" find "$mask" "$dir" | wc -l)
  peak=$(/usr/bin/time -f %M "$QUILLON" find "$mask" "$dir" 2>&1 >/dev/null | tail -1)
  base=$(/usr/bin/time -f %M "$QUILLON" find 'no such name' "$dir" 2>&1 >/dev/null | tail -1)
  [ "$found" -gt 0 ] || found=1
  echo "  memory: peak $peak KiB for $found entries: $((peak * 1024 / found)) bytes per found entry;" \
    "$(((peak - base) * 1024 / found)) above the $base KiB of a walk that finds nothing"
  echo "  Execute: $("$EXECUTE" "$dir" "$mask")"
}

# scaling DIR MASK: Execute and the tool on 1, 2, 4, 8 and 15 threads, in one hyperfine run.
scaling() {
  dir=$1 mask=$2
  echo
  echo "== threads, $mask in $dir (median ms)"
  set --
  for t in 1 2 4 8 15; do
    set -- "$@" -n "execute-$t" "$EXECUTE $dir $mask $t" -n "quillon-$t" "taskset -c 0-$((t - 1)) $QUILLON find $mask $dir"
  done
  hyperfine -N --warmup 2 --runs "${RUNS:-20}" --export-json "$WORK/scaling.json" "$@" -n find "find $dir -iname $mask" >/dev/null
  python3 - "$WORK/scaling.json" <<'PY'
import json, sys
results = {r["command"]: r["median"] * 1000 for r in json.load(open(sys.argv[1]))["results"]}
find = results["find"]
print(f"  {'threads':>7} {'Execute':>9} {'of find':>8} {'tool':>9} {'of find':>8}   (GNU find {find:.1f} ms)")
for t in (1, 2, 4, 8, 15):
    e, q = results[f"execute-{t}"], results[f"quillon-{t}"]
    print(f"  {t:>7} {e:9.1f} {e / find:8.2f} {q:9.1f} {q / find:8.2f}")
PY
}

compare "$TREE" '*.h'
memory "$TREE" '*.h'
compare "$TREE" '*'
memory "$TREE" '*'
compare /usr '*.h'
memory /usr '*.h'
compare /usr '*'
scaling "$TREE" '*.h'
scaling "$TREE" '*'
echo
echo "== time to the first result"
"$HERE/first_result.py" -- "$QUILLON find * /" "find / -iname *" "bfs / -iname *" "fdfind -u -i -g * /" \
  "$QUILLON find *.h /usr" "find /usr -iname *.h" "bfs /usr -iname *.h" "fdfind -u -i -g *.h /usr"
echo "load average at the end: $(cut -d' ' -f1-3 /proc/loadavg)"
