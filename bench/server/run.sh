#!/usr/bin/env bash
# Benchmarks drovana-server against nginx serving the same bytes as static files on loopback.
# Usage: bench/server/run.sh [BUILD_DIR]   (default build/; needs drovana-server and
# server_latency_qt built there). Installs nginx-light and wrk when missing.
# The machine is shared, so each pair (ours, nginx) is measured BENCH_ROUNDS times back to back
# and the median ratio is reported, together with the CPU time each server spent per request
# (from /proc, which load on other cores disturbs far less than requests per second).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=${1:-$root/build}
server_bin="$build/server/drovana-server"
qt_bin="$build/bench/server/server_latency_qt"
duration=${BENCH_DURATION:-10}
rounds=${BENCH_ROUNDS:-3}
conns=50

. "$root/bench/lib.sh"
bench_need wrk:wrk /usr/sbin/nginx:nginx-light curl:curl
bench_workdir

"$server_bin" init --demo --synthetic 2000 --db "$work/bench.db" >/dev/null
bench_serve "$work/bench.db"
api=${api%/}
token=$(curl -s -d 'account=bench_user&password=bench-pass&confirmPassword=bench-pass' "$api/api/user/pcRegister" |
    sed -E 's/.*"token":"([0-9a-f]+)".*/\1/')

list_body="car=xiaoche&exam=1&mode=order&limit=200&page=1&lang=zh"
mkdir -p "$work/www"
curl -s -H "token: $token" -d "$list_body" "$api/api/index/flutterQuestions" >"$work/www/questions.json"
curl -s -H "token: $token" -X POST -d "token=$token" "$api/api/user/userSession" >"$work/www/session.json"

# nginx on a free loopback port, serving the captured answers as files.
bench_nginx "$work/www" 2 1024
for _ in $(seq 1 50); do curl -sf "http://127.0.0.1:$nport/session.json" >/dev/null && break; sleep 0.1; done
cmp -s <(curl -s "http://127.0.0.1:$nport/questions.json") "$work/www/questions.json" || { echo "nginx does not serve the files" >&2; exit 1; }

cat >"$work/list.lua" <<LUA
wrk.method = "POST"
wrk.body = "$list_body"
wrk.headers["Content-Type"] = "application/x-www-form-urlencoded"
wrk.headers["token"] = "$token"
wrk.headers["Accept-Encoding"] = "gzip, deflate, br"
LUA
cat >"$work/session.lua" <<LUA
wrk.method = "POST"
wrk.body = "token=$token"
wrk.headers["Content-Type"] = "application/x-www-form-urlencoded"
wrk.headers["token"] = "$token"
LUA

# CPU ticks (user + system, every thread) used so far by the given processes.
ticks() { local t=0 p; for p in "$@"; do t=$((t + $(awk '{print $14 + $15}' "/proc/$p/stat"))); done; echo "$t"; }
hz=$(getconf CLK_TCK)

# rps, p99 (ms), error count and server CPU microseconds per request of one wrk run;
# the first argument lists the server's process ids.
measure() {
    local cpu_pids=$1 out before after
    shift
    before=$(ticks $cpu_pids)
    out=$(wrk -t2 -c$conns -d"${duration}s" --latency "$@")
    after=$(ticks $cpu_pids)
    local rps p99 errs n
    rps=$(awk '/Requests\/sec/ {print $2}' <<<"$out")
    n=$(awk '/requests in/ {print $1}' <<<"$out")
    p99=$(awk '$1=="99%" {v=$2; if (v ~ /us$/) {sub(/us/,"",v); v=v/1000} else if (v ~ /ms$/) {sub(/ms/,"",v)} else if (v ~ /s$/) {sub(/s/,"",v); v=v*1000}; print v}' <<<"$out")
    # Socket errors (connect/read/write/timeout) and non-2xx answers, summed.
    errs=$(awk '/Socket errors/ {gsub(",",""); n+=$4+$6+$8+$10} /Non-2xx/ {n+=$NF} END {print n+0}' <<<"$out")
    echo "$rps $p99 $errs $(python3 -c "print(f'{($after-$before)/$hz*1e6/max($n,1):.1f}')")"
}

ngx_pids="$(cat "$work/nginx.pid") $(pgrep -P "$(cat "$work/nginx.pid")" | tr '\n' ' ')"
ratio() { python3 -c "print(f'{$1/$2:.2f}')"; }
median() { tr ' ' '\n' <<<"$*" | sort -g | awk '{v[NR]=$1} END {print v[int((NR+1)/2)]}'; }

echo "bench/server: $(wc -c <"$work/www/questions.json") bytes per question list, ${duration}s per run, $conns connections, $rounds rounds"
printf '%-34s %10s %10s %8s %12s\n' "" "req/s" "p99 ms" "errors" "cpu us/req"
list_ratios=() session_ratios=()
for round in $(seq 1 "$rounds"); do
    read -r s_rps s_p99 s_err s_cpu < <(measure "${pids[0]}" -s "$work/list.lua" "$api/api/index/flutterQuestions")
    read -r n_rps n_p99 n_err n_cpu < <(measure "$ngx_pids" "http://127.0.0.1:$nport/questions.json")
    read -r t_rps t_p99 t_err t_cpu < <(measure "${pids[0]}" -s "$work/session.lua" "$api/api/user/userSession")
    read -r m_rps m_p99 m_err m_cpu < <(measure "$ngx_pids" "http://127.0.0.1:$nport/session.json")
    echo "round $round"
    printf '%-34s %10s %10s %8s %12s\n' "flutterQuestions limit 200" "$s_rps" "$s_p99" "$s_err" "$s_cpu"
    printf '%-34s %10s %10s %8s %12s\n' "nginx, same bytes (static)" "$n_rps" "$n_p99" "$n_err" "$n_cpu"
    printf '%-34s %10s %10s %8s %12s\n' "userSession (authenticated)" "$t_rps" "$t_p99" "$t_err" "$t_cpu"
    printf '%-34s %10s %10s %8s %12s\n' "nginx, tiny static JSON" "$m_rps" "$m_p99" "$m_err" "$m_cpu"
    list_ratios+=("$(ratio "$s_rps" "$n_rps")")
    session_ratios+=("$(ratio "$t_rps" "$m_rps")")
done
echo "ratio list/nginx:    $(median "${list_ratios[@]}") median of ${list_ratios[*]} (goal >= 0.8)"
echo "ratio session/nginx: $(median "${session_ratios[@]}") median of ${session_ratios[*]} (goal >= 0.3)"

if [ -x "$qt_bin" ]; then
    q_srv=$("$qt_bin" "$api/api/user/userSession" 500 "$token" || true)
    q_ngx=$("$qt_bin" "http://127.0.0.1:$nport/session.json" 500 || true)
    echo "Qt client, userSession: $q_srv"
    echo "Qt client, nginx tiny:  $q_ngx"
    p_srv=$(sed -E 's/.*p50_ms=([0-9.]+).*/\1/' <<<"$q_srv")
    p_ngx=$(sed -E 's/.*p50_ms=([0-9.]+).*/\1/' <<<"$q_ngx")
    echo "Qt p50 ratio server/nginx: $(ratio "$p_srv" "$p_ngx") (goal p50 <= 2 ms and <= 3x nginx)"
else
    echo "server_latency_qt not built; skipping the Qt client measurement"
fi
