#!/usr/bin/env bash
# Memory over many world stays: the real client in one process, town -> arena -> town again and
# again against the scripted game server, with the render stores' counts, the GL objects, the
# entities and the resident memory printed after each cycle. A long run of its own, not part of
# the tests.
#
#   scripts/soak-stays.sh [CYCLES]        (default 30; the build in build/release)
#
# Needs the `client_soak` program of a release build with tests (vh-build ... client_soak).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${VORNHALL_BUILD:-$root/build/release}
soak=$build/client/client_soak
[[ -x $soak ]] || { echo "soak-stays: $soak is not built"; exit 2; }
export SOAK_CYCLES=${1:-30}
export VORNHALL_SOURCE_DIR=$root
cd "$build/client"
exec xvfb-run -a -s "-screen 0 1280x720x24 -nolisten tcp -noreset" "$soak"
