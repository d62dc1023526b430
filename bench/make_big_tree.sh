#!/bin/sh
# Builds the large benchmark tree: 1,055,111 entries, shaped like a big source checkout.
# 55,110 folders (10 x 10 x 50 x 10, the last level the leaves) hold 1,000,000 files: 19 in
# each leaf and 10 in each of the 5,000 folders above them, one header in each of those
# folders, so 55,000 "*.h" in all. Names vary in length as real ones do.
# usage: make_big_tree.sh DIR   (DIR must not exist yet; about 1 GB of inodes)
set -eu
[ $# -eq 1 ] || { echo "usage: $0 DIR" >&2; exit 2; }
[ ! -e "$1" ] || { echo "$0: $1 exists already" >&2; exit 1; }
python3 - "$1" <<'PY'
import os, sys
root = sys.argv[1]
kinds = ["c", "o", "txt", "md", "cpp", "log", "json", "py", "d", "in"]
stems = ["a", "util", "parser_state", "x", "conversion_table_generated", "main", "io", "test_case_01"]
def touch(path):
    os.close(os.open(path, os.O_CREAT | os.O_WRONLY, 0o644))
os.mkdir(root)
for a in range(10):
    for b in range(10):
        for c in range(50):
            mid = f"{root}/dir_{a}/sub{b}/module_{c:02d}"
            os.makedirs(mid)
            touch(f"{mid}/module_{c:02d}.h")
            for i in range(9):
                touch(f"{mid}/{stems[(i + c) % len(stems)]}_{i}.{kinds[(i + c) % len(kinds)]}")
            for d in range(10):
                leaf = f"{mid}/part{d}"
                os.mkdir(leaf)
                touch(f"{leaf}/{stems[d % len(stems)]}_{d}.h")
                for i in range(18):
                    touch(f"{leaf}/{stems[(i + d) % len(stems)]}_{i}.{kinds[i % len(kinds)]}")
PY
echo "$(find "$1" | wc -l) entries, $(find "$1" -name '*.h' | wc -l) '*.h' in $1"
