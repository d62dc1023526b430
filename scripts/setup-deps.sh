#!/bin/sh
# Installs what building and testing the pack needs on Debian 12 (or the packages named on
# the command line), when it is missing: for the Windows build also mingw-w64 (its -posix
# compilers, and windres, which links a package's resources), GoogleTest's sources to build
# with them, and wine to run the tests; --linux leaves those out (the programs alone need
# none of them). As root it runs apt-get itself; otherwise it prints the one line to run and
# fails.
set -eu
PACKAGES="g++ cmake ninja-build clang-tidy pkg-config libgtest-dev libgmock-dev libbenchmark-dev qt6-base-dev \
libmount-dev libblkid-dev fonts-dejavu-core adwaita-icon-theme xvfb xauth e2fsprogs dosfstools trash-cli \
desktop-file-utils imagemagick"
WINDOWS_PACKAGES="g++-mingw-w64-x86-64-posix mingw-w64-x86-64-dev binutils-mingw-w64-x86-64 googletest wine wine64"
if [ "${1:-}" = "--linux" ]; then
  shift
  [ $# -eq 0 ] || { echo "setup-deps.sh: --linux takes no package names" >&2; exit 2; }
elif [ $# -gt 0 ]; then
  PACKAGES="$*"
else
  PACKAGES="$PACKAGES $WINDOWS_PACKAGES"
fi
missing=""
for p in $PACKAGES; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
[ -z "$missing" ] && exit 0
if [ "$(id -u)" -eq 0 ]; then
  echo "installing:$missing" >&2
  DEBIAN_FRONTEND=noninteractive apt-get update -q >&2
  # shellcheck disable=SC2086
  DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends $missing >&2
else
  echo "missing packages; run as root:" >&2
  echo "  apt-get install -y$missing" >&2
  exit 1
fi
