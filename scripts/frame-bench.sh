#!/usr/bin/env bash
# The whole-program frame benchmark. Runs the client (build/release/client/frame_bench, the app
# as the program builds it) against the scripted loopback game server in a real 1280×720 window
# under Xvfb: the sign-in screen idling (and again on one rasteriser thread, LP_NUM_THREADS=1),
# the town and the arena, each entered once with a cold shader cache (a fresh cache folder) and
# once more with the warm one, the frames measured in the warm run; then each world once more
# with the lowest settings a player can pick (rows `town_low_*`, `arena_low_*`) and the arena at
# Resolution 50 % with the first start's other settings (`arena_half_*`); then glmark2's phong
# shading at the same size on the same kind of display (and on one thread), and the ratios
# against the goals.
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

# The settings a player who turns everything down saves: Resolution 50 %, shadows Low, and
# bloom, antialiasing, vignette, spell lighting, weapon trails, grass and weather off.
lowest_settings='(graphics: (shadows: Low, bloom: false, vignette: false, spell_lighting: false,
    weapon_trails: false, grass: false, weather: false, antialiasing: Off, resolution: 50))'
# The first start's settings here (FXAA on the software renderer) at Resolution 50 %.
half_settings='(graphics: (antialiasing: Fxaa, resolution: 50))'

# Writes settings text $2 as the saved settings of home folder $1.
write_settings() {
    mkdir -p "$1/.config/vornhall"
    printf '%s\n' "$2" >"$1/.config/vornhall/settings.ron"
}

# One client run in the home folder $1 (created when new): world $2, then its key lines are
# kept, renamed with suffix $3 for the entry time; with $4 (a row name such as `arena_low`) the
# world's keys are renamed to that row.
client_run() {
    local home=$1 world=$2 suffix=$3 row=${4:-}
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
    local name=${row:-$world}
    grep '^#' "$work/out" | sed -e "s/^# /  [$name] /" -e "s/^#entry /  [$name entry] /" >>"$work/profiles"
    if [[ -n "$row" ]]; then
        grep -v '^#' "$work/out" | sed -E "s/^${world//-/_}_/${row}_/" >>"$results"
    else
        grep -v '^#' "$work/out" | sed -E "s/^($entry) /\1$suffix /" >>"$results"
    fi
}

for ((run = 1; run <= repeat; ++run)); do
    client_run "$work/sign-in-$run" sign-in ""
    LP_NUM_THREADS=1 FRAMES_OF_RUN=100 client_run "$work/sign-in-1-$run" sign-in "" sign_in_1thread
    for world in town arena; do
        FRAMES_OF_RUN=1 client_run "$work/$world-$run" "$world" _cold
        client_run "$work/$world-$run" "$world" _warm
    done
    # NOTE: the same home folders again, so the shaders and assets are warm; the settings
    # file is the only difference.
    write_settings "$work/arena-$run" "$half_settings"
    client_run "$work/arena-$run" arena "" arena_half
    for world in town arena; do
        write_settings "$work/$world-$run" "$lowest_settings"
        client_run "$work/$world-$run" "$world" "" "${world}_low"
    done
    for threads in "" 1; do
        on_display env ${threads:+LP_NUM_THREADS=$threads} glmark2 -s 1280x720 \
            -b shading:shading=phong:duration=10 >"$work/glmark" 2>&1 || true
        frame=$(sed -nE 's/.*shading=phong:.*FrameTime: ([0-9.]+) ms.*/\1/p' "$work/glmark" | head -1)
        [[ -n "$frame" ]] || { echo "glmark2 gave no frame time:" >&2; cat "$work/glmark" >&2; exit 1; }
        echo "glmark2_phong${threads:+_${threads}thread}_frame_ms $frame" >>"$results"
    done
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
echo
awk -v a="$(median arena_frame_median_ms)" -v t="$(median town_frame_median_ms)" \
    -v p="$(median glmark2_phong_frame_ms)" -v p1="$(median glmark2_phong_1thread_frame_ms)" \
    -v al="$(median arena_low_frame_median_ms)" -v tl="$(median town_low_frame_median_ms)" \
    -v ah="$(median arena_half_frame_median_ms)" \
    -v s1="$(median sign_in_1thread_frame_median_ms)" \
    -v tc="$(median town_entry_s_cold)" -v tw="$(median town_entry_s_warm)" \
    -v aw="$(median arena_entry_s_warm)" -v si="$(median sign_in_cores)" 'BEGIN {
    printf "arena frame / phong frame: %.1fx (goal at most 8x)\n", a / p
    printf "town frame / phong frame:  %.1fx (goal at most 10x)\n", t / p
    printf "arena at the lowest settings / phong frame: %.1fx (goal at most 3x)\n", al / p
    printf "town at the lowest settings / phong frame:  %.1fx\n", tl / p
    printf "arena at Resolution 50 %% / at 100 %%: %.2fx (goal at most 0.67x)\n", ah / a
    printf "sign-in frame on one thread / phong frame on one thread: %.1fx (goal at most 3x)\n", s1 / p1
    printf "town entry: %.1f s cold (goal 8 s), %.1f s warm (goal 3 s); arena entry warm %.1f s (goal 3 s)\n", tc, tw, aw
    printf "cores busy: sign-in %.2f (goal at most 2)\n", si
}'
