#!/usr/bin/env bash
# The deployment under load: wrk on the question list through nginx (the shipped
# server/deploy/nginx.conf, only ports and folders changed) to one and to two serve processes on
# one PostgreSQL database, and to one serve process on SQLite. Loopback only.
# Usage: bench/server_scale/run.sh [BUILD_DIR]   (default build/; needs drovana-server there)
# BENCH_DURATION=20 seconds per run, BENCH_CONNECTIONS=50. Installs wrk, nginx, curl and
# PostgreSQL when missing; the PostgreSQL cluster is a throwaway one in the work folder.
# BENCH_SERVE_ARGS adds options to every serve process (e.g. "--threads 128").
# BENCH_NGINX_DAEMON=on (default) runs nginx as a daemon, as systemd does; off keeps it a child
# of this script, in its session.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
server_bin="$build/server/drovana-server"
duration=${BENCH_DURATION:-20}
conns=${BENCH_CONNECTIONS:-50}

. "$root/bench/lib.sh"
bench_need wrk:wrk /usr/sbin/nginx:nginx curl:curl /usr/lib/postgresql:postgresql
bench_workdir "${BENCH_TMP:-/tmp}/bench-server-scale.XXXXXX"
chmod 0711 "$work"
free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'; }
rss_mb() { awk '/VmRSS/ {printf "%.1f", $2/1024}' "/proc/$1/status"; }

