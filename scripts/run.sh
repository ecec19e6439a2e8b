#!/usr/bin/env bash
# Installs what is missing, builds the client and starts it. Extra arguments go to the client.
# Without --server it plays the scripted journey world on this machine (scripts/launch.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
# NOTE: cached objects are keyed by paths relative to the checkout, so any clone reuses them.
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$PWD}"
# NOTE: the client's objects include a precompiled header, and ccache reuses those only when
# it may leave the header's macro list and __TIME__ out of the key (the project uses neither).
export CCACHE_SLOPPINESS="${CCACHE_SLOPPINESS:-pch_defines,time_macros}"
./scripts/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release --target vornhall scripted_server
exec ./scripts/launch.sh build/release "$@"
