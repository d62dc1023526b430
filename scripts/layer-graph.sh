#!/bin/sh
# Prints the links between the pack's libraries and programs, from CMake's own target graph,
# and fails when one points up the layers: rtl, platform, components, vcl and the design-time
# layer, then the pack's design-time units and the programs.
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
    function layer(t) {
      if (t == "quillon_rtl") return 0
      if (t == "quillon_platform") return 1
      if (t == "quillon_components") return 2
      if (t == "quillon_vcl") return 3
      if (t == "quillon_designtime") return 3  # the design-time side of the framework, beside the visual one
      if (t == "quillon_components_design") return 4  # the design-time code of the units
      if (t ~ /^quillon_demo_/ || t == "TrovixDemo" || t == "quillon") return 4
      if (t ~ /^Qt6::/) return 3  # Qt belongs to the visual layer
      return -2  # tests, benchmarks, build flags, other outside libraries: not layers
    }
    {
      from = layer($1); to = layer($2)
      if (from < 0 || to < 0 || $1 ~ /^Qt6::/) next
      if (to > from) { print "UP   " $1 " -> " $2; bad = 1 } else print "     " $1 " -> " $2
    }
    END { exit bad }'
