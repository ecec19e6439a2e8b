#!/usr/bin/env bash
# Configures a fresh build folder twice with the release preset and fails when the second
# configure changes any build command: the README's two commands configure the same folder one
# after the other, and a command that changes recompiles the whole program (and misses the
# compiler cache). Prints the first differing command when they differ.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=build/configure-check
rm -rf "$dir"
trap 'rm -rf "$dir"' EXIT
cmake --preset release -B "$dir" >/dev/null
first=$(ninja -C "$dir" -t commands)
cmake --preset release -B "$dir" >/dev/null
second=$(ninja -C "$dir" -t commands)
if [[ "$first" != "$second" ]]; then
    changed=$(diff <(printf '%s\n' "$first") <(printf '%s\n' "$second") | grep -c '^>' || true)
    echo "configuring again changed $changed build commands, so each build after it compiles them again; the first:" >&2
    diff <(printf '%s\n' "$first") <(printf '%s\n' "$second") | grep -m 2 '^[<>]' >&2 || true
    exit 1
fi
echo "configuring again changes no build command"
