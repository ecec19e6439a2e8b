#!/usr/bin/env bash
# Installs every Debian package the project needs to build, run and test.
# Idempotent: asks dpkg first and only calls apt-get for what is missing.
set -euo pipefail

packages=(
    # build tools
    build-essential g++ cmake ninja-build pkg-config git
    # compiler cache: a rebuild of an unchanged file, in this checkout or another, is a copy
    ccache
    # tests, benchmarks, fuzzing
    libgtest-dev libgmock-dev libbenchmark-dev clang-19 libclang-rt-19-dev b3sum
    # the formatting check of changed lines (scripts/check-format.py)
    clang-format-14
    # window, input, graphics
    libsdl2-dev libx11-dev libepoxy-dev libglm-dev libfreetype-dev libharfbuzz-dev
    xvfb xauth libgl1-mesa-dri libegl-mesa0 mesa-utils
    # window properties read back by the display tests (xprop)
    x11-utils
    # synthetic keyboard and mouse input of the end-to-end test (XTest)
    libxtst-dev
    # text
    libicu-dev fonts-dejavu-core
    # audio
    libopenal-dev libsndfile1-dev
    # the session token kept in the desktop's secret service over the session bus (GDBus);
    # the tests run private buses (dbus-daemon) with a keyring daemon or a fake service
    libglib2.0-dev gnome-keyring dbus
    # network
    libboost-dev libboost-system-dev libssl-dev libgnutls28-dev
    libngtcp2-dev libngtcp2-crypto-gnutls-dev ca-certificates
    # loopback HTTP peer for the network tests and benchmark
    nginx-light curl
    # data formats and logging
    nlohmann-json3-dev zlib1g-dev libpng-dev libgif-dev libspdlog-dev libfmt-dev
    # video export, and ffprobe/ffmpeg to read exported videos back in the display tests
    libavcodec-dev libavformat-dev libavutil-dev libswscale-dev ffmpeg
)

# "--only NAME..." installs just the named packages (scripts/install-bench-tools.sh uses it).
if [[ "${1:-}" == --only ]]; then
    shift
    packages=("$@")
fi

missing=()
for p in "${packages[@]}"; do
    status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
    if [[ "$status" != "install ok installed" ]]; then
        missing+=("$p")
    fi
done

if ((${#missing[@]} == 0)); then
    exit 0
fi

echo "installing: ${missing[*]}"
sudo_cmd=()
if [[ $(id -u) -ne 0 ]]; then
    sudo_cmd=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -q
"${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
