#!/usr/bin/env bash
# Installs what is missing, builds the client and starts it. Extra arguments go to the client.
# Without --server it plays the scripted journey world on this machine (scripts/launch.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/compiler-cache.sh
./scripts/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release --target vornhall scripted_server
exec ./scripts/launch.sh build/release "$@"