# ---- a throwaway PostgreSQL cluster (as "nobody" when run as root: PostgreSQL refuses root)
pgbin=$(ls -d /usr/lib/postgresql/*/bin | sort -V | tail -1)
as_pg=()
if [ "$(id -u)" -eq 0 ]; then as_pg=(runuser -u nobody --); fi
cd "$work"
mkdir -p "$work/pg" "$work/pgrun"
[ "$(id -u)" -eq 0 ] && chown nobody "$work/pg" "$work/pgrun"
pgport=$(free_port)
"${as_pg[@]}" "$pgbin/initdb" -D "$work/pg/data" -U drovana -A trust -E UTF8 --locale=C --no-sync >/dev/null
"${as_pg[@]}" "$pgbin/pg_ctl" -D "$work/pg/data" -l "$work/pg/log" -w -o \
    "-p $pgport -k $work/pgrun -c listen_addresses=127.0.0.1 -c max_connections=200" start >/dev/null
trap_pg() { "${as_pg[@]}" "$pgbin/pg_ctl" -D "$work/pg/data" -m fast stop >/dev/null 2>&1 || true; }
trap 'trap_pg; for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; rm -rf "$work"' EXIT
"$pgbin/createdb" -h 127.0.0.1 -p "$pgport" -U drovana bench
pgdb="postgresql://drovana@127.0.0.1:$pgport/bench"

# ---- the same bank on both engines: the demo bank and 2,000 generated questions
mkdir -p "$work/media" "$work/packages"
"$server_bin" init --db "$work/bench.db" --demo --synthetic 2000 --media "$work/media" >/dev/null
"$server_bin" init --db "$pgdb" --demo --synthetic 2000 --media "$work/media" --packages "$work/packages" >/dev/null

serve() { # DB PORT -> pid in $served
    "$server_bin" serve --db "$1" --listen "127.0.0.1:$2" --trusted-proxy 127.0.0.1 \
        --media "$work/media" --packages "$work/packages" ${BENCH_SERVE_ARGS:-} >"$work/serve-$2.out" 2>&1 &
    served=$!
    pids+=("$served")
    for _ in $(seq 1 100); do grep -q listening "$work/serve-$2.out" && return; sleep 0.1; done
    echo "serve on $2 did not start: $(cat "$work/serve-$2.out")" >&2
    exit 1
}
# Every set-up has processes of its own: idle connections one nginx keeps open hold threads of
# the processes behind it, which must not be what another set-up measures.
one=$(free_port); serve "$pgdb" "$one"; one_pid=$served
two_a=$(free_port); serve "$pgdb" "$two_a"; two_a_pid=$served
two_b=$(free_port); serve "$pgdb" "$two_b"; two_b_pid=$served
sq=$(free_port); serve "$work/bench.db" "$sq"; sq_pid=$served

front() { # NAME UPSTREAM_PORT... -> port in $front_port
    local name=$1 dir="$work/nginx-$1"
    shift
    mkdir -p "$dir"
    front_port=$(free_port)
    # The shipped file with this run's ports and folders; its two upstream lines become ours.
    awk -v listen="127.0.0.1:$front_port" -v media="$work/media/" -v packages="$work/packages/" -v ups="$*" '
        /listen 80;/ { sub(/listen 80;/, "listen " listen ";") }
        /alias \/var\/lib\/drovana\/media\/;/ { sub(/\/var\/lib\/drovana\/media\//, media) }
        /alias \/var\/lib\/drovana\/packages\/;/ { sub(/\/var\/lib\/drovana\/packages\//, packages) }
        /server 127\.0\.0\.1:8788 / { next }
        /server 127\.0\.0\.1:8787 / {
            n = split(ups, p, " ")
            for (i = 1; i <= n; i++) print "    server 127.0.0.1:" p[i] " max_fails=3 fail_timeout=10s;"
            next
        }
        { print }' "$root/server/deploy/nginx.conf" >"$dir/drovana.conf"
    cat >"$dir/nginx.conf" <<NGINX
daemon ${BENCH_NGINX_DAEMON:-on};
worker_processes auto;
pid $dir/nginx.pid;
error_log $dir/error.log warn;
$([ "$(id -u)" -eq 0 ] && echo "user root;")
events { worker_connections 2048; }
http {
    include /etc/nginx/mime.types;
    access_log off;
    client_body_temp_path $dir/tmp; proxy_temp_path $dir/tmp; fastcgi_temp_path $dir/tmp;
    uwsgi_temp_path $dir/tmp; scgi_temp_path $dir/tmp;
    include $dir/drovana.conf;
}
NGINX
    if [ "${BENCH_NGINX_DAEMON:-on}" = on ]; then
        /usr/sbin/nginx -p "$dir" -c "$dir/nginx.conf" -e "$dir/error.log"
        pids+=("$(cat "$dir/nginx.pid")")
    else
        /usr/sbin/nginx -p "$dir" -c "$dir/nginx.conf" -e "$dir/error.log" &
        pids+=($!)
    fi
    for _ in $(seq 1 50); do curl -s -o /dev/null "http://127.0.0.1:$front_port/api/pcsettingapi/getSettings" && return; sleep 0.1; done
    echo "nginx $name did not start: $(cat "$dir/error.log")" >&2
    exit 1
}
front pg-one "$one"; port_pg_one=$front_port
front pg-two "$two_a" "$two_b"; port_pg_two=$front_port
front sqlite "$sq"; port_sqlite=$front_port

token_of() { # FRONT_PORT NAME
    curl -s -d "account=$2&password=bench-pass&confirmPassword=bench-pass" \
        "http://127.0.0.1:$1/api/user/pcRegister" | sed -E 's/.*"token":"([0-9a-f]+)".*/\1/'
}
pg_token=$(token_of "$port_pg_two" bench_pg)
sq_token=$(token_of "$port_sqlite" bench_sqlite)
list_body="car=xiaoche&exam=1&mode=order&limit=200&page=1&lang=zh"
for t in "$pg_token" "$sq_token"; do
    cat >"$work/list-$t.lua" <<LUA
wrk.method = "POST"
wrk.body = "$list_body"
wrk.headers["Content-Type"] = "application/x-www-form-urlencoded"
wrk.headers["token"] = "$t"
LUA
done
bytes=$(curl -s -H "token: $pg_token" -d "$list_body" "http://127.0.0.1:$port_pg_two/api/index/flutterQuestions" | wc -c)

# rps, p99 (ms) and errors (socket errors and non-2xx answers) of one wrk run.
measure() { # FRONT_PORT TOKEN
    local out rps p99 errs
    out=$(wrk -t2 -c"$conns" -d"${duration}s" --latency -s "$work/list-$2.lua" "http://127.0.0.1:$1/api/index/flutterQuestions")
    rps=$(awk '/Requests\/sec/ {print $2}' <<<"$out")
    p99=$(awk '$1=="99%" {v=$2; if (v ~ /us$/) {sub(/us/,"",v); v=v/1000} else if (v ~ /ms$/) {sub(/ms/,"",v)} else if (v ~ /s$/) {sub(/s/,"",v); v=v*1000}; print v}' <<<"$out")
    errs=$(awk '/Socket errors/ {gsub(",",""); n+=$4+$6+$8+$10} /Non-2xx/ {n+=$NF} END {print n+0}' <<<"$out")
    [ "$errs" -eq 0 ] || grep -E "Socket errors|Non-2xx" <<<"$out" >&2
    echo "$rps $p99 $errs"
}

