#!/bin/sh
# Runs a program with a secret service of its own: a private session bus, and a keyring
# daemon on it whose login keyring lives in a temporary home and is unlocked with a
# throwaway password. Both end with the bus when the program ends.
#   with_secret_service.sh PROGRAM [ARGS...]
set -eu
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
mkdir -p "$home/.cache" "$home/.local/share" "$home/run"
chmod 700 "$home/run"
export HOME="$home" XDG_RUNTIME_DIR="$home/run" XDG_DATA_HOME="$home/.local/share"
export XDG_CACHE_HOME="$home/.cache"
unset DBUS_SESSION_BUS_ADDRESS
# NOTE: the daemon creates the login keyring with the password it reads on its input.
dbus-run-session -- sh -c '
    printf "%s" "throwaway" | gnome-keyring-daemon --unlock --components=secrets >/dev/null
    exec "$@"' with-secret-service "$@"
