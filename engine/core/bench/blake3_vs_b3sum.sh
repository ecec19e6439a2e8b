#!/usr/bin/env bash
# Our BLAKE3 beside b3sum on one thread, in one run: engine_bench hashes 1 MiB held in memory,
# b3sum a 256 MiB file of random bytes in the page cache (its start-up is under 1% of that).
# Prints the median of REPEAT runs of each (default 5) and their ratio.
# Usage: engine/core/bench/blake3_vs_b3sum.sh [engine_bench binary]
# (default build/release/engine/engine_bench).
set -euo pipefail
bench=$(realpath "${1:-build/release/engine/engine_bench}")
repeat=${REPEAT:-5}
[[ -x "$bench" ]] || { echo "no benchmark binary at $bench" >&2; exit 1; }
command -v b3sum >/dev/null || { echo "b3sum is not installed" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
head -c $((256 << 20)) /dev/urandom >"$work/input"
b3sum --num-threads 1 "$work/input" >/dev/null

median() { sort -g | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'; }

peer=$(for ((i = 1; i <= repeat; ++i)); do
    start=$(date +%s.%N)
    b3sum --num-threads 1 --no-names "$work/input" >/dev/null
    end=$(date +%s.%N)
    awk -v a="$start" -v b="$end" 'BEGIN {printf "%.1f\n", 256 * 1.048576 / (b - a)}'
done | median)

ours=$("$bench" --benchmark_filter='^blake3_one_mebibyte$' --benchmark_repetitions="$repeat" \
    --benchmark_format=json 2>/dev/null |
    awk -F': ' '/"name": "blake3_one_mebibyte"/ {take = 1} take && /"bytes_per_second"/ {
        sub(/,$/, "", $2); printf "%.1f\n", $2 / 1e6; take = 0}' | median)

echo "ours (one thread, 1 MiB in memory): $ours MB/s"
echo "b3sum --num-threads 1 (256 MiB file): $peer MB/s"
awk -v o="$ours" -v p="$peer" 'BEGIN {printf "ratio: %.2f x b3sum\n", o / p}'
