#!/usr/bin/env bash
# Loads 2,000 questions from the reference server through Net and the loader, and fetches the same
# page bytes from nginx with the same client. Usage: bench/question_load/run.sh [BUILD_DIR]
# (default build/; needs drovana-server and bench_question_load built there). Installs nginx-light
# when missing.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=${1:-$root/build}
server_bin="$build/server/drovana-server"
bench_bin="$build/bench/question_load/bench_question_load"

if [ ! -x /usr/sbin/nginx ]; then
    sudo=""; [ "$(id -u)" -ne 0 ] && sudo=sudo
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends nginx-light >/dev/null
fi

work=$(mktemp -d)
pids=()
cleanup() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; rm -rf "$work"; }
trap cleanup EXIT

# 3,000 synthetic questions: two thirds (2,000) are subject 1, which the bench loads.
"$server_bin" init --synthetic 3000 --db "$work/bench.db" >/dev/null
"$server_bin" serve --db "$work/bench.db" --listen 127.0.0.1:0 >"$work/server.out" 2>"$work/server.err" &
pids+=($!)
for _ in $(seq 1 50); do grep -q listening "$work/server.out" 2>/dev/null && break; sleep 0.1; done
api=$(sed -E 's#.*listening on (http://[^ ]+/)$#\1#' "$work/server.out")
token=$(curl -s -d 'account=bench_load&password=bench-pass&confirmPassword=bench-pass' "${api}api/user/pcRegister" |
    sed -E 's/.*"token":"([0-9a-f]+)".*/\1/')

# The same bytes the loader receives: every page of 200 with the loader's own form fields.
mkdir -p "$work/www" "$work/tmp"
pages=0
for page in $(seq 1 20); do
    curl -s -H "token: $token" -d "car=xiaoche&exam=1&mode=order&limit=200&page=$page&lang=zh&token=$token" \
        "${api}api/index/flutterQuestions" >"$work/www/page$page.json"
    grep -q '"list":\[\]' "$work/www/page$page.json" && { rm "$work/www/page$page.json"; break; }
    pages=$page
done
# The loader stops once it holds `total` questions, so it never asks for the empty page.

nport=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
cat >"$work/nginx.conf" <<NGINX
worker_processes 1;
pid $work/nginx.pid;
error_log $work/nginx.err;
daemon off;
events { worker_connections 256; }
http {
    access_log off;
    default_type application/json;
    keepalive_requests 100000;
    client_body_temp_path $work/tmp; proxy_temp_path $work/tmp; fastcgi_temp_path $work/tmp;
    uwsgi_temp_path $work/tmp; scgi_temp_path $work/tmp;
    server { listen 127.0.0.1:$nport; root $work/www; }
}
NGINX
chmod -R a+rX "$work" # nginx's workers run as an unprivileged user
/usr/sbin/nginx -c "$work/nginx.conf" -p "$work" &
pids+=($!)
for _ in $(seq 1 50); do curl -sf "http://127.0.0.1:$nport/page1.json" >/dev/null && break; sleep 0.1; done

"$bench_bin" "$api" "$token" "http://127.0.0.1:$nport/" "$pages" "${BENCH_ROUNDS:-30}"
