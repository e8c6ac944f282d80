#!/usr/bin/env bash
# The home page's first complete frame against the login page's, both against the reference server on
# loopback with the demo bank. Usage: bench/home/run.sh [BUILD_DIR] (default build/; needs
# drovana-server and bench_home built there). BENCH_ROUNDS sets the rounds (default 30).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=${1:-$root/build}
server_bin="$build/server/drovana-server"
bench_bin="$build/bench/home/bench_home"

. "$root/bench/lib.sh"
bench_need curl:curl
bench_workdir

"$server_bin" init --demo --db "$work/bench.db" >/dev/null
bench_serve "$work/bench.db"
"$server_bin" set register_enabled 1 --db "$work/bench.db" >/dev/null

DROVANA_PREFS_FILE="$work/preferences.ini" QT_QPA_PLATFORM=offscreen \
    "$bench_bin" "$api" bench_home bench-pass "${BENCH_ROUNDS:-30}"
