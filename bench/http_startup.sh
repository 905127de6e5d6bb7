#!/usr/bin/env bash
# Process start of a program linking the HTTP client: without an exchange (libcurl never
# loaded), with one loopback exchange (libcurl loaded on demand), and linked against libcurl.
# Usage: bench/http_startup.sh [build-dir]   (needs hyperfine and python3)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build-bench}
out=$build/bench  # where CMake puts the probes
mkdir -p "$out"

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DTELVIO_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" -j2 --target telvio_http_probe telvio_http_probe_linked_curl >/dev/null

port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
python3 -m http.server --bind 127.0.0.1 "$port" --directory "$out" >/dev/null 2>&1 &
server=$!
trap 'kill "$server" 2>/dev/null || true' EXIT
for _ in $(seq 50); do
  "$out/telvio_http_probe" "http://127.0.0.1:$port" && break
  sleep 0.1
done

hyperfine -N --warmup 20 --runs 200 \
  -n "no exchange" "$out/telvio_http_probe" \
  -n "no exchange, libcurl linked" "$out/telvio_http_probe_linked_curl" \
  -n "one loopback exchange" "$out/telvio_http_probe http://127.0.0.1:$port" \
  "${@:2}"
