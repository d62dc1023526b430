#!/bin/sh
# Fuzzes the text form reader and writer with libFuzzer: any text must read without a crash,
# a hang or a leak, a failed read must leave nothing behind, and what reads must write a text
# that reads back. Needs clang (apt-get install clang).
#   fuzz/run.sh [SECONDS]      (default 60; crashes are written to build-fuzz/)
set -eu
here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
out="$root/build-fuzz"
seconds=${1:-60}
mkdir -p "$out/corpus"
clang++ -std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
  -I"$root/rtl/include" -I"$root/rtl/src" -I"$root/tests/rtl/support" \
  "$here/form_reader_fuzz.cpp" "$root"/rtl/src/*.cpp "$root/tests/rtl/support/sample_components.cpp" \
  -o "$out/form_reader_fuzz"
printf 'object F: TSampleForm\n  object W: TSampleWidget\n    Caption = %s\n    When = 1.5\n    Shapes = [shCircle]\n    Lines.Strings = (\n      %s)\n  end\nend\n' \
  "'It''s'#13#10'x'" "'a'" > "$out/corpus/seed"
cd "$out"
exec ./form_reader_fuzz -dict="$here/form_reader.dict" -max_len=4096 -timeout=5 -max_total_time="$seconds" corpus
