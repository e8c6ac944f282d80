#!/usr/bin/env bash
# Start-up benchmark: drovana --exit-after-first-frame against a minimal Qt Widgets program that
# shows one label of Chinese text, both under the same Xvfb display. Prints the wall-time and peak
# memory ratios. Usage: bench/startup/run.sh [BUILD_DIR] [RUNS]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build}
runs=${2:-15}
. "$root/bench/lib.sh"
bench_need /usr/bin/time:time Xvfb:xvfb xauth:xauth
app="$build/host/drovana"
peer="$build/bench/startup/startup_peer"
[ -x "$app" ] && [ -x "$peer" ] || { echo "build first: cmake --build $build --target drovana startup_peer"; exit 1; }

bench_workdir
Xvfb :97 -screen 0 1920x1080x24 -nolisten tcp >/dev/null 2>&1 &
pids+=($!)
sleep 1
export DISPLAY=:97
# A fresh home so drovana has no stored session to restore (no server needed for the first frame).
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_DATA_HOME="$work/home/.local/share"
mkdir -p "$HOME"

measure() { # prints "<seconds> <max-rss-kB>" for one run
    /usr/bin/time -f "%e %M" -o "$work/t" "$@" >/dev/null 2>&1 || true
    cat "$work/t"
}

median() { sort -n | awk '{a[NR]=$1} END {print (NR%2 ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2)}'; }

for i in $(seq 1 3); do measure "$app" --exit-after-first-frame >/dev/null; measure "$peer" >/dev/null; done # warm caches
: >"$work/app"; : >"$work/peer"
for i in $(seq 1 "$runs"); do
    measure "$app" --exit-after-first-frame --server http://127.0.0.1:9/ >>"$work/app"
    measure "$peer" >>"$work/peer"
done
app_t=$(cut -d' ' -f1 "$work/app" | median); peer_t=$(cut -d' ' -f1 "$work/peer" | median)
app_m=$(cut -d' ' -f2 "$work/app" | median); peer_m=$(cut -d' ' -f2 "$work/peer" | median)
echo "drovana      : ${app_t} s, peak ${app_m} kB (median of $runs)"
echo "minimal peer : ${peer_t} s, peak ${peer_m} kB"
awk -v a="$app_t" -v p="$peer_t" 'BEGIN {printf "start-up time ratio vs minimal Qt program: %.2f (goal <= 1.3)\n", a/p}'
awk -v a="$app_m" -v p="$peer_m" 'BEGIN {printf "peak memory ratio vs minimal Qt program: %.2f (goal <= 1.5)\n", a/p}'
