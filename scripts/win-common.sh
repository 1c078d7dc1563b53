# Sourced by the Windows scripts (test-win32, build-windows, test-windows): the Qt for Windows
# SDK and a throw-away wine prefix.

# qv_win_sdk_source: the SDK as given (QV_WIN_QT: an unpacked folder or the tarball; else
# ../shared/winqt/ beside the repository), or nothing when there is none.
qv_win_sdk_source() {
  local given=${QV_WIN_QT:-}
  if [ -z "$given" ]; then
    given=$(ls -1 ../shared/winqt/qt6*-mingw64.tar.xz 2>/dev/null | head -n 1 || true)
  fi
  [ -n "$given" ] && [ -e "$given" ] && (cd "$(dirname "$given")" && echo "$PWD/$(basename "$given")")
  return 0
}

# qv_win_sdk FOLDER: the SDK's unpacked folder. A tarball is unpacked into FOLDER once, and
# again only when the tarball's time or size changes.
qv_win_sdk() {
  local dest=$1 source
  source=$(qv_win_sdk_source)
  [ -n "$source" ] || { echo "No Qt for Windows SDK (QV_WIN_QT or ../shared/winqt/)" >&2; return 1; }
  if [ -d "$source" ]; then
    echo "$source"
    return 0
  fi
  local stamp top
  stamp="$(basename "$source") $(stat -c '%Y %s' "$source")"
  top=$(tar -tJf "$source" | head -n 1)
  top=${top%%/*}
  [ -n "$top" ] || { echo "$source is not a tarball of one folder" >&2; return 1; }
  mkdir -p "$dest"
  if [ ! -f "$dest/.sdk-stamp" ] || [ "$(cat "$dest/.sdk-stamp")" != "$stamp" ] || [ ! -d "$dest/$top" ]; then
    echo "== Unpacking $source" >&2
    rm -rf "${dest:?}/$top" "$dest/.sdk-stamp"
    tar -xJf "$source" -C "$dest" >&2
    echo "$stamp" >"$dest/.sdk-stamp"
  fi
  [ -f "$dest/$top/bin/Qt6Core.dll" ] || { echo "The SDK in $source holds no bin/Qt6Core.dll" >&2; return 1; }
  (cd "$dest/$top" && echo "$PWD")
}

# qv_wine_tools: fails with a message when wine or the cross compiler is missing; sets $wine.
qv_wine_tools() {
  wine=$(command -v wine64 || command -v wine || true)
  local tool
  for tool in x86_64-w64-mingw32-g++-posix x86_64-w64-mingw32-windres wineboot wineserver; do
    command -v "$tool" >/dev/null || { echo "$tool is missing (scripts/deps.sh lists the packages)" >&2; return 1; }
  done
  [ -n "$wine" ] || { echo "wine is missing" >&2; return 1; }
}

# qv_wine_prefix [null|x11]: a fresh wine prefix, ended and removed when the script exits.
# "null" (the default) uses wine's null display driver, so no X server is needed; "x11" leaves
# wine's own driver, for a DISPLAY the caller provides. Every step has a time-out. The exit
# trap is qv_wine_cleanup, or QV_WINE_EXIT_TRAP (a caller's own, which must call it).
qv_wine_prefix() {
  local driver=${1:-null}
  WINEPREFIX=$(mktemp -d "${TMPDIR:-/tmp}/quorvane-wine.XXXXXX")
  export WINEPREFIX
  export WINEDEBUG=${WINEDEBUG:--all} WINEARCH=win64
  # No Mono or Gecko: nothing here needs them, and their installers would ask to download.
  export WINEDLLOVERRIDES="mscoree,mshtml="
  [ "$driver" = null ] && unset DISPLAY WAYLAND_DISPLAY
  trap "${QV_WINE_EXIT_TRAP:-qv_wine_cleanup}" EXIT
  echo "== Wine prefix in $WINEPREFIX"
  timeout -k 10 300 wineboot -i </dev/null
  if [ "$driver" = null ]; then
    timeout -k 10 60 "$wine" reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f </dev/null >/dev/null
  fi
  # The display driver is chosen when the wine server starts: restart it with the settings.
  timeout 30 wineserver -k >/dev/null 2>&1 || true
  timeout 30 wineserver -w || true
}

qv_wine_cleanup() {
  [ -n "${WINEPREFIX:-}" ] || return 0
  timeout 30 wineserver -k >/dev/null 2>&1 || true
  rm -rf "$WINEPREFIX"
}
