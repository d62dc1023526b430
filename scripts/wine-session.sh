# Sourced by the scripts that run Windows programs under wine (test-windows.sh and
# build-windows-qt.sh); it defines one function.
#
# start_wine_session NAME: makes SCRATCH, a temporary folder named after NAME, holding a fresh
# wine prefix and the XDG data folder (wine's recycle bin is the XDG trash, which must not be the
# user's own), exports a fixed time zone and locale, removes it all when the script exits, and
# starts the wine session: the daemons that the first program of a session starts would
# otherwise hold its output pipe and make every caller wait seconds.
start_wine_session() {
  SCRATCH=$(mktemp -d "${TMPDIR:-/tmp}/$1.XXXXXX")
  export WINEPREFIX="$SCRATCH/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="winemenubuilder.exe=d" \
    XDG_DATA_HOME="$SCRATCH/xdg-data" TZ=UTC LC_ALL=C.UTF-8
  trap 'wineserver -k 2>/dev/null || true; rm -rf "$SCRATCH"' EXIT
  mkdir -p "$WINEPREFIX" "$XDG_DATA_HOME"
  wineserver -p
  wine cmd /c exit
}
