#!/usr/bin/env bash
# The release client left in the town under Xvfb against the scripted game server, as a new
# player would leave it: it must keep drawing (the screen keeps changing, minute after minute)
# and, at the end, end within 2 s of a SIGTERM. A long run of its own, not part of the tests.
#
#   scripts/soak-town.sh [MINUTES]        (default 10; the build in build/release)
#
# Needs a release build of `vornhall` and `scripted_server` (vh-build or cmake), Xvfb, curl
# and python3. Prints a line a minute and a summary; exits 0 only when every check held.
set -uo pipefail
minutes=${1:-10}
root=$(cd "$(dirname "$0")/.." && pwd)
build=${VORNHALL_BUILD:-$root/build/release}
client=$build/client/vornhall
server=$build/tests/scripted_server/scripted_server
assets=$build/client/dist/assets
for needed in "$client" "$server"; do
    [[ -x $needed ]] || { echo "soak-town: $needed is not built"; exit 2; }
done
[[ -d $assets ]] || { echo "soak-town: no asset pack at $assets"; exit 2; }

work=$(mktemp -d /tmp/soak-town.XXXXXX)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do
        kill -9 "$pid" 2>/dev/null
    done
}
trap cleanup EXIT
echo "soak-town: working in $work"

# The X server, with its screen kept in a file so the script can see the picture change.
mkdir -p "$work/fb" "$work/home"
Xvfb -displayfd 3 -screen 0 1280x720x24 -nolisten tcp -noreset -fbdir "$work/fb" \
    3>"$work/display" >"$work/xvfb.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do [[ -s $work/display ]] && break; sleep 0.1; done
display=:$(head -n1 "$work/display")

"$server" --scenario town --assets "$assets" >"$work/server.log" 2>&1 &
pids+=($!)
address=""
for _ in $(seq 100); do
    address=$(grep -o 'http://127\.0\.0\.1:[0-9]*' "$work/server.log" | head -n1)
    [[ -n $address ]] && break
    sleep 0.1
done
[[ -n $address ]] || { echo "soak-town: the scripted server did not start"; exit 1; }

# A guest session of the server's, kept where the client looks for it: the client signs in
# by itself and the lobby takes it into the town.
guest=$(curl -s -X POST "$address/api/guest") || { echo "soak-town: no guest session"; exit 1; }
session=$(GUEST="$guest" SERVER="$address" python3 -c '
import json, os
g = json.loads(os.environ["GUEST"])
name = g["account"]["display_name"]
print("(token:%s,expires_at:%d,account:(email:None,display_name:%s,email_verified:false),server:%s)"
      % (json.dumps(g["token"]), g["expires_at"], json.dumps(name), json.dumps(os.environ["SERVER"])))')
mkdir -p "$work/home/.config/vornhall"
printf '%s' "$session" >"$work/home/.config/vornhall/session.ron"
printf '%s' "$session" >"$work/home/.config/vornhall/guest.ron"

env HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_CACHE_HOME="$work/home/.cache" \
    DISPLAY="$display" "$client" --server "$address" --transport ws >"$work/client.out" 2>&1 &
client_pid=$!
pids+=($client_pid)
log=$work/home/.cache/vornhall/client.log

screen_hash() {
    python3 -c '
import hashlib, struct, sys
data = open(sys.argv[1], "rb").read()
header = struct.unpack(">25I", data[:100])
start = header[0] + header[19] * 12
print(hashlib.sha1(data[start:start + header[12] * header[5]]).hexdigest())' "$work/fb/Xvfb_screen0"
}

# Into the town first (the lobby connects and the town loads and warms up).
entered=""
for _ in $(seq 240); do
    kill -0 "$client_pid" 2>/dev/null || { echo "soak-town: the client ended early"; exit 1; }
    if grep -q "is ready to show\|showing the match after" "$log" 2>/dev/null; then
        entered=yes
        break
    fi
    sleep 1
done
[[ -n $entered ]] || { echo "soak-town: the client never showed the town"; exit 1; }
echo "soak-town: in the town at $display, staying $minutes min"

# Every 10 s a look at the screen: a minute without any change counts as frozen.
failures=0
start=$(date +%s)
last_change=$start
previous=$(screen_hash)
while (( $(date +%s) - start < minutes * 60 )); do
    sleep 10
    kill -0 "$client_pid" 2>/dev/null || { echo "soak-town: the client ended by itself"; exit 1; }
    now=$(date +%s)
    current=$(screen_hash)
    if [[ $current != "$previous" ]]; then
        last_change=$now
        previous=$current
    fi
    if (( now - last_change >= 60 )); then
        echo "soak-town: FROZEN: the picture has not changed for $((now - last_change)) s, $((now - start)) s into the stay"
        failures=$((failures + 1))
        break
    fi
    if (( (now - start) % 60 < 10 )); then
        echo "soak-town: $(( (now - start) / 60 )) min: picture last changed $((now - last_change)) s ago"
    fi
done

# The end: SIGTERM, which must end the program within 2 s.
sent=$(date +%s.%N)
kill -TERM "$client_pid"
ended=""
while :; do
    if ! kill -0 "$client_pid" 2>/dev/null; then
        ended=$(date +%s.%N)
        break
    fi
    (( $(python3 -c "import sys; print(int(float(sys.argv[1]) - float(sys.argv[2]) > 10))" \
        "$(date +%s.%N)" "$sent") )) && break
    sleep 0.05
done
if [[ -z $ended ]]; then
    echo "soak-town: SIGTERM IGNORED: still running 10 s after it"
    failures=$((failures + 1))
else
    took=$(python3 -c "import sys; print('%.2f' % (float(sys.argv[1]) - float(sys.argv[2])))" "$ended" "$sent")
    echo "soak-town: SIGTERM ended the program in $took s"
    if python3 -c "import sys; sys.exit(0 if float(sys.argv[1]) <= 2.0 else 1)" "$took"; then :; else
        echo "soak-town: that is more than 2 s"
        failures=$((failures + 1))
    fi
fi
if (( failures > 0 )); then
    echo "soak-town: FAILED (logs in $work)"
    exit 1
fi
echo "soak-town: passed: $minutes min in the town, frames kept coming, SIGTERM honoured"
rm -rf "$work"
