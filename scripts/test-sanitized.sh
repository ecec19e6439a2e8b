#!/usr/bin/env bash
# Builds every test with AddressSanitizer and UndefinedBehaviorSanitizer (g++, unoptimised:
# with optimisation g++ 12 takes most of an hour on a single protocol file) and runs them all
# but the fuzz targets, leak checks included. Leaks inside the display and sound drivers are
# suppressed by tests/sanitizer/lsan.supp; our own code has no suppression.
# Tests that need a display get a private Xvfb when $DISPLAY is unset.
#   VORNHALL_TEST_JOBS  how many tests run at once (default: half the cores)
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/compiler-cache.sh
./scripts/install-deps.sh

jobs=${VORNHALL_TEST_JOBS:-$(( $(nproc) / 2 > 0 ? $(nproc) / 2 : 1 ))}

cmake --preset asan >/dev/null
cmake --build --preset asan
export ASAN_OPTIONS="detect_leaks=1:strict_string_checks=1:check_initialization_order=1:${ASAN_OPTIONS:-}"
export LSAN_OPTIONS="suppressions=$PWD/tests/sanitizer/lsan.supp:print_suppressions=0:${LSAN_OPTIONS:-}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:${UBSAN_OPTIONS:-}"
if [[ -z "${DISPLAY:-}" ]]; then
    exec xvfb-run -a -s "-screen 0 1920x1080x24 -nolisten tcp -noreset" \
        ctest --test-dir build/asan --output-on-failure -j "$jobs" -LE fuzz
fi
exec ctest --test-dir build/asan --output-on-failure -j "$jobs" -LE fuzz
