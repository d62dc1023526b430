#!/bin/sh
# Builds the visual layer for Windows: Qt 6's qtbase (Core, Gui, Widgets, Test) cross-built with
# mingw-w64 from Debian's own source package, then the pack with its Qt layer and the demo
# against it. Run by hand, not by CI: Qt alone takes about ten minutes on a fast machine.
#
#   scripts/build-windows-qt.sh [--run] [--tests] [WORK_DIR]
#       (default WORK_DIR build-windows-qt; JOBS=n to limit jobs)
#   --run     then runs the demo and the designer under wine, as a Windows user would start
#             them (the windows platform, on a virtual display) and off screen without a display,
#             and keeps their pictures in WORK_DIR/pictures
#   --tests   also builds the tests of the visual layer, the demo and the designer and runs them
#             under wine
#
# Qt's build tools (moc, rcc, uic) are the host's own, from qt6-base-dev (QT_HOST_PATH); the
# source is fetched with apt-get source from the suites the system already uses, through a
# deb-src list kept in WORK_DIR, so the system's apt configuration is left as it is. Results:
# WORK_DIR/qt (the Windows Qt), WORK_DIR/pack/bin (TrovixDemo.exe, quillon.exe,
# quillon-designer.exe and the framework package vcl50.dll) with what a Windows user needs beside
# them: the Qt DLLs, winpthread, the platform plugins in platforms/ and the Windows style in
# styles/; WORK_DIR/pack/packages/Trovix5.dll, which the designer opens by default. A second run
# reuses the source and the Qt build.
#
# Wine runs in a fresh prefix under a temporary folder. Its session starts inside xvfb-run for
# the windows platform (wine takes the display when its session starts). Wine hands a program
# no QT_* variable of the Unix environment; WINEQT_QPA_PLATFORM sets the program's QT_QPA_PLATFORM.
set -eu
ROOT=$(cd "$(dirname "$0")/.." && pwd)
run=false
tests=false
while [ $# -gt 0 ]; do
  case $1 in
    --run) run=true ;;
    --tests) tests=true ;;
    -h | --help) sed -n '2,/^set -eu/p' "$0" | sed '$d; s/^# \{0,1\}//'; exit 0 ;;
    -*) echo "build-windows-qt.sh: unknown option $1 (see --help)" >&2; exit 2 ;;
    *) break ;;
  esac
  shift
done
WORK=${1:-$ROOT/build-windows-qt}
JOBS=${JOBS:-$(nproc)}
TOOLCHAIN="$ROOT/cmake/toolchains/mingw-w64-x86_64.cmake"
"$ROOT/scripts/setup-deps.sh"
"$ROOT/scripts/setup-deps.sh" dpkg-dev xz-utils xvfb xauth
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
# A Qt installed by an earlier run is kept as it is, even when that run was made from another clone
# of the pack (whose toolchain path Qt's build folder remembers).
if [ ! -f "$WORK/qt/lib/cmake/Qt6Widgets/Qt6WidgetsConfig.cmake" ]; then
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
fi
qt_built=$(date +%s)

# 3. The pack with its visual layer, against that Qt.
build_tests=OFF
if $tests; then build_tests=ON; fi
# A pack build folder made from another clone cannot be configured from this one: start it afresh.
if [ -f "$WORK/pack/CMakeCache.txt" ] &&
  ! grep -qx "CMAKE_HOME_DIRECTORY:INTERNAL=$ROOT" "$WORK/pack/CMakeCache.txt"; then
  rm -rf "$WORK/pack"
fi
"$ROOT/scripts/configure.sh" "$WORK/pack" -DCMAKE_TOOLCHAIN_FILE="$TOOLCHAIN" \
  -DCMAKE_FIND_ROOT_PATH="/usr/x86_64-w64-mingw32;$WORK/qt" -DCMAKE_PREFIX_PATH="$WORK/qt" \
  -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
  -DQUILLON_BUILD_TESTS=$build_tests -DQUILLON_BUILD_BENCH=OFF
# The demo, the tool, the designer with the framework package vcl50 it runs on and the pack's
# package Trovix5 it opens, and with --tests the test programs of the visual layer, the demo and
# the designer (and the generation-40 pair the designer's tests open too).
test_programs=""
if $tests; then
  test_programs=$(ninja -C "$WORK/pack" -t targets all | sed -n 's/^\(\(vcl\|demo\|designer\)_[a-z0-9_]*_test\): .*/\1/p' | sort -u)
fi
# shellcheck disable=SC2086
cmake --build "$WORK/pack" -j "$JOBS" --target TrovixDemo quillon quillon-designer vcl50 Trovix5 \
  $test_programs $(if $tests; then echo vcl40 Trovix4; fi)
cp "$WORK"/qt/bin/Qt6Core.dll "$WORK"/qt/bin/Qt6Gui.dll "$WORK"/qt/bin/Qt6Widgets.dll \
  /usr/x86_64-w64-mingw32/lib/libwinpthread-1.dll "$WORK/pack/bin/"
