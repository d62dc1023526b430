#!/bin/sh
# Tree copies and deletes of `quillon copy|delete` side by side with cp -r, cp -a, rsync -a
# and rm -rf, in interleaved rounds (each round runs every tool once, so a change in the
# machine's load touches them all alike), printing the median time of each and its ratio
# to cp -r (to rm -rf for the deletes).
#
#   bench/file_tree_bench.sh [PATH-TO-quillon]
#
# The trees (100,000 files of 1 KiB and 10,000 files of 4 KiB, each in 100 folders) are
# made once under $BENCH_DIR (default /tmp/quillon-bench-tree), never in the repository;
# every round reads them from a warm page cache. ROUNDS (default 7) sets the rounds,
# ONLY=copy-1k, copy-4k, delete, copy-big (one 1 GiB file), move-4k (the small tree moved
# into a tmpfs, root only) or trash-empty (`quillon trash empty` beside trash-empty and
# rm -rf on a trash of its own) runs one case. BEFORE=PATH-TO-AN-OLDER-quillon adds that build
# to every case, to show a change side by side; CORES="1 2 4 8 15" adds the copies run on
# that many processors (taskset), for the scaling. With TREE_FS=tmpfs (root only) the trees
# and the copies live in a tmpfs the script mounts: the disk's own pace (its journal, other
# writers) then takes no part. The machine's load is printed before and after.
set -eu
ROOT=$(cd "$(dirname "$0")/.." && pwd)
Q=${1:-$ROOT/build-release/bin/quillon}
W=${BENCH_DIR:-/tmp/quillon-bench-tree}
ROUNDS=${ROUNDS:-7}
if [ ! -x "$Q" ]; then
  cmake -S "$ROOT" -B "$ROOT/build-release" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUILLON_BUILD_TESTS=OFF >/dev/null
  cmake --build "$ROOT/build-release" --target quillon >/dev/null
  Q=$ROOT/build-release/bin/quillon
fi

mkdir -p "$W"
if [ "${TREE_FS:-}" = tmpfs ]; then
  mountpoint -q "$W" || mount -t tmpfs -o size=6g tmpfs "$W"
  trap 'cd /; umount "$W" 2>/dev/null || true' EXIT
fi

# make_tree NAME FILES-PER-FOLDER BYTES: 100 folders of files of BYTES bytes each.
make_tree() {
  [ -d "$W/$1" ] && return
  echo "making $W/$1" >&2
  mkdir -p "$W/$1.part"
  i=0
  while [ $i -lt 100 ]; do
    mkdir "$W/$1.part/d$i"
    head -c $(($2 * $3)) /dev/urandom | (cd "$W/$1.part/d$i" && split -b "$3" -a 4 -d - f)
    i=$((i + 1))
  done
  mv "$W/$1.part" "$W/$1"
}

now_ns() { date +%s%N; }

