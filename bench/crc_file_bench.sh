#!/bin/sh
# Times `quillon crc` on files in the page cache against cat, cksum, rhash, 7z, python3's
# zlib.crc32 and bare 1 MiB reads (dd), in interleaved rounds (every tool once per round, so
# a change in the machine's load hits all alike), and prints each tool's median as a ratio
# to `cat FILE > /dev/null`:
#   - one file of 1 GiB and one of 4 GiB (7z and python3 only on the first: they are slow);
#   - the thread scaling on the 1 GiB file (quillon limited to 1, 2, 4, 8 processors and all,
#     with taskset);
#   - 64 files of 16 MiB named at once, hashed side by side;
#   - TCRC::CalculateFile itself on both files next to one plain read of each, in the same
#     program (crc32_bench), when BUILD_DIR has it.
#
#   bench/crc_file_bench.sh [BUILD_DIR] [DIR]
#
# BUILD_DIR defaults to build/ (configure with -DCMAKE_BUILD_TYPE=Release); the files are made
# from random bytes in DIR (default $TMPDIR or /tmp), which needs 6 GiB free, and removed at
# the end unless KEEP=1. ROUNDS (default 11) sets the rounds. bench/setup-bench-deps.sh
# installs the peer tools. cksum computes the POSIX CRC, a different polynomial of the same
# cost; the others compute the same CRC-32.
set -eu
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${1:-$ROOT/build}
DIR=${2:-${TMPDIR:-/tmp}}
ROUNDS=${ROUNDS:-11}
QUILLON=$(cd "$BUILD" && pwd)/bin/quillon

for tool in rhash 7z python3 dd cksum taskset; do
  command -v "$tool" >/dev/null || { echo "missing: $tool (bench/setup-bench-deps.sh)" >&2; exit 1; }
done
[ -x "$QUILLON" ] || { echo "missing: $QUILLON (build first)" >&2; exit 1; }
free_kib=$(df -Pk "$DIR" | awk 'NR == 2 {print $4}')
[ "$free_kib" -gt $((6 * 1024 * 1024)) ] || { echo "$DIR has less than 6 GiB free" >&2; exit 1; }

WORK=$(mktemp -d "$DIR/quillon-crc-bench-XXXXXX")
[ "${KEEP:-0}" = 1 ] || trap 'rm -rf "$WORK"' EXIT INT TERM
echo "making 1 GiB, 4 GiB and 64 x 16 MiB of random bytes in $WORK" >&2
head -c 1073741824 /dev/urandom >"$WORK/1g.bin"
head -c 4294967296 /dev/urandom >"$WORK/4g.bin"
mkdir "$WORK/many"
i=0
while [ $i -lt 64 ]; do
  head -c 16777216 /dev/urandom >"$WORK/many/f$i.bin"
  i=$((i + 1))
done

PY_CRC="import sys, zlib
c = 0
with open(sys.argv[1], 'rb', buffering=0) as f:
    while b := f.read(1 << 20):
        c = zlib.crc32(b, c)
print('%08x' % c)"

# Every tool must agree before any is timed (--standard gives the usual CRC-32).
q=$("$QUILLON" crc --standard "$WORK/1g.bin" | cut -d' ' -f1)
r=$(rhash --crc32 --printf='%c' "$WORK/1g.bin" | tr 'A-F' 'a-f')
z=$(7z h "$WORK/1g.bin" | awk '/CRC32  for data:/ {print tolower($NF)}')
p=$(python3 -c "$PY_CRC" "$WORK/1g.bin")
echo "CRC-32 of the 1 GiB file: quillon $q, rhash $r, 7z $z, python3 $p"
for v in "$r" "$z" "$p"; do
  [ "$v" = "$q" ] || { echo "the tools disagree" >&2; exit 1; }
done
[ "$("$QUILLON" crc --standard "$WORK/4g.bin" | cut -d' ' -f1)" = \
  "$(rhash --crc32 --printf='%c' "$WORK/4g.bin" | tr 'A-F' 'a-f')" ] || { echo "the tools disagree on 4 GiB" >&2; exit 1; }
