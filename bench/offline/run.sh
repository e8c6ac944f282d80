#!/usr/bin/env bash
# The local bank: its first download of 2,000 questions against curl fetching the same bytes, and opening
# a sequential practice from it against opening it from the server on loopback.
# Usage: bench/offline/run.sh [BUILD_DIR] (default build/; needs drovana-server and bench_offline built).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=${1:-$root/build}
server_bin="$build/server/drovana-server"
bench_bin="$build/bench/offline/bench_offline"
rounds=${BENCH_ROUNDS:-10}

. "$root/bench/lib.sh"
bench_need curl:curl
bench_workdir

# 3,000 synthetic questions: two thirds (2,000) are subject 1, the bank downloaded.
"$server_bin" init --synthetic 3000 --db "$work/bench.db" >/dev/null
bench_serve "$work/bench.db"
token=$(curl -s -d 'account=bench_offline&password=bench-pass&confirmPassword=bench-pass' "${api}api/user/pcRegister" |
    sed -E 's/.*"token":"([0-9a-f]+)".*/\1/')

out=$(${BENCH_WRAP:-} "$bench_bin" "$api" "$token" "$rounds")
echo "$out" | grep -v '^download_ms='
download_ms=$(echo "$out" | sed -n 's/^download_ms=//p')

# The same requests with curl, one connection: the revision, four pages of 500, the selected set.
args=(-s -o /dev/null -H "token: $token" -d "car=xiaoche&exam=1&lang=zh" "${api}api/index/bankRevision")
for page in 1 2 3 4; do
    args+=(--next -s -o /dev/null -H "token: $token"
        -d "car=xiaoche&exam=1&lang=zh&mode=order&page=$page&limit=500" "${api}api/index/flutterQuestions")
done
args+=(--next -s -o /dev/null -H "token: $token"
    -d "car=xiaoche&exam=1&lang=zh&mode=random&page=1&limit=1000" "${api}api/qutyarapi/getJingxuanQuestions")
times=()
for _ in $(seq 0 "$rounds"); do
    start=$(date +%s%N)
    curl "${args[@]}"
    times+=($(( ($(date +%s%N) - start) / 1000 )))
done
curl_ms=$(printf '%s\n' "${times[@]:1}" | sort -n | awk '{a[NR]=$1} END {printf "%.3f", a[int((NR+1)/2)]/1000}')
echo "curl, same requests:     $curl_ms ms (median of $rounds)"
awk -v d="$download_ms" -v c="$curl_ms" 'BEGIN {
    r = d / c; printf "ratio download/curl:     %7.2f  (goal <= 1.5)\n%s\n", r, (r <= 1.5 ? "GOAL MET (download)" : "GOAL MISSED (download)") }'
