#!/usr/bin/env bash
# Starts the client of a build folder with the given arguments. Without a --server among them
# it plays the scripted journey world: the build's scripted game server on a free loopback
# port, the client pointed at it, and the world stopped when the client ends. The client's
# exit status is this script's.
#   scripts/launch.sh BUILD_FOLDER [client arguments...]
set -euo pipefail
if (($# < 1)); then
    echo "usage: scripts/launch.sh BUILD_FOLDER [client arguments...]" >&2
    exit 2
fi
build=$1
shift
client="$build/client/vornhall"
for arg in "$@"; do
    if [[ $arg == --server ]]; then
        exec "$client" "$@"
    fi
done

world_log=$(mktemp)
# NOTE: without --port the scripted server takes a free port and prints its address.
"$build/tests/scripted_server/scripted_server" --scenario journey >"$world_log" 2>&1 &
world=$!
stop_world() {
    kill "$world" 2>/dev/null || true
    wait "$world" 2>/dev/null || true
    rm -f "$world_log"
}
trap stop_world EXIT

address=""
for _ in $(seq 300); do
    address=$(sed -n 's/^serving the journey scenario at \(http:[^ ]*\)$/\1/p' "$world_log")
    if [[ -n $address ]] || ! kill -0 "$world" 2>/dev/null; then
        break
    fi
    sleep 0.1
done
if [[ -z $address ]]; then
    echo "the scripted journey world didn't start; what it printed:" >&2
    cat "$world_log" >&2
    exit 1
fi
echo "Playing the scripted journey world on this machine at $address; to play on a real server: ./scripts/run.sh --server URL"

"$client" --server "$address" "$@" &
client_pid=$!
# NOTE: an interrupted or terminated script ends the client first, then the world.
trap 'kill -TERM "$client_pid" 2>/dev/null || true' INT TERM
status=0
wait "$client_pid" || status=$?
while kill -0 "$client_pid" 2>/dev/null; do
    status=0
    wait "$client_pid" || status=$?
done
exit "$status"