echo "bench/server_scale: $(nproc) cores, question list limit 200 ($bytes bytes), wrk $conns connections, ${duration}s per run"
printf '%-34s %10s %9s %7s   %s\n' "through nginx to" "req/s" "p99 ms" "errors" "serve memory MB before -> after"
run() { # LABEL FRONT_PORT TOKEN PID...
    local label=$1 port=$2 token=$3 before="" after="" p
    shift 3
    # A few requests first (nginx takes turns, so every process gets some), so that caches and
    # database connections are there before the measurement.
    for _ in $(seq 1 20); do
        curl -s -o /dev/null -H "token: $token" -d "$list_body" "http://127.0.0.1:$port/api/index/flutterQuestions"
    done
    for p in "$@"; do before+="$(rss_mb "$p") "; done
    read -r rps p99 errs < <(measure "$port" "$token")
    for p in "$@"; do after+="$(rss_mb "$p") "; done
    printf '%-34s %10s %9s %7s   %s-> %s\n' "$label" "$rps" "$p99" "$errs" "$before" "$after"
    last_rps=$rps
    [ "$errs" -eq 0 ] || failed=1
}
failed=0
run "1 serve process, PostgreSQL" "$port_pg_one" "$pg_token" "$one_pid"; rps_one=$last_rps
run "2 serve processes, PostgreSQL" "$port_pg_two" "$pg_token" "$two_a_pid" "$two_b_pid"; rps_two=$last_rps
run "1 serve process, SQLite" "$port_sqlite" "$sq_token" "$sq_pid"
echo "ratio 2 processes / 1 process: $(python3 -c "print(f'{$rps_two/$rps_one:.2f}')")"

# ---- large forms of tiny fields (about 1 MB of "a=1&") from 64 clients not signed in, sent to
# examlog; meanwhile one signed-in client asks userSession in a loop. Directly to a serve process
# (what the server itself must bear) and through nginx (which refuses such bodies at the edge).
python3 -c 'import sys; sys.stdout.write("a=1&" * 250000)' >"$work/many-fields.txt"
cat >"$work/many-fields.lua" <<LUA
wrk.method = "POST"
wrk.body = io.open("$work/many-fields.txt"):read("*a")
wrk.headers["Content-Type"] = "application/x-www-form-urlencoded"
LUA
cat >"$work/probe.lua" <<LUA
wrk.method = "POST"
wrk.body = ""
wrk.headers["token"] = "$pg_token"
LUA
ms() { awk -v q="$1" '$1==q {v=$2; if (v ~ /us$/) {sub(/us/,"",v); v=v/1000} else if (v ~ /ms$/) {sub(/ms/,"",v)} else if (v ~ /s$/) {sub(/s/,"",v); v=v*1000}; print v}'; }
echo
printf '%-34s %9s %9s %9s   %s\n' "64 many-field forms, to" "forms/s" "probe p50" "probe p99" "serve memory MB before -> after"
forms() { # LABEL PORT PID
    local before after probe attack
    before=$(rss_mb "$3")
    wrk -t1 -c64 -d"${duration}s" -s "$work/many-fields.lua" "http://127.0.0.1:$2/api/index/examlog" >"$work/attack.out" &
    attack=$!
    probe=$(wrk -t1 -c1 -d"${duration}s" --latency -s "$work/probe.lua" "http://127.0.0.1:$2/api/user/userSession")
    wait "$attack"
    after=$(rss_mb "$3")
    printf '%-34s %9s %9s %9s   %s -> %s\n' "$1" "$(awk '/Requests\/sec/ {print $2}' "$work/attack.out")" \
        "$(ms 50% <<<"$probe")" "$(ms 99% <<<"$probe")" "$before" "$after"
}
forms "1 serve process directly" "$one" "$one_pid"
forms "nginx, 1 serve process" "$port_pg_one" "$one_pid"
[ "$failed" -eq 0 ] || { echo "errors in a run (0 required)" >&2; exit 1; }