# run_case TITLE BASELINE-NAME PREPARE NAME COMMAND [NAME COMMAND]...: ROUNDS interleaved
# rounds; PREPARE runs untimed before each command; a pair with an empty NAME is left out.
run_case() {
  title=$1 baseline=$2 prepare=$3
  shift 3
  echo "== $title ($ROUNDS rounds; load before: $(cut -d' ' -f1-3 /proc/loadavg))"
  results=$(mktemp)
  r=0
  while [ $r -lt "$ROUNDS" ]; do
    i=1
    while [ $i -lt $# ]; do
      eval "name=\${$i}; command=\${$((i + 1))}"
      i=$((i + 2))
      [ -n "$name" ] || continue  # a case left out (no BEFORE)
      sh -c "$prepare" >/dev/null 2>&1
      start=$(now_ns)
      sh -c "$command" >/dev/null
      end=$(now_ns)
      echo "$name	$(((end - start) / 1000))" >>"$results"
    done
    r=$((r + 1))
  done
  awk -F'\t' -v base="$baseline" '
    { times[$1] = times[$1] " " $2; if (!($1 in seen)) { seen[$1] = 1; order[++n] = $1 } }
    function median(list,   a, k, i, j, t) {
      k = split(list, a, " ")
      for (i = 2; i <= k; i++) { t = a[i]; for (j = i - 1; j >= 1 && a[j] > t; j--) a[j + 1] = a[j]; a[j + 1] = t }
      return k % 2 ? a[(k + 1) / 2] : (a[k / 2] + a[k / 2 + 1]) / 2
    }
    END {
      b = median(times[base])
      for (i = 1; i <= n; i++) { m = median(times[order[i]]); printf "  %-16s %9.3f s  %6.3f of %s\n", order[i], m / 1e6, m / b, base }
    }' "$results"
  echo "   load after: $(cut -d' ' -f1-3 /proc/loadavg)"
  rm -f "$results"
}

want() { [ -z "${ONLY:-}" ] || [ "$ONLY" = "$1" ]; }

OUT="$W/out"
QC="$Q copy --silent --yes --no-mkdir-confirm"
FRESH="rm -rf $OUT && mkdir $OUT && sync"
copy_case() {
  tree=$1 title=$4
  make_tree "$1" "$2" "$3"
  find "$W/$tree" -type f -exec cat {} + >/dev/null  # a warm page cache
  set -- "cp -r" "cp -r $W/$tree $OUT/" \
    "cp -a" "cp -a $W/$tree $OUT/" \
    "rsync -a" "rsync -a $W/$tree $OUT/" \
    "quillon copy" "$QC $W/$tree $OUT" \
    "${BEFORE:+quillon before}" "${BEFORE:-} copy --silent --yes --no-mkdir-confirm $W/$tree $OUT"
  # The engine uses the processors the process may run on: a smaller set, fewer threads.
  for n in ${CORES:-}; do
    set -- "$@" "quillon, $n cores" "taskset -c 0-$((n - 1)) $QC $W/$tree $OUT"
  done
  run_case "$title" "cp -r" "$FRESH" "$@"
}
want copy-1k && copy_case tree-1k 1000 1024 "100,000 files of 1 KiB, copied within one file system"
want copy-4k && copy_case tree-4k 100 4096 "10,000 files of 4 KiB, copied within one file system"
if want delete; then
  make_tree tree-1k 1000 1024
  run_case "a tree of 100,000 files of 1 KiB, deleted for good" "rm -rf" \
    "rm -rf $OUT && cp -a $W/tree-1k $OUT && sync" \
    "rm -rf" "rm -rf $OUT" \
    "quillon delete" "$Q delete --silent --yes $OUT" \
    "${BEFORE:+quillon before}" "${BEFORE:-} delete --silent --yes $OUT"
fi
if want copy-big; then
  [ -f "$W/big.bin" ] || head -c 1073741824 /dev/urandom >"$W/big.bin"
  cat "$W/big.bin" >/dev/null
  run_case "one 1 GiB file, copied within one file system" "cp" "$FRESH" \
    "cp" "cp $W/big.bin $OUT/" \
    "quillon copy" "$QC $W/big.bin $OUT" \
    "${BEFORE:+quillon before}" "${BEFORE:-} copy --silent --yes --no-mkdir-confirm $W/big.bin $OUT"
fi
if want move-4k && [ "$(id -u)" -eq 0 ]; then
  make_tree tree-4k 100 4096
  T="$W/move-target"
  mkdir -p "$T"
  mountpoint -q "$T" || mount -t tmpfs -o size=1g tmpfs "$T"
  run_case "10,000 files of 4 KiB, moved to another file system" "mv" \
    "rm -rf $T/* $W/src-tree && cp -a $W/tree-4k $W/src-tree && sync" \
    "mv" "mv $W/src-tree $T/" \
    "quillon move" "$Q move --silent --yes --no-mkdir-confirm $W/src-tree $T" \
    "${BEFORE:+quillon before}" "${BEFORE:-} move --silent --yes --no-mkdir-confirm $W/src-tree $T"
  umount "$T"
fi
if want trash-empty; then
  # A home trash of 100 trashed folders of 1,000 files of 1 KiB and 10,000 trashed files of
  # 1 KiB, each with its info, emptied by each tool from a fresh copy. Every tool is pointed
  # at it through XDG_DATA_HOME; as none of this user's volume trashes may be touched, the
  # case runs only where there is none.
  for m in $(awk '{print $2}' /proc/self/mounts | sort -u); do
    for t in "$m/.Trash-$(id -u)" "$m/.Trash/$(id -u)"; do
      if [ -e "$t" ]; then echo "trash-empty: $t exists and would be emptied; case left out" >&2; exit 1; fi
    done
  done
  make_tree tree-1k 1000 1024
  TT="$W/trash-template"
  if [ ! -d "$TT" ]; then
    mkdir -p "$TT.part/Trash/files" "$TT.part/Trash/info"
    cp -a "$W/tree-1k/." "$TT.part/Trash/files/"
    head -c $((10000 * 1024)) /dev/urandom | (cd "$TT.part/Trash/files" && split -b 1024 -a 5 -d - loose)
    (cd "$TT.part/Trash/files" && for n in *; do
      printf '[Trash Info]\nPath=/home/u/%s\nDeletionDate=2024-07-03T11:46:40\n' "$n" >"../info/$n.trashinfo"
    done)
    mv "$TT.part" "$TT"
  fi
  H="$W/trash-home"
  command -v trash-empty >/dev/null && TE=trash-empty || TE=
  run_case "a trash of 100 folders of 1,000 files and 10,000 files, emptied" "rm -rf" \
    "rm -rf $H && cp -a $TT $H && sync" \
    "rm -rf" "rm -rf $H/Trash/files $H/Trash/info" \
    "${TE:+trash-empty}" "XDG_DATA_HOME=$H trash-empty" \
    "quillon trash empty" "XDG_DATA_HOME=$H $Q trash empty" \
    "${BEFORE:+quillon before}" "XDG_DATA_HOME=$H ${BEFORE:-} trash empty"
  rm -rf "$H"
fi
rm -rf "$OUT"
