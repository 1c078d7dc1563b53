#!/usr/bin/env bash
# wine-suite.sh SECONDS SUITE.exe [ARGS...]: one Windows suite under wine, in the prefix the
# caller made (WINEPREFIX), ended after SECONDS. wine shows none of QtTest's output, so the
# suite writes it to a file, printed here; the suite's exit status is the run's.
set -u
limit=$1 suite=$2
shift 2
out=$(mktemp "${TMPDIR:-/tmp}/quorvane-suite.XXXXXX")
log=$(mktemp "${TMPDIR:-/tmp}/quorvane-wine.XXXXXX")
trap 'rm -f "$out" "$log"' EXIT
wine=$(command -v wine64 || command -v wine)
# A fresh prefix maps drive Z: to /. The Qt and mingw runtime DLLs come from the folders in
# QV_WINE_DLLS (Unix paths, ':' between them).
winpath() { local p=$1; echo "Z:${p//\//\\}"; }
dlls=
IFS=: read -r -a folders <<<"${QV_WINE_DLLS:-}"
for folder in "${folders[@]}"; do dlls+="${dlls:+;}$(winpath "$folder")"; done
export WINEPATH=$dlls
# wine hands the program no QT_ variable of the Unix side (they would steer a Windows Qt
# wrongly); WINEQT_X reaches it as QT_X.
while IFS='=' read -r name _; do
  [[ $name == QT_* ]] && export "WINE$name=${!name}"
done < <(env)
status=0
timeout -k 10 "$limit" "$wine" "$suite" "$@" -o "$(winpath "$out"),txt" </dev/null >"$log" 2>&1 &
child=$!
# Ended from outside (CTest's own limit, an interrupt): the suite goes too.
trap 'kill -TERM "$child" 2>/dev/null; wait "$child"; exit 143' TERM INT
wait "$child" || status=$?
tr -d '\r' <"$out"
if [ "$status" != 0 ]; then
  [ "$status" = 124 ] && echo "wine-suite: $(basename "$suite") ended after ${limit} s"
  [ -s "$log" ] && { echo "-- wine's own output"; tail -n 40 "$log"; }
fi
exit "$status"