"$QUILLON" crc --standard "$WORK"/many/* | cut -d' ' -f1 >"$WORK/many.quillon"
rhash --crc32 --printf='%c\n' "$WORK"/many/* | tr 'A-F' 'a-f' >"$WORK/many.rhash"
cmp -s "$WORK/many.quillon" "$WORK/many.rhash" || { echo "the tools disagree on the 64 files" >&2; exit 1; }

# rounds TITLE NAME=COMMAND ...: ROUNDS interleaved rounds after one warm-up round, then the
# median of each and its ratio to the last command's.
rounds() {
  title=$1
  shift
  echo
  echo "== $title ($(uptime | sed 's/.*load/load/'))"
  python3 - "$ROUNDS" "$@" <<'PY'
import statistics, subprocess, sys, time
rounds = int(sys.argv[1])
commands = [a.split("=", 1) for a in sys.argv[2:]]
times = {name: [] for name, _ in commands}
for r in range(rounds + 1):
    for name, command in commands:
        start = time.perf_counter()
        subprocess.run(command, shell=True, stdout=subprocess.DEVNULL, check=True)
        if r:
            times[name].append(time.perf_counter() - start)
floor = statistics.median(times[commands[-1][0]])
print(f"  {'command':<34}{'median ms':>10}{'min ms':>10}{'of ' + commands[-1][0]:>14}")
for name, _ in commands:
    t = times[name]
    print(f"  {name:<34}{statistics.median(t) * 1e3:>10.1f}{min(t) * 1e3:>10.1f}{statistics.median(t) / floor:>14.2f}")
PY
}

F=$WORK/1g.bin
cat "$F" >/dev/null
rounds "one file of 1 GiB, cached" \
  "quillon crc=$QUILLON crc $F" \
  "rhash --crc32=rhash --crc32 $F" \
  "cksum=cksum $F" \
  "7z h=7z h $F" \
  "python3 zlib.crc32=python3 -c \"$PY_CRC\" $F" \
  "dd, bare 1 MiB reads=dd if=$F of=/dev/null bs=1M status=none" \
  "cat=cat $F"

all=$(nproc)
rounds "thread scaling on the 1 GiB file" \
  "quillon crc, 1 processor=taskset -c 0 $QUILLON crc $F" \
  "quillon crc, 2 processors=taskset -c 0-1 $QUILLON crc $F" \
  "quillon crc, 4 processors=taskset -c 0-3 $QUILLON crc $F" \
  "quillon crc, 8 processors=taskset -c 0-7 $QUILLON crc $F" \
  "quillon crc, $all processors=$QUILLON crc $F" \
  "cat=cat $F"

F=$WORK/4g.bin
cat "$F" >/dev/null
rounds "one file of 4 GiB, cached" \
  "quillon crc=$QUILLON crc $F" \
  "rhash --crc32=rhash --crc32 $F" \
  "cksum=cksum $F" \
  "dd, bare 1 MiB reads=dd if=$F of=/dev/null bs=1M status=none" \
  "cat=cat $F"

cat "$WORK"/many/* >/dev/null
rounds "64 files of 16 MiB named at once, cached" \
  "quillon crc=$QUILLON crc $WORK/many/*" \
  "rhash --crc32=rhash --crc32 $WORK/many/*" \
  "cksum=cksum $WORK/many/*" \
  "cat=cat $WORK/many/*"

BENCH=$(cd "$BUILD" && pwd)/bench/crc32_bench
if [ -x "$BENCH" ]; then
  for F in "$WORK/1g.bin" "$WORK/4g.bin"; do
    echo
    echo "== TCRC::CalculateFile on $(basename "$F") and one plain read of it ($(uptime | sed 's/.*load/load/'))"
    cat "$F" >/dev/null
    QUILLON_BENCH_FILE=$F "$BENCH" --benchmark_filter='^file/' --benchmark_repetitions=5 \
      --benchmark_report_aggregates_only=true 2>/dev/null | grep -E 'median' | sed 's/^/  /'
  done
fi