for plugins in platforms styles; do
  mkdir -p "$WORK/pack/bin/$plugins"
  cp "$WORK/qt/plugins/$plugins"/*.dll "$WORK/pack/bin/$plugins/"
done
done_at=$(date +%s)
echo "source $((fetched - started)) s, Qt $((qt_built - fetched)) s, the pack $((done_at - qt_built)) s"
echo "programs in $WORK/pack/bin: $(ls "$WORK/pack/bin" | tr '\n' ' ')"
$run || $tests || exit 0

# 4. Under wine, in a fresh prefix whose font folder holds wine's fonts, as Windows keeps its own
# there (the offscreen platform reads its fonts from that folder).
. "$ROOT/scripts/wine-session.sh"
start_wine_session quillon-wine-qt
cp /usr/share/wine/fonts/*.ttf "$WINEPREFIX/drive_c/windows/Fonts/"
wineserver -k
windows_path() { printf 'Z:%s' "$1" | tr / '\\'; }

# Runs a command in a wine session of its own and prints "LABEL: S s" for the command alone
# (not the session's start), ending it after TIMEOUT seconds (default 300); --display starts the
# session on a virtual display.
in_wine() {  # in_wine [--display] LABEL COMMAND...
  # shellcheck disable=SC2016
  session='label=$1; shift; wineserver -p; wine cmd /c exit; start=$(date +%s.%N)
    timeout "${TIMEOUT:-300}" "$@"; rc=$?; end=$(date +%s.%N); wineserver -k
    echo "$label: $(echo "$start $end" | awk "{ printf \"%.2f\", \$2 - \$1 }") s (exit $rc; load $(cut -d" " -f1-3 /proc/loadavg))"
    exit $rc'
  if [ "$1" = --display ]; then
    shift
    xvfb-run -a -s "-screen 0 1280x1024x24" sh -c "$session" sh "$@"
  else
    sh -c "$session" sh "$@"
  fi
}

if $run; then
  PICTURES="$WORK/pictures"
  TREE="$SCRATCH/tree"
  mkdir -p "$PICTURES" "$TREE/docs" "$TREE/src"
  printf 'abc\n' >"$TREE/notes.txt"
  printf 'hello\n' >"$TREE/docs/manual.txt"
  printf 'int main() {}\n' >"$TREE/src/main.txt"
  cd "$WORK/pack/bin"
  dir=$(windows_path "$TREE")
  shot() { windows_path "$PICTURES/$1"; }
  # As a Windows user gets it: the windows platform (here on a virtual display).
  in_wine --display "start, picture (windows platform, xvfb)" env WINEQT_QPA_PLATFORM=windows \
    wine TrovixDemo.exe --size 800x500 --screenshot "$(shot TrovixDemo-start.png)"
  in_wine --display "start, search, picture (windows platform, xvfb)" env WINEQT_QPA_PLATFORM=windows \
    wine TrovixDemo.exe --size 800x500 --screenshot "$(shot TrovixDemo-windows.png)" --mask '*.txt' --dir "$dir"
  # Off screen, the demo's own choice for a picture, with a display and without one.
  in_wine --display "start, search, picture (offscreen, xvfb)" \
    wine TrovixDemo.exe --size 800x500 --screenshot "$(shot TrovixDemo-offscreen.png)" --mask '*.txt' --dir "$dir"
  in_wine "start, picture (offscreen, no display)" \
    wine TrovixDemo.exe --size 800x500 --screenshot "$(shot TrovixDemo-offscreen-start.png)"
  in_wine "start, search, picture (offscreen, no display)" \
    wine TrovixDemo.exe --size 800x500 --screenshot "$(shot TrovixDemo-offscreen-nodisplay.png)" --mask '*.txt' --dir "$dir"
  # The designer with Trovix5, on the demo's form.
  form=$(windows_path "$ROOT/demo/Unit1.dfm")
  in_wine --display "designer: start, Trovix5, form, picture (windows platform, xvfb)" env WINEQT_QPA_PLATFORM=windows \
    wine quillon-designer.exe --screenshot "$(shot quillon-designer-windows.png)" "$form"
  in_wine "designer: start, Trovix5, form, picture (offscreen, no display)" \
    wine quillon-designer.exe --screenshot "$(shot quillon-designer-offscreen.png)" "$form"
  echo "pictures in $PICTURES: $(ls "$PICTURES" | tr '\n' ' ')"
  cd "$ROOT"
fi

# 5. The tests of the visual layer, the demo and the designer, each program on its own (a fresh
# wine session on a virtual display, the windows platform), with the Windows Qt's DLLs and vcl50
# found through WINEPATH and Qt's plugins where that Qt keeps them.
if $tests; then
  WINEPATH="$(windows_path "$WORK/qt/bin");$(windows_path /usr/x86_64-w64-mingw32/lib);$(windows_path "$WORK/pack/bin")"
  export WINEPATH
  total_passed=0
  total_failed=0
  unclean=""
  tests_started=$(date +%s)
  for program in $test_programs; do
    log="$SCRATCH/$program.log"
    in_wine --display "$program" wine "$WORK/pack/tests/$program.exe" --gtest_brief=1 >"$log" 2>&1 || true
    # In brief, GoogleTest names each failed test on a line of its own and counts the passed ones.
    passed=$(sed -n 's/^\[  PASSED  \] \([0-9]*\) test.*/\1/p' "$log")
    failed=$(grep -c '^\[  FAILED  \] [A-Za-z_0-9/]*\.[A-Za-z_0-9/]* (' "$log" || true)
    total_passed=$((total_passed + ${passed:-0}))
    total_failed=$((total_failed + ${failed:-0}))
    case $(tail -n 1 "$log") in *"(exit 0;"*) ;; *) unclean="$unclean $program" ;; esac
    echo "$program: ${passed:-0} passed, ${failed:-0} failed; $(tail -n 1 "$log")"
    if [ "${failed:-0}" != 0 ] || [ -z "$passed" ]; then
      grep -E '^\[  FAILED  \] [A-Za-z]|Failure|error' "$log" | head -n 20 | sed 's/^/    /'
    fi
  done
  echo "the Qt tests under wine: $total_passed passed, $total_failed failed in $(($(date +%s) - tests_started)) s"
  [ -z "$unclean" ] || echo "programs that failed, crashed or were ended:$unclean"
fi
