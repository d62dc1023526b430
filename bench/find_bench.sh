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
# figures are only comparable within one run, whose rounds run every command once each.
# usage: bench/find_bench.sh [BUILD_DIR [TREE]]   (BUILD_DIR default: build, a Release build)
set -eu
HERE=$(cd "$(dirname "$0")" && pwd)
BUILD=$(cd "${1:-$HERE/../build}" && pwd)
QUILLON=$BUILD/bin/quillon
EXECUTE=$BUILD/bench/find_execute_once
[ -x "$QUILLON" ] && [ -x "$EXECUTE" ] || { echo "no $QUILLON or $EXECUTE: build the pack first" >&2; exit 1; }
for tool in find bfs fdfind python3 taskset; do
  command -v $tool >/dev/null || { echo "missing $tool (apt-get install bfs fd-find python3)" >&2; exit 1; }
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
# compare DIR MASK: every tool once per round, in interleaved rounds (bench/rounds.py), so a
# change in the machine's load falls on all of them alike; medians and ratios to GNU find.
compare() {
  dir=$1 mask=$2
  echo
  echo "== $mask in $dir: $("$QUILLON" find "$mask" "$dir" | wc -l) found (median, quartiles, ratio to GNU find)"
  "$HERE/rounds.py" --rounds "${RUNS:-11}" -- "find $dir -iname $mask" "$QUILLON find $mask $dir" \
    "bfs $dir -iname $mask" "fdfind -u -j1 -i -g $mask $dir" "fdfind -u -i -g $mask $dir" \
    "$QUILLON find --long $mask $dir" "$EXECUTE $dir $mask" \
    "find $dir -iname $mask -printf '$PRINTF'" "bfs $dir -iname $mask -printf '$PRINTF'"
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

# scaling DIR MASK: Execute and the tool on 1, 2, 4, 8 and 15 threads, in interleaved rounds.
scaling() {
  dir=$1 mask=$2
  echo
  echo "== threads, $mask in $dir: Execute with SetThreads, the tool on that many processors"
  set -- "find $dir -iname $mask"
  for t in 1 2 4 8 15; do
    set -- "$@" "$EXECUTE $dir $mask $t" "taskset -c 0-$((t - 1)) $QUILLON find $mask $dir"
  done
  "$HERE/rounds.py" --rounds "${RUNS:-11}" -- "$@"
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
