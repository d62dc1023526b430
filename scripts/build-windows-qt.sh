#!/bin/sh
# Builds the visual layer for Windows: Qt 6's qtbase (Core, Gui, Widgets, Test) cross-built with
# mingw-w64 from Debian's own source package, then the pack with its Qt layer and the demo
# against it. Run by hand, not by CI: Qt alone takes about ten minutes on a fast machine.
#
#   scripts/build-windows-qt.sh [WORK_DIR]     (default build-windows-qt; JOBS=n to limit jobs)
#
# Qt's build tools (moc, rcc, uic) are the host's own, from qt6-base-dev (QT_HOST_PATH); the
# source is fetched with apt-get source from the suites the system already uses, through a
# deb-src list kept in WORK_DIR, so the system's apt configuration is left as it is. Results:
# WORK_DIR/qt (the Windows Qt), WORK_DIR/pack/bin (TrovixDemo.exe and quillon.exe) with the Qt
# DLLs, winpthread and the platform plugins copied beside them. (Under wine 8 without a display
# the demo does not start yet: Qt's offscreen plugin fails to initialise there.)
set -eu
ROOT=$(cd "$(dirname "$0")/.." && pwd)
WORK=${1:-$ROOT/build-windows-qt}
JOBS=${JOBS:-$(nproc)}
TOOLCHAIN="$ROOT/cmake/toolchains/mingw-w64-x86_64.cmake"
"$ROOT/scripts/setup-deps.sh"
"$ROOT/scripts/setup-deps.sh" dpkg-dev xz-utils
mkdir -p "$WORK"
WORK=$(cd "$WORK" && pwd)
started=$(date +%s)

# 1. Debian's qtbase source, the version of the installed host tools.
APT="$WORK/apt"
if [ ! -d "$WORK/source" ]; then
  mkdir -p "$APT/parts" "$APT/lists/partial" "$APT/cache/archives/partial" "$WORK/download"
  sed 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources >"$APT/parts/debian.sources"
  set -- -o Dir::Etc::SourceList=/dev/null -o Dir::Etc::SourceParts="$APT/parts" \
    -o Dir::State::Lists="$APT/lists" -o Dir::Cache="$APT/cache"
  apt-get "$@" update
  version=$(dpkg-query -W -f='${Version}' qt6-base-dev)
  (cd "$WORK/download" && apt-get "$@" source "qt6-base=$version")
  mv "$(find "$WORK/download" -mindepth 1 -maxdepth 1 -type d -name 'qt6-base-*' | head -n 1)" "$WORK/source"
fi
fetched=$(date +%s)

# 2. qtbase for Windows: shared DLLs, the Windows platform plugin (which needs OpenGL on), no database,
# D-Bus or ICU (none is needed by Widgets programs here), and no tablet events: Debian's source
# (+dfsg) leaves out the Wintab header that the Windows plugin's tablet support needs.
cmake -S "$WORK/source" -B "$WORK/qt-build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$TOOLCHAIN" \
  -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$WORK/qt" \
  -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
  -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCHMARKS=OFF \
  -DFEATURE_opengl=ON -DFEATURE_sql=OFF -DFEATURE_dbus=OFF -DFEATURE_icu=OFF -DFEATURE_openssl=OFF \
  -DFEATURE_system_zlib=OFF -DFEATURE_system_pcre2=OFF -DFEATURE_system_harfbuzz=OFF \
  -DFEATURE_system_freetype=OFF -DFEATURE_system_png=OFF -DFEATURE_system_jpeg=OFF \
  -DFEATURE_network=OFF -DFEATURE_printsupport=OFF -DFEATURE_tabletevent=OFF
cmake --build "$WORK/qt-build" -j "$JOBS"
cmake --install "$WORK/qt-build"
qt_built=$(date +%s)

# 3. The pack with its visual layer, against that Qt.
"$ROOT/scripts/configure.sh" "$WORK/pack" -DCMAKE_TOOLCHAIN_FILE="$TOOLCHAIN" \
  -DCMAKE_FIND_ROOT_PATH="/usr/x86_64-w64-mingw32;$WORK/qt" -DCMAKE_PREFIX_PATH="$WORK/qt" \
  -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
  -DQUILLON_BUILD_TESTS=OFF -DQUILLON_BUILD_BENCH=OFF
# The demo and the tool (the packages and the designer load modules, POSIX-only so far).
cmake --build "$WORK/pack" -j "$JOBS" --target TrovixDemo quillon
cp "$WORK"/qt/bin/Qt6Core.dll "$WORK"/qt/bin/Qt6Gui.dll "$WORK"/qt/bin/Qt6Widgets.dll \
  /usr/x86_64-w64-mingw32/lib/libwinpthread-1.dll "$WORK/pack/bin/"
mkdir -p "$WORK/pack/bin/platforms"
cp "$WORK"/qt/plugins/platforms/*.dll "$WORK/pack/bin/platforms/"
done_at=$(date +%s)
echo "source $((fetched - started)) s, Qt $((qt_built - fetched)) s, the pack $((done_at - qt_built)) s"
echo "programs in $WORK/pack/bin: $(ls "$WORK/pack/bin" | tr '\n' ' ')"
