#!/usr/bin/env bash
# Installs what is missing, checks the formatting of the changed lines, builds everything and
# runs every test: the fuzz targets for a short fixed time under ASan/UBSan, then the unit,
# integration and display tests.
# Tests that need a display get a private Xvfb when $DISPLAY is unset.
#   VORNHALL_SKIP_FUZZ=1   leave the fuzz targets out
#   VORNHALL_FUZZ_SECONDS  how long each fuzz target runs (default 20)
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/compiler-cache.sh
./scripts/install-deps.sh

# The C++ lines this checkout changes against its merge base with main are formatted as
# .clang-format says (a checkout of main itself has none to check).
./scripts/check-format.py

# Configuring a build folder again changes none of its build commands, so that run.sh after
# test.sh (or the other way round) compiles nothing.
./scripts/check-configure.sh

jobs=$(nproc)

# Builds a preset and fails when the compiler or the linker printed a warning: the code builds
# clean under g++ and clang, and here a warning is an error. The build's output is checked rather
# than passing -Werror, so the flags, and with them the compiler cache, stay those of every build.
build_without_warnings() {
    local log="build/$1-build.log"
    mkdir -p build
    cmake --build --preset "$1" 2>&1 | tee "$log"
    local count
    count=$(grep -c "warning:" "$log" || true)
    if ((count > 0)); then
        echo "the $1 build printed $count warnings, listed in $log: warnings are errors here" >&2
        exit 1
    fi
}

if [[ "${VORNHALL_SKIP_FUZZ:-0}" != 1 ]]; then
    cmake --preset fuzz -DVORNHALL_FUZZ_SECONDS="${VORNHALL_FUZZ_SECONDS:-20}" >/dev/null
    # The fuzz build carries line tables (-g1), and ccache would then key each object by the
    # folder it was built in, so a fresh clone would compile everything again; the folder only
    # ends up in the debug info, which nobody reads across clones.
    CCACHE_NOHASHDIR=1 build_without_warnings fuzz
    ctest --test-dir build/fuzz --output-on-failure -j "$jobs" -L fuzz
fi

cmake --preset release >/dev/null
build_without_warnings release
if [[ -z "${DISPLAY:-}" ]]; then
    # -noreset: a server that resets whenever its last client leaves refuses the connections
    # made during the reset, and a test opening its window right then would get no display.
    exec xvfb-run -a -s "-screen 0 1920x1080x24 -nolisten tcp -noreset" \
        ctest --test-dir build/release --output-on-failure -j "$jobs" -LE fuzz
fi
exec ctest --test-dir build/release --output-on-failure -j "$jobs" -LE fuzz
