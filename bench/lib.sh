# Shared pieces of the benchmark scripts (sourced, not run).
# bench_need CMD:PKG ...   installs each package whose command (or file) is missing.
# bench_workdir [PREFIX]   makes $work, kills every pid in $pids and removes $work at exit.
# bench_serve DB [ARGS]    starts drovana-server serve on a free port; sets $api ("http://127.0.0.1:N/").
# bench_nginx WWW WORKERS CONNECTIONS   serves WWW as static files on a free port; sets $nport.

bench_need() {
    local missing=() item cmd pkg
    for item in "$@"; do
        cmd=${item%%:*}
        pkg=${item#*:}
        if [ "${cmd#/}" != "$cmd" ]; then [ -e "$cmd" ] || missing+=("$pkg")
        else command -v "$cmd" >/dev/null || missing+=("$pkg"); fi
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    local sudo=""
    [ "$(id -u)" -ne 0 ] && sudo=sudo
    export DEBIAN_FRONTEND=noninteractive
    $sudo apt-get install -y --no-install-recommends "${missing[@]}" >/dev/null ||
        { $sudo apt-get update >/dev/null && $sudo apt-get install -y --no-install-recommends "${missing[@]}" >/dev/null; }
}

bench_workdir() {
    work=$(mktemp -d ${1:+"$1"})
    pids=()
    trap 'for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; rm -rf "$work"' EXIT
}

bench_serve() {
    local db=$1
    shift
    "$server_bin" serve --db "$db" --listen 127.0.0.1:0 "$@" >"$work/server.out" 2>"$work/server.err" &
    pids+=($!)
    for _ in $(seq 1 50); do grep -q listening "$work/server.out" 2>/dev/null && break; sleep 0.1; done
    api=$(sed -n -E 's#.*listening on (http://[^ ]+/)$#\1#p' "$work/server.out")
    [ -n "$api" ] || { echo "drovana-server did not start: $(cat "$work/server.err")" >&2; exit 1; }
}

bench_nginx() {
    local www=$1 workers=$2 connections=$3
    nport=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
    mkdir -p "$work/tmp"
    cat >"$work/nginx.conf" <<NGINX
worker_processes $workers;
pid $work/nginx.pid;
error_log $work/nginx.err;
daemon off;
events { worker_connections $connections; }
http {
    access_log off;
    default_type application/json;
    keepalive_requests 100000;
    client_body_temp_path $work/tmp; proxy_temp_path $work/tmp; fastcgi_temp_path $work/tmp;
    uwsgi_temp_path $work/tmp; scgi_temp_path $work/tmp;
    server { listen 127.0.0.1:$nport; root $www; }
}
NGINX
    chmod -R a+rX "$work" # nginx's workers run as an unprivileged user
    /usr/sbin/nginx -c "$work/nginx.conf" -p "$work" &
    pids+=($!)
    for _ in $(seq 1 50); do curl -s -o /dev/null "http://127.0.0.1:$nport/" && break; sleep 0.1; done
}
