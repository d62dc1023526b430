#!/bin/sh
# The demo's search, from the press of "Start" to the last row shown, beside GNU find listing the same
# folder, in interleaved rounds; and the time the user-interface thread spent filling the list, beside
# the search's own time. Prints each round with the load average, and the medians, as ratios to find.
# usage: bench/demo_search.sh [-b BUILD_DIR] [-d PROGRAM]... [-n ROUNDS] [-m MASK] DIR
#   bench/demo_search.sh /             the whole machine
#   bench/demo_search.sh /work/trees/big   a tree of a million files (bench/make_big_tree.sh makes one)
#   -d PROGRAM   a TrovixDemo to run instead of BUILD_DIR's; several -d run side by side in each round
set -eu
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=$ROOT/build
ROUNDS=5
MASK='*'
PROGRAMS=
while getopts b:d:n:m: option; do
  case $option in
    b) BUILD=$OPTARG ;;
    d) PROGRAMS="$PROGRAMS $OPTARG" ;;
    n) ROUNDS=$OPTARG ;;
    m) MASK=$OPTARG ;;
    *) exit 2 ;;
  esac
done
shift $((OPTIND - 1))
[ $# -eq 1 ] || { echo "usage: $0 [-b BUILD_DIR] [-d PROGRAM]... [-n ROUNDS] [-m MASK] DIR" >&2; exit 2; }
DIR=$1
if [ -z "$PROGRAMS" ]; then
  cmake --build "$BUILD" --target TrovixDemo >/dev/null
  PROGRAMS=$BUILD/bin/TrovixDemo
fi
export QT_QPA_PLATFORM=offscreen
PICTURE=$(mktemp /tmp/demo-search-XXXXXX.png)
results=$(mktemp)
trap 'rm -f "$PICTURE" "$results"' EXIT

now() { date +%s.%N; }
# One warm-up of each, so that every round reads from the same cache.
find "$DIR" >/dev/null 2>&1 || true
for demo in $PROGRAMS; do
  "$demo" --screenshot "$PICTURE" --size 1000x700 --mask "$MASK" --dir "$DIR" >/dev/null 2>&1 || true
done
i=1
while [ "$i" -le "$ROUNDS" ]; do
  echo "round $i, load $(cut -d' ' -f1-3 /proc/loadavg):"
  start=$(now)
  find "$DIR" >/dev/null 2>&1 || true
  find_s=$(echo "$(now) $start" | awk '{ printf "%.3f", $1 - $2 }')
  echo "  find                 $find_s s"
  for demo in $PROGRAMS; do
    line=$("$demo" --screenshot "$PICTURE" --size 1000x700 --mask "$MASK" --dir "$DIR" --timing 2>&1 |
      grep '^TrovixDemo: searched')
    # "...: N rows, the first shown after A s, the last after B s; filling the list took C s of ..."
    echo "$line" | awk -v find_s="$find_s" -v demo="$demo" '{
      for (f = 1; f <= NF; ++f) {
        if ($f == "rows,") rows = $(f - 1)
        if ($f == "after" && first == "") first = $(f + 1)
        else if ($f == "after") last = $(f + 1)
        if ($f == "took") fill = $(f + 1)
      }
      printf "  %s: %s rows, first row %s s, last row %s s (%.2f of find); fill %s s (%.2f of the search)\n",
        demo, rows, first, last, last / find_s, fill, fill / last
      print demo, find_s, first, last, fill, rows > "/dev/stderr"
    }' 2>>"$results"
  done
  i=$((i + 1))
done
awk -v dir="$DIR" '
  { n[$1]++; k = n[$1]; find[$1, k] = $2; first[$1, k] = $3; last[$1, k] = $4; fill[$1, k] = $5
    rows[$1] = $6; if (!($1 in seen)) { seen[$1] = 1; order[++programs] = $1 } }
  function median(a, p, m,   i, j, t, b) {
    for (i = 1; i <= m; ++i) b[i] = a[p, i]
    for (i = 1; i <= m; ++i) for (j = i + 1; j <= m; ++j) if (b[j] < b[i]) { t = b[i]; b[i] = b[j]; b[j] = t }
    return m % 2 ? b[(m + 1) / 2] : (b[m / 2] + b[m / 2 + 1]) / 2
  }
  END {
    p = order[1]; f = median(find, p, n[p])
    printf "\nmedians over %d rounds, %s:\n", n[p], dir
    printf "  find > /dev/null            %.3f s  1.00\n", f
    for (q = 1; q <= programs; ++q) {
      p = order[q]; l = median(last, p, n[p]); g = median(fill, p, n[p]); s = median(first, p, n[p])
      printf "  %s (%s rows)\n", p, rows[p]
      printf "    Start to last row         %.3f s  %.2f of find\n", l, l / f
      printf "    Start to first row        %.3f s\n", s
      printf "    filling the list          %.3f s  %.2f of the search\n", g, g / l
    }
  }' "$results"
