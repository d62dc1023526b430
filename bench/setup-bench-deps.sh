#!/bin/sh
# Installs the peer tools and libraries that the benchmarks compare against (Debian 12).
# Only the benchmarks use them; the pack itself never links zlib or ISA-L.
set -eu
exec "$(dirname "$0")/../scripts/setup-deps.sh" hyperfine bfs fd-find rsync time rhash p7zip-full python3 \
  libbenchmark-dev zlib1g-dev libisal-dev
