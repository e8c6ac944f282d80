#!/usr/bin/env bash
# The practice bench, with its paged part against a reference server holding 2,000 questions of
# subject 1. Usage: bench/practice/run.sh [BUILD_DIR] (default build/; needs drovana-server and
# bench_practice built there).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=${1:-$root/build}
server_bin="$build/server/drovana-server"
bench_bin="$build/bench/practice/bench_practice"

. "$root/bench/lib.sh"
bench_need curl:curl
bench_workdir

# 3,000 synthetic questions: two thirds (2,000) are subject 1, which 顺序练习 goes through.
"$server_bin" init --synthetic 3000 --db "$work/bench.db" >/dev/null
bench_serve "$work/bench.db"
token=$(curl -s -d 'account=bench_practice&password=bench-pass&confirmPassword=bench-pass' "${api}api/user/pcRegister" |
    sed -E 's/.*"token":"([0-9a-f]+)".*/\1/')
DROVANA_PREFS_FILE="$work/prefs.ini" "$bench_bin" "${BENCH_ROUNDS:-25}" "$api" "$token"
