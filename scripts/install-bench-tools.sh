#!/usr/bin/env bash
# Installs the tools that some benchmarks compare against and that the build and the tests
# never need: the ffmpeg command-line program (the video writer's benchmark runs it on the
# same raw frames and settings) and glmark2 for X11 (scripts/frame-bench.sh sets the client's
# frame time against its phong shading). Idempotent, like install-deps.sh.
set -euo pipefail
exec "$(dirname "$0")/install-deps.sh" --only ffmpeg glmark2-x11
