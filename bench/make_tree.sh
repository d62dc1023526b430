#!/bin/sh
# Builds the benchmark tree: 10,110 folders (10 x 10 x 100) holding 200,000 files in all,
# a few of them hidden (files and folders), and a few symbolic links.
# usage: make_tree.sh DIR   (DIR must not exist yet)
set -eu
[ $# -eq 1 ] || { echo "usage: $0 DIR" >&2; exit 2; }
root=$1
[ ! -e "$root" ] || { echo "$0: $root exists already" >&2; exit 1; }
mkdir -p "$root"
cd "$root"
for a in 0 1 2 3 4 5 6 7 8 9; do
  for b in 0 1 2 3 4 5 6 7 8 9; do
    c=0
    while [ $c -lt 100 ]; do
      echo "d$a/e$b/folder_$c"
      c=$((c + 1))
    done
  done
done | xargs mkdir -p
# 20 files per leaf folder, of five kinds; one in 100 folders also gets a hidden file.
find . -mindepth 3 -type d | awk '{
  for (i = 0; i < 20; i++) {
    ext = (i % 5 == 0) ? "txt" : (i % 5 == 1) ? "c" : (i % 5 == 2) ? "h" : (i % 5 == 3) ? "md" : "log";
    printf "%s/file_%02d_%s.%s\n", $0, i, substr($0, 3, 1), ext
  }
}' | xargs touch
i=0
for d in $(find . -mindepth 3 -type d | head -100); do
  touch "$d/.hidden_$i.txt"
  i=$((i + 1))
done
mkdir -p d0/.hidden_dir d1/e1/.cache
touch d0/.hidden_dir/inside.txt d1/e1/.cache/inside.txt
ln -s ../e0 d0/e1/link_to_e0
ln -s file_00_0.txt d0/e0/folder_0/link.txt
ln -s /nonexistent d2/e2/folder_2/dangling.txt
echo "$(find . -type f | wc -l) files, $(find . -type d | wc -l) folders, $(find . -type l | wc -l) links in $root"
