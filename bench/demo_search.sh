#!/bin/sh
# The demo's search, from the press of "Start" to the last row shown, beside GNU find listing the same
# folder, in interleaved rounds; and the time the user-interface thread spent filling the list, beside
# the search's own time. Prints each round and the medians, as ratios to find.
# usage: bench/demo_search.sh [-b BUILD_DIR] [-n ROUNDS] [-m MASK] DIR
#   bench/demo_search.sh /             the whole machine
#   bench/demo_search.sh /work/trees/big   a tree of a million files (bench/make_big_tree.sh makes one)
set -eu
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=$ROOT/build
ROUNDS=5
MASK='*'
while getopts b:n:m: option; do
  case $option in
    b) BUILD=$OPTARG ;;
    n) ROUNDS=$OPTARG ;;
    m) MASK=$OPTARG ;;
    *) exit 2 ;;
  esac
done
shift $((OPTIND - 1))
[ $# -eq 1 ] || { echo "usage: $0 [-b BUILD_DIR] [-n ROUNDS] [-m MASK] DIR" >&2; exit 2; }
DIR=$1
cmake --build "$BUILD" --target TrovixDemo >/dev/null
DEMO=$BUILD/bin/TrovixDemo
export QT_QPA_PLATFORM=offscreen
PICTURE=$(mktemp /tmp/demo-search-XXXXXX.png)
trap 'rm -f "$PICTURE"' EXIT

now() { date +%s.%N; }
results=$(mktemp)
trap 'rm -f "$PICTURE" "$results"' EXIT
# One warm-up of each, so that every round reads from the same cache.
find "$DIR" >/dev/null 2>&1 || true
"$DEMO" --screenshot "$PICTURE" --size 1000x700 --mask "$MASK" --dir "$DIR" >/dev/null 2>&1 || true
i=1
while [ "$i" -le "$ROUNDS" ]; do
  start=$(now)
  find "$DIR" >/dev/null 2>&1 || true
  find_s=$(echo "$(now) $start" | awk '{ printf "%.3f", $1 - $2 }')
  line=$("$DEMO" --screenshot "$PICTURE" --size 1000x700 --mask "$MASK" --dir "$DIR" --timing 2>&1 |
    grep '^TrovixDemo: searched')
  # "...: N rows, the first shown after A s, the last after B s; filling the list took C s of ..."
  echo "$line" | awk -v find_s="$find_s" -v round="$i" '{
    for (f = 1; f <= NF; ++f) {
      if ($f == "rows,") rows = $(f - 1)
      if ($f == "after" && first == "") first = $(f + 1)
      else if ($f == "after") last = $(f + 1)
      if ($f == "took") fill = $(f + 1)
    }
    printf "round %d: find %s s; demo %s rows, first row %s s, last row %s s (%.2f of find); fill %s s (%.2f of the search)\n",
      round, find_s, rows, first, last, last / find_s, fill, fill / last
    print find_s, first, last, fill > "/dev/stderr"
  }' 2>>"$results"
  i=$((i + 1))
done
awk -v dir="$DIR" '
  { find[NR] = $1; first[NR] = $2; last[NR] = $3; fill[NR] = $4 }
  function median(a, n,   i, j, t, b) {
    for (i = 1; i <= n; ++i) b[i] = a[i]
    for (i = 1; i <= n; ++i) for (j = i + 1; j <= n; ++j) if (b[j] < b[i]) { t = b[i]; b[i] = b[j]; b[j] = t }
    return n % 2 ? b[(n + 1) / 2] : (b[n / 2] + b[n / 2 + 1]) / 2
  }
  END {
    f = median(find, NR); l = median(last, NR); g = median(fill, NR); s = median(first, NR)
    printf "\nmedians over %d rounds, %s:\n", NR, dir
    printf "  find > /dev/null            %.3f s  1.00\n", f
    printf "  demo, Start to last row     %.3f s  %.2f of find\n", l, l / f
    printf "  demo, Start to first row    %.3f s\n", s
    printf "  demo, filling the list      %.3f s  %.2f of the search\n", g, g / l
  }' "$results"
