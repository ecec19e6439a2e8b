#!/usr/bin/env bash
# Measures what the client costs while it idles on the sign-in screen: starts it under a virtual
# display (Xvfb) with a fresh home folder, lets it run for a while and prints the CPU seconds it
# used over that wall time, and the cores that makes busy on average.
# Usage: client/shell/bench/idle_cpu.sh [client binary] [seconds]
# (defaults: build/release/client/vornhall, 10). Run from the source tree's root, where the
# client finds its assets. Repetitions: set REPEAT (default 5); the median is printed last.
set -euo pipefail
client=$(realpath "${1:-build/release/client/vornhall}")
seconds=${2:-10}
repeat=${REPEAT:-5}
[[ -x "$client" ]] || { echo "no client binary at $client" >&2; exit 1; }

one_run() {
    local home
    home=$(mktemp -d)
    # NOTE: the client and its display run inside xvfb-run; the CPU time is read from the
    # client's own /proc entry (all its threads) just before it is stopped.
    HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_CACHE_HOME="$home/.cache" \
        XDG_DATA_HOME="$home/.local/share" \
        xvfb-run -a -s "-screen 0 1920x1080x24 -nolisten tcp -noreset" \
        bash -c '
            "$1" >/dev/null 2>&1 &
            pid=$!
            sleep "$2"
            ticks=$(awk "{print \$14 + \$15}" "/proc/$pid/stat")
            kill "$pid"
            wait "$pid" 2>/dev/null || true
            echo "$ticks $(getconf CLK_TCK)"
        ' _ "$client" "$seconds" | awk -v s="$seconds" '{printf "%.2f\n", $1 / $2}'
    rm -rf "$home"
}

results=()
for ((i = 1; i <= repeat; ++i)); do
    cpu=$(one_run)
    results+=("$cpu")
    awk -v c="$cpu" -v s="$seconds" 'BEGIN {printf "run: %.2f CPU s over %d s wall (%.2f cores)\n", c, s, c / s}'
done
median=$(printf '%s\n' "${results[@]}" | sort -g | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}')
awk -v c="$median" -v s="$seconds" 'BEGIN {printf "median: %.2f CPU s over %d s wall (%.2f cores; goal at most 0.5)\n", c, s, c / s}'
