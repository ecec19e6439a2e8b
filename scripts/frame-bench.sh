#!/usr/bin/env bash
# The whole-program frame benchmark. Runs the client (build/release/client/frame_bench, the app
# as the program builds it) against the scripted loopback game server in a real 1280×720 window
# under Xvfb: the sign-in screen idling, the town and the arena, each entered once with a cold
# shader cache (a fresh cache folder) and once more with the warm one, the frames measured in
# the warm run; then glmark2's phong shading at the same size on the same kind of display, and
# the ratios against the goals.
# Usage: scripts/frame-bench.sh        (from the source tree's root, after a release build)
# Environment: BUILD (default build/release), FRAMES (default 300), REPEAT (default 1; with
# more, each figure is the median of the runs; the machine is shared, so repeat to trust it).
# glmark2 comes with scripts/install-bench-tools.sh.
set -euo pipefail
build=${BUILD:-build/release}
frames=${FRAMES:-300}
repeat=${REPEAT:-1}
bench=$(realpath "$build/client/frame_bench" 2>/dev/null || true)
[[ -x "$bench" ]] || { echo "no frame_bench in $build/client: build the release tree first" >&2; exit 1; }
command -v glmark2 >/dev/null || { echo "glmark2 is missing: run scripts/install-bench-tools.sh" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
results="$work/results"
: >"$results"

on_display() {
    xvfb-run -a -s "-screen 0 1920x1080x24 -nolisten tcp -noreset" "$@"
}

# One client run in the home folder $1 (created when new): world $2, then its key lines are
# kept, renamed with suffix $3 for the entry time.
client_run() {
    local home=$1 world=$2 suffix=$3
    mkdir -p "$home"
    HOME="$home" XDG_CACHE_HOME="$home/.cache" XDG_CONFIG_HOME="$home/.config" \
        XDG_DATA_HOME="$home/.local/share" \
        on_display "$bench" --world "$world" --frames "${FRAMES_OF_RUN:-$frames}" >"$work/out" 2>"$work/err" ||
        { echo "the $world run failed:" >&2; tail -20 "$work/err" >&2; exit 1; }
    local entry="${world//-/_}_entry_s"
    if [[ "$suffix" == _cold ]]; then
        # NOTE: a cold run gives its entry time only; its frames are the warm run's to measure.
        sed -nE "s/^($entry) /\1$suffix /p" "$work/out" >>"$results"
        return
    fi
    grep '^#' "$work/out" | sed -e "s/^# /  [$world] /" -e "s/^#entry /  [$world entry] /" >>"$work/profiles"
    grep -v '^#' "$work/out" | sed -E "s/^($entry) /\1$suffix /" >>"$results"
}

for ((run = 1; run <= repeat; ++run)); do
    client_run "$work/sign-in-$run" sign-in ""
    for world in town arena; do
        FRAMES_OF_RUN=1 client_run "$work/$world-$run" "$world" _cold
        client_run "$work/$world-$run" "$world" _warm
    done
    on_display glmark2 -s 1280x720 -b shading:shading=phong:duration=10 >"$work/glmark" 2>&1 || true
    frame=$(sed -nE 's/.*shading=phong:.*FrameTime: ([0-9.]+) ms.*/\1/p' "$work/glmark" | head -1)
    [[ -n "$frame" ]] || { echo "glmark2 gave no frame time:" >&2; cat "$work/glmark" >&2; exit 1; }
    echo "glmark2_phong_frame_ms $frame" >>"$results"
done

# The median of every key over the runs (sorted by sort, as not every awk has asort).
median() {
    awk -v key="$1" '$1 == key {print $2}' "$results" | sort -g |
        awk '{v[NR] = $1} END {
            if (NR == 0) { print "nan"; exit }
            print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

echo "frame profiles (top systems and passes of each measured run):"
cat "$work/profiles"
echo
echo "figures (median of $repeat run(s); the machine may be shared):"
for key in $(awk '{print $1}' "$results" | awk '!seen[$0]++'); do
    printf '  %-28s %s\n' "$key" "$(median "$key")"
done
phong=$(median glmark2_phong_frame_ms)
arena=$(median arena_frame_median_ms)
town=$(median town_frame_median_ms)
echo
awk -v a="$arena" -v t="$town" -v p="$phong" \
    -v tc="$(median town_entry_s_cold)" -v tw="$(median town_entry_s_warm)" \
    -v aw="$(median arena_entry_s_warm)" -v si="$(median sign_in_cores)" \
    -v ti="$(median town_cores)" 'BEGIN {
    printf "arena frame / phong frame: %.1fx (goal at most 8x)\n", a / p
    printf "town frame / phong frame:  %.1fx (goal at most 8x)\n", t / p
    printf "town entry: %.1f s cold (goal 8 s), %.1f s warm (goal 3 s); arena entry warm %.1f s (goal 3 s)\n", tc, tw, aw
    printf "cores busy: sign-in %.2f, town %.2f (goal at most 0.3 when idle)\n", si, ti
}'
