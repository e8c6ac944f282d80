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

. "$root/bench/lib.sh"
bench_need /usr/sbin/nginx:nginx-light curl:curl
bench_workdir

# 3,000 synthetic questions: two thirds (2,000) are subject 1, which the bench loads.
"$server_bin" init --synthetic 3000 --db "$work/bench.db" >/dev/null
bench_serve "$work/bench.db"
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

bench_nginx "$work/www" 1 256
for _ in $(seq 1 50); do curl -sf "http://127.0.0.1:$nport/page1.json" >/dev/null && break; sleep 0.1; done

"$bench_bin" "$api" "$token" "http://127.0.0.1:$nport/" "$pages" "${BENCH_ROUNDS:-30}"
