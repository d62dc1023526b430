#!/bin/sh
# Prints the links between the pack's libraries and programs, from CMake's own target graph,
# and fails when one points up the layers: rtl, platform, components, vcl and the design-time
# layer, then the pack's design-time units, the programs, and the form designer, which runs on
# the framework package and loads the pack's packages.
# Usage: scripts/layer-graph.sh [BUILD_DIR]   (a configured build folder; default build/)
set -eu
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${1:-$ROOT/build}
OUT=$(mktemp -d "${TMPDIR:-/tmp}/quillon-graph.XXXXXX")
trap 'rm -rf "$OUT"' EXIT
cmake -S "$ROOT" -B "$BUILD" --graphviz="$OUT/targets.dot" >/dev/null
# CMake writes every link as a comment "// from -> to" after the edge.
sed -n 's|^ *"node[0-9]*" -> "node[0-9]*".*// \(.*\) -> \(.*\)$|\1 \2|p' "$OUT/targets.dot" | sort -u |
  awk '
    BEGIN {
      # The layers, lowest first; a link may only point to the same layer or one below.
      rank["quillon_rtl"] = 0
      rank["quillon_platform"] = 1
      rank["quillon_components"] = 2
      # Qt belongs to the visual layer; the design-time side of the framework sits beside it.
      rank["quillon_vcl"] = 3; rank["Qt6::Widgets"] = 3; rank["Qt6::Gui"] = 3; rank["Qt6::Core"] = 3
      rank["quillon_designtime"] = 3
      # The units on the visual layer, and the design-time code of the units.
      rank["quillon_drives"] = 4; rank["quillon_components_design"] = 4
    }
    function layer(t) {
      if (t in rank) return rank[t]
      if (t ~ /^quillon_demo_/ || t == "TrovixDemo" || t == "quillon") return 5
      if (t == "quillon_designer" || t == "quillon-designer") return 6
      return -1  # tests, benchmarks, build flags, packages, other outside libraries: not layers
    }
    {
      from = layer($1); to = layer($2)
      if (from < 0 || to < 0 || $1 ~ /^Qt6::/) next
      if (to > from) { print "UP   " $1 " -> " $2; bad = 1 } else print "     " $1 " -> " $2
    }
    END { exit bad }'
