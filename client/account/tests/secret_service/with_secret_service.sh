#!/bin/bash
# Runs a program with a secret service of its own: a private session bus, and a keyring
# daemon on it whose login keyring lives in a temporary home and is unlocked with a
# throwaway password. The daemon is killed and the bus ended when the program ends, however
# it ends (a failure, a signal), and the daemon holds none of the caller's descriptors.
#   with_secret_service.sh PROGRAM [ARGS...]
set -eu
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
mkdir -p "$home/.cache" "$home/.local/share" "$home/run"
chmod 700 "$home/run"
export HOME="$home" XDG_RUNTIME_DIR="$home/run" XDG_DATA_HOME="$home/.local/share"
export XDG_CACHE_HOME="$home/.cache"
unset DBUS_SESSION_BUS_ADDRESS
printf "%s" "throwaway" >"$home/password"
# NOTE: the daemon stays in the foreground, so this shell knows its process and ends it (and
# it dies with this shell even when that is killed outright); it creates the login keyring
# with the password it reads on its input.
dbus-run-session -- bash -c '
    set -u
    keyring=
    end_keyring() {
        if [ -n "$keyring" ]; then
            kill "$keyring" 2>/dev/null || true
            wait "$keyring" 2>/dev/null || true
            keyring=
        fi
    }
    trap "end_keyring; exit 143" TERM
    trap "end_keyring; exit 130" INT
    trap "end_keyring; exit 129" HUP
    trap end_keyring EXIT
    (
        for fd in /proc/$BASHPID/fd/*; do
            n=${fd##*/}
            if [ "$n" -gt 2 ]; then eval "exec $n>&-"; fi
        done 2>/dev/null
        exec setpriv --pdeathsig KILL gnome-keyring-daemon --foreground --unlock --components=secrets \
            <"$HOME/password" >/dev/null
    ) &
    keyring=$!
    for _ in $(seq 100); do
        if dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
                org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null |
                grep -q "boolean true"; then
            break
        fi
        sleep 0.1
    done
    status=0
    "$@" || status=$?
    end_keyring
    exit "$status"' with-secret-service "$@"
