#!/bin/sh
# Times `quillon crc` on a 1 GiB file in the page cache, side by side in one hyperfine run
# with rhash, 7z, python3's zlib.crc32 over 1 MiB reads, bare 1 MiB reads (dd) and
# `cat FILE > /dev/null` as the floor, then prints each tool's time as a ratio to cat's.
#
#   bench/crc_file_bench.sh [BUILD_DIR] [FILE]
#
# BUILD_DIR defaults to build/ (configure with -DCMAKE_BUILD_TYPE=Release or RelWithDebInfo);
# FILE defaults to /tmp/quillon-bench-1g.bin and is made from random bytes when missing.
# bench/setup-bench-deps.sh installs the peer tools.
set -eu
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${1:-$ROOT/build}
FILE=${2:-/tmp/quillon-bench-1g.bin}
RUNS=${RUNS:-20}
QUILLON=$BUILD/bin/quillon
OUT=${OUT:-/tmp/quillon-crc-file-bench.json}

for tool in hyperfine rhash 7z python3 dd; do
  command -v "$tool" >/dev/null || { echo "missing: $tool" >&2; exit 1; }
done
[ -x "$QUILLON" ] || { echo "missing: $QUILLON (build first)" >&2; exit 1; }
if [ ! -f "$FILE" ]; then
  echo "making $FILE (1 GiB of random bytes)" >&2
  head -c 1073741824 /dev/urandom >"$FILE"
fi
cat "$FILE" >/dev/null  # into the page cache

PY_CRC="import sys, zlib
c = 0
with open(sys.argv[1], 'rb', buffering=0) as f:
    while b := f.read(1 << 20):
        c = zlib.crc32(b, c)
print('%08x' % c)"

# Every tool must agree before any is timed. quillon's register starts at 0xFFFFFFFF and is
# not complemented at the end, so its value is the complement of the usual CRC-32.
q=$("$QUILLON" crc "$FILE" | cut -d' ' -f1)
expected=$(printf '%08x' $((0x$q ^ 0xFFFFFFFF)))
r=$(rhash --crc32 --printf='%c' "$FILE" | tr 'A-F' 'a-f')
z=$(7z h "$FILE" | awk '/CRC32  for data:/ {print tolower($NF)}')
p=$(python3 -c "$PY_CRC" "$FILE")
echo "CRC-32: quillon $q (complement $expected), rhash $r, 7z $z, python3 $p"
for v in "$r" "$z" "$p"; do
  [ "$v" = "$expected" ] || { echo "the tools disagree" >&2; exit 1; }
done

hyperfine --warmup 3 --runs "$RUNS" --export-json "$OUT" \
  -n "quillon crc" "$QUILLON crc $FILE" \
  -n "rhash --crc32" "rhash --crc32 $FILE" \
  -n "7z h" "7z h $FILE" \
  -n "python3 zlib.crc32" "python3 -c \"$PY_CRC\" $FILE" \
  -n "dd bs=1M (bare reads)" "dd if=$FILE of=/dev/null bs=1M status=none" \
  -n "cat > /dev/null" "cat $FILE > /dev/null"

python3 - "$OUT" <<'PY'
import json, sys
results = json.load(open(sys.argv[1]))["results"]
floor = next(r for r in results if r["command"] == "cat > /dev/null")
print()
print(f"{'command':<24}{'mean ms':>10}{'min ms':>10}{'mean/cat':>10}{'min/cat':>10}")
for r in results:
    print(f"{r['command']:<24}{r['mean'] * 1e3:>10.1f}{r['min'] * 1e3:>10.1f}"
          f"{r['mean'] / floor['mean']:>10.2f}{r['min'] / floor['min']:>10.2f}")
PY
