#!/usr/bin/env bash
# Runs the updater benchmark. Installs bsdtar (libarchive-tools) when it is missing, builds the
# benchmark into build/ unless a built binary is given, and passes further options on.
#   bench/updater/run.sh [path/to/bench_updater] [--files N] [--megabytes M] [--rounds R]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)

if ! command -v bsdtar >/dev/null 2>&1; then
    sudo=""
    if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
    export DEBIAN_FRONTEND=noninteractive
    $sudo apt-get install -y --no-install-recommends libarchive-tools ||
        { $sudo apt-get update && $sudo apt-get install -y --no-install-recommends libarchive-tools; }
fi

if [ $# -gt 0 ] && [ -x "$1" ] && [ "${1#--}" = "$1" ]; then
    binary=$1
    shift
else
    cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache >/dev/null
    cmake --build "$root/build" --target bench_updater
    binary=$root/build/bench/updater/bench_updater
fi
exec "$binary" "$@"
