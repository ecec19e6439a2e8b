#!/usr/bin/env bash
# Installs what is missing, builds the client and starts it. Extra arguments go to the client.
set -euo pipefail
cd "$(dirname "$0")/.."
# NOTE: cached objects are keyed by paths relative to the checkout, so any clone reuses them.
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$PWD}"
./scripts/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release --target vornhall
exec ./build/release/client/vornhall "$@"
