#!/bin/sh
# Installs the peer tools and libraries that the benchmarks compare against (Debian 12).
# Only the benchmarks use them; the pack itself never links zlib or ISA-L.
set -eu
PACKAGES="hyperfine bfs fd-find rsync time rhash p7zip-full python3 libbenchmark-dev zlib1g-dev libisal-dev"
missing=""
for p in $PACKAGES; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
[ -z "$missing" ] && exit 0
if [ "$(id -u)" -ne 0 ]; then
  echo "missing packages; run as root:  apt-get install -y$missing" >&2
  exit 1
fi
DEBIAN_FRONTEND=noninteractive apt-get update -q >&2
# shellcheck disable=SC2086
DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends $missing >&2
