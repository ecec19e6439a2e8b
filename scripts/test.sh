#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test: the fuzz targets for a
# short fixed time under ASan/UBSan, then the unit, integration and display tests.
# Tests that need a display get a private Xvfb when $DISPLAY is unset.
#   VORNHALL_SKIP_FUZZ=1   leave the fuzz targets out
#   VORNHALL_FUZZ_SECONDS  how long each fuzz target runs (default 20)
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh

jobs=$(nproc)

if [[ "${VORNHALL_SKIP_FUZZ:-0}" != 1 ]]; then
    cmake --preset fuzz -DVORNHALL_FUZZ_SECONDS="${VORNHALL_FUZZ_SECONDS:-20}" >/dev/null
    cmake --build --preset fuzz
    ctest --test-dir build/fuzz --output-on-failure -j "$jobs" -L fuzz
fi

cmake --preset release >/dev/null
cmake --build --preset release
if [[ -z "${DISPLAY:-}" ]]; then
    exec xvfb-run -a -s "-screen 0 1920x1080x24 -nolisten tcp" \
        ctest --test-dir build/release --output-on-failure -j "$jobs" -LE fuzz
fi
exec ctest --test-dir build/release --output-on-failure -j "$jobs" -LE fuzz
