#!/bin/sh
# Runs a command on a private X server that has a real system tray: xvfb-run gives the
# display, trayer (started in the background on it) the notification area, so tray icons
# get a place and a geometry. Everything started here ends with the command.
# Usage: with-tray.sh command [args...]
set -u
if [ "${QV_WITH_TRAY_INNER:-}" != 1 ]; then
    QV_WITH_TRAY_INNER=1 exec xvfb-run -a -s "-screen 0 1920x1080x24" "$0" "$@"
fi

trayer --edge bottom --align right --widthtype pixel --width 200 --heighttype pixel --height 32 \
    >/dev/null 2>&1 &
tray_pid=$!
cleanup() { kill "$tray_pid" 2>/dev/null; wait "$tray_pid" 2>/dev/null; }
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# The tray's panel must exist before the command looks for a tray (without xwininfo, a
# moment's wait stands in for the check).
i=0
if command -v xwininfo >/dev/null 2>&1; then
    while [ $i -lt 100 ] && ! xwininfo -root -tree 2>/dev/null | grep -q '"panel": ("panel" "trayer")'; do
        kill -0 "$tray_pid" 2>/dev/null || break
        i=$((i + 1))
        sleep 0.05
    done
else
    sleep 1
fi

QT_QPA_PLATFORM=xcb "$@"
status=$?
exit $status
