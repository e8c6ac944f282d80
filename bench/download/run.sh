#!/usr/bin/env bash
# Download-and-verify of a 512 MiB update package from drovana-server on loopback: ours
# (bench_download) against "curl -o" followed by "md5sum", and our MD5 against "openssl speed".
# Usage: bench/download/run.sh [BUILD_DIR]   (default build/; needs drovana-server and
# bench_download built there). Installs curl, openssl and bc when missing.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=${1:-$root/build}
server_bin="$build/server/drovana-server"
bench_bin="$build/bench/download/bench_download"
size_mib=${BENCH_SIZE_MIB:-512}
rounds=${BENCH_ROUNDS:-3}

. "$root/bench/lib.sh"
bench_need curl:curl openssl:openssl bc:bc
bench_workdir "${BENCH_TMP:-$root/build}/bench-download.XXXXXX"

"$server_bin" init --db "$work/bench.db" >/dev/null
head -c "$((size_mib * 1024 * 1024))" /dev/urandom >"$work/drovana_portable_9.0.0.zip"
"$server_bin" publish "$work/drovana_portable_9.0.0.zip" --version 9.0.0 --db "$work/bench.db" >/dev/null
rm -f "$work/drovana_portable_9.0.0.zip"
md5=$(md5sum "$work/packages/drovana_portable_9.0.0.zip" | cut -d' ' -f1)
bench_serve "$work/bench.db"
url="${api}api/updata/drovana_portable_9.0.0.zip"

now() { date +%s.%N; }
best() { sort -g | head -1; }

peer_times=()
for _ in $(seq 1 "$rounds"); do
    rm -f "$work/peer.zip"
    t0=$(now)
    curl -s -o "$work/peer.zip" "$url"
    got=$(md5sum "$work/peer.zip" | cut -d' ' -f1)
    t1=$(now)
    [ "$got" = "$md5" ] || { echo "curl download does not match" >&2; exit 1; }
    peer_times+=("$(echo "$t1 - $t0" | bc -l)")
done
rm -f "$work/peer.zip"

our_times=()
our_mem=()
for _ in $(seq 1 "$rounds"); do
    rm -rf "$work/data"
    out=$("$bench_bin" download "$url" "$md5" "$work/data")
    grep -q '^ok 1' <<<"$out" || { echo "our download failed: $out" >&2; exit 1; }
    our_times+=("$(sed -n 's/^seconds //p' <<<"$out")")
    our_mem+=("$(sed -n 's/^peak_growth_mb //p' <<<"$out")")
done
rm -rf "$work/data"

peer=$(printf '%s\n' "${peer_times[@]}" | best)
ours=$(printf '%s\n' "${our_times[@]}" | best)
mem=$(printf '%s\n' "${our_mem[@]}" | sort -g | tail -1)

# openssl prints thousands of bytes per second; the last column is the 16384-byte block size.
ossl_k=$(openssl speed -evp md5 -bytes 16384 -seconds 3 2>/dev/null | awk '/^md5/ {print $NF}' | tr -d k)
ossl=$(echo "$ossl_k * 1000" | bc -l)
our_md5=$("$bench_bin" md5 3 | sed -n 's/^md5_bytes_per_second //p')

printf 'package: %d MiB from drovana-server on loopback, best of %d\n' "$size_mib" "$rounds"
printf 'curl -o + md5sum:       %.3f s\n' "$peer"
printf 'ours (download+verify): %.3f s, peak memory growth %.1f MB (goal <= 32)\n' "$ours" "$mem"
printf 'time ratio ours/curl+md5sum: %.2f (goal <= 1.25)\n' "$(echo "$ours / $peer" | bc -l)"
printf 'md5 16 KB blocks: ours %.0f MB/s, openssl %.0f MB/s\n' "$(echo "$our_md5 / 1000000" | bc -l)" "$(echo "$ossl / 1000000" | bc -l)"
printf 'md5 speed ratio ours/openssl: %.2f (goal >= 0.85)\n' "$(echo "$our_md5 / $ossl" | bc -l)"
