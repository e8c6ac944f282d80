#!/usr/bin/env bash
# Opens the traffic-sign browser against the reference server with the demo bank (24 signs, pictures on
# loopback) until every picture is drawn, with a cold and a warm picture cache.
# Usage: bench/signs/run.sh [BUILD_DIR] (default build/; needs drovana-server and bench_signs built there).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=${1:-$root/build}
server_bin="$build/server/drovana-server"
bench_bin="$build/bench/signs/bench_signs"

. "$root/bench/lib.sh"
bench_need curl:curl
bench_workdir

"$server_bin" init --demo --db "$work/bench.db" >/dev/null
bench_serve "$work/bench.db"
token=$(curl -s -d 'account=bench_signs&password=bench-pass&confirmPassword=bench-pass' "${api}api/user/pcRegister" |
    sed -E 's/.*"token":"([0-9a-f]+)".*/\1/')

XDG_CACHE_HOME="$work/cache" QT_QPA_PLATFORM=offscreen "$bench_bin" "$api" "$token" "${BENCH_ROUNDS:-15}"
