#!/bin/sh
# Copy and move speed of `quillon copy|move` side by side with cp, cp --reflink=auto,
# rsync -a and mv, in one hyperfine run per case, so the ratios compare like with like.
#
#   bench/file_operation_bench.sh [PATH-TO-quillon]
#
# The data (one 1 GiB file, a sparse 1 GiB file holding 4 KiB of data, a tree of 10,000
# small files in 100 folders) is made once
# under $BENCH_DIR (default /tmp/quillon-bench-fileop), never in the repository. The moves
# across file systems go from there into a tmpfs the script mounts, so they need root;
# without it they are left out. ONLY=copy-tree (or copy-big, move-big, move-tree) runs one
# case (also copy-sparse, move-tree-disk). quillon keeps permissions and times, as cp -p and
# rsync -a do; plain cp keeps neither, so it does a little less work.
set -eu
ROOT=$(cd "$(dirname "$0")/.." && pwd)
Q=${1:-$ROOT/build-release/bin/quillon}
W=${BENCH_DIR:-/tmp/quillon-bench-fileop}
RUNS=${RUNS:-5}
if [ ! -x "$Q" ]; then
  cmake -S "$ROOT" -B "$ROOT/build-release" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUILLON_BUILD_TESTS=OFF >/dev/null
  cmake --build "$ROOT/build-release" --target quillon >/dev/null
  Q=$ROOT/build-release/bin/quillon
fi
command -v hyperfine >/dev/null || { echo "hyperfine is needed (apt-get install hyperfine)" >&2; exit 1; }

mkdir -p "$W"
if [ ! -f "$W/big.bin" ]; then
  echo "making $W/big.bin (1 GiB)" >&2
  head -c 1073741824 /dev/urandom >"$W/big.bin.part" && mv "$W/big.bin.part" "$W/big.bin"
fi
if [ ! -f "$W/sparse.bin" ]; then
  # 1 GiB of hole with one 4 KiB block of data in the middle: a copy must keep the holes
  # (cp keeps them; written out as zeros it would need the whole GiB on disk).
  truncate -s 1G "$W/sparse.bin"
  head -c 4096 /dev/urandom | dd of="$W/sparse.bin" bs=4096 seek=131072 conv=notrunc status=none
fi
if [ ! -d "$W/tree" ]; then
  echo "making $W/tree (10,000 files)" >&2
  mkdir -p "$W/tree.part"
  i=0
  while [ $i -lt 100 ]; do
    mkdir -p "$W/tree.part/d$i"
    # 100 files of 4 KiB each, from one stream.
    head -c 409600 /dev/urandom | (cd "$W/tree.part/d$i" && split -b 4096 -a 2 -d - f)
    i=$((i + 1))
  done
  mv "$W/tree.part" "$W/tree"
fi
OUT="$W/out"
QC="$Q copy --silent --yes --no-mkdir-confirm"
QM="$Q move --silent --yes --no-mkdir-confirm"
RESULTS="$W/results"
mkdir -p "$RESULTS"

want() { [ -z "${ONLY:-}" ] || [ "$ONLY" = "$1" ]; }

want copy-big && echo "== one 1 GiB file, copied within one file system" >&2 && hyperfine --runs "$RUNS" --warmup 1 --prepare "rm -rf $OUT && mkdir $OUT && sync" \
  --export-markdown "$RESULTS/copy-big.md" \
  -n "quillon copy" "$QC $W/big.bin $OUT" \
  -n "cp" "cp $W/big.bin $OUT/" \
  -n "cp --reflink=auto" "cp --reflink=auto $W/big.bin $OUT/" \
  -n "rsync -a" "rsync -a $W/big.bin $OUT/"

want copy-sparse && echo "== a sparse 1 GiB file holding 4 KiB of data, copied within one file system" >&2 && hyperfine --runs "$RUNS" --warmup 1 --prepare "rm -rf $OUT && mkdir $OUT && sync" \
  --export-markdown "$RESULTS/copy-sparse.md" \
  -n "quillon copy" "$QC $W/sparse.bin $OUT" \
  -n "cp" "cp $W/sparse.bin $OUT/" \
  -n "cp --reflink=never" "cp --reflink=never $W/sparse.bin $OUT/" \
  -n "rsync -a --sparse" "rsync -a --sparse $W/sparse.bin $OUT/"

want copy-tree && echo "== a tree of 10,000 small files, copied within one file system" >&2 && hyperfine --runs "$RUNS" --warmup 1 --prepare "rm -rf $OUT && mkdir $OUT && sync" \
  --export-markdown "$RESULTS/copy-tree.md" \
  -n "quillon copy" "$QC $W/tree $OUT" \
  -n "cp -r" "cp -r $W/tree $OUT/" \
  -n "cp -r --reflink=auto" "cp -r --reflink=auto $W/tree $OUT/" \
  -n "cp -a" "cp -a $W/tree $OUT/" \
  -n "rsync -a" "rsync -a $W/tree $OUT/"

if [ "$(id -u)" -eq 0 ]; then
  T="$W/tmpfs"
  mkdir -p "$T"
  mountpoint -q "$T" || mount -t tmpfs -o size=3g tmpfs "$T"
  trap 'umount "$T" 2>/dev/null || true' EXIT
  want move-big && echo "== one 1 GiB file, moved to another file system" >&2 && hyperfine --runs "$RUNS" --prepare "rm -rf $T/* $W/src.bin && cp $W/big.bin $W/src.bin && sync" \
    --export-markdown "$RESULTS/move-big.md" \
    -n "quillon move" "$QM $W/src.bin $T" \
    -n "mv" "mv $W/src.bin $T/"
  want move-tree && echo "== a tree of 10,000 small files, moved to another file system" >&2 && hyperfine --runs "$RUNS" --prepare "rm -rf $T/* $W/src-tree && cp -r $W/tree $W/src-tree && sync" \
    --export-markdown "$RESULTS/move-tree.md" \
    -n "quillon move" "$QM $W/src-tree $T" \
    -n "mv" "mv $W/src-tree $T/"
  # Onto a disk file system (ext4 in a loop-mounted image): a move there must flush its
  # copies before it removes the sources, which mv leaves to the kernel; "mv; sync" is
  # the like-for-like.
  if want move-tree-disk; then
    E="$W/ext4"
    mkdir -p "$E"
    truncate -s 2G "$W/ext4.img"
    mkfs.ext4 -q -F -E lazy_itable_init=0,lazy_journal_init=0 "$W/ext4.img"
    mountpoint -q "$E" || mount -o loop "$W/ext4.img" "$E"
    trap 'umount "$T" 2>/dev/null || true; umount "$E" 2>/dev/null || true; rm -f "$W/ext4.img"' EXIT
    echo "== a tree of 10,000 small files, moved onto a disk file system" >&2
    hyperfine --runs "$RUNS" --warmup 1 --prepare "rm -rf $E/* $W/src-tree && cp -r $W/tree $W/src-tree && sync" \
      --export-markdown "$RESULTS/move-tree-disk.md" \
      -n "quillon move" "$QM $W/src-tree $E" \
      -n "mv" "mv $W/src-tree $E/" \
      -n "mv; sync" "mv $W/src-tree $E/ && sync"
  fi
else
  echo "== moves across file systems left out: mounting needs root" >&2
fi
rm -rf "$OUT"
cat "$RESULTS"/*.md
