#!/bin/sh
# with-keyring.sh COMMAND [ARG...]
# Runs COMMAND inside a private D-Bus session with an unlocked login keyring (Secret Service
# from gnome-keyring), HOME and the XDG folders at a fresh temporary folder, so a suite can
# use a real keyring without a display and without touching the user's own. Removes the
# folder afterwards and exits with COMMAND's exit code.
set -u

if [ "$#" -eq 0 ]; then
    echo "usage: $0 COMMAND [ARG...]" >&2
    exit 2
fi
for tool in dbus-run-session gnome-keyring-daemon; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "$0: $tool is not installed" >&2
        exit 2
    fi
done

tmp=$(mktemp -d "${TMPDIR:-/tmp}/qv-keyring.XXXXXX") || exit 2

# A keyring daemon usually ends with the session bus, but not always (it may still be starting
# when the bus goes): end every process still running with this run's XDG_RUNTIME_DIR.
cleanup() {
    unset XDG_RUNTIME_DIR
    for envf in /proc/[0-9]*/environ; do
        pid=${envf#/proc/}
        pid=${pid%/environ}
        if grep -qzxF -- "XDG_RUNTIME_DIR=$tmp/run" "$envf" 2>/dev/null; then
            kill "$pid" 2>/dev/null
        fi
    done
    rm -rf "$tmp"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

mkdir -p "$tmp/home" "$tmp/run" "$tmp/home/.local/share" "$tmp/home/.config" "$tmp/home/.cache"
chmod 700 "$tmp/run"

export HOME="$tmp/home"
export XDG_RUNTIME_DIR="$tmp/run"
export XDG_DATA_HOME="$HOME/.local/share"
export XDG_CONFIG_HOME="$HOME/.config"
export XDG_CACHE_HOME="$HOME/.cache"
export QV_TEST_KEYRING=1
unset GNOME_KEYRING_CONTROL SSH_AUTH_SOCK

# The inner shell unlocks (and so creates) the login keyring before handing over to the
# command; the keyring daemons end with the session bus.
dbus-run-session -- sh -c '
    if ! printf %s somepassword | gnome-keyring-daemon --unlock --components=secrets >/dev/null; then
        echo "with-keyring.sh: gnome-keyring-daemon could not unlock the keyring" >&2
        exit 2
    fi
    exec "$@"
' with-keyring "$@"
status=$?
exit "$status"
