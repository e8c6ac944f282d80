#!/usr/bin/env bash
# Runs the updater benchmark. Installs bsdtar (libarchive-tools) when it is missing, builds the
# benchmark into build/ unless a built binary is given, and passes further options on.
#   bench/updater/run.sh [path/to/bench_updater] [--files N] [--megabytes M] [--rounds R]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)

. "$root/bench/lib.sh"
bench_need bsdtar:libarchive-tools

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
