#!/usr/bin/env bash
# Installs the tools that some benchmarks compare against and that the build and the tests
# never need: the ffmpeg command-line program (the video writer's benchmark runs it on the
# same raw frames and settings). Idempotent, like install-deps.sh.
set -euo pipefail
exec "$(dirname "$0")/install-deps.sh" --only ffmpeg
