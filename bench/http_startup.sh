#!/usr/bin/env bash
# Process start of a program linking the HTTP client: without an exchange (libcurl never
# loaded), with one loopback exchange (libcurl loaded on demand), and linked against libcurl.
# Usage: bench/http_startup.sh [build-dir]   (needs hyperfine and python3)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build-bench}
out=$build/bench
mkdir -p "$out"

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DTELVIO_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" -j2 --target telvio_http >/dev/null

libs=("$build/src/http/libtelvio_http.a" "$build/src/base/libtelvio_base.a")
yaml=$(ls /usr/lib/*/libyaml-cpp.a 2>/dev/null | head -1)
flags=(-std=c++23 -O2 -DFMT_HEADER_ONLY=1 -I"$root/src" -static-libstdc++ -static-libgcc)
g++ "${flags[@]}" "$root/bench/http_probe.cpp" "${libs[@]}" ${yaml:--lyaml-cpp} -ldl -o "$out/probe"
g++ "${flags[@]}" -DPROBE_LINK_CURL "$root/bench/http_probe.cpp" "${libs[@]}" ${yaml:--lyaml-cpp} -ldl -lcurl \
  -o "$out/probe-linked-curl"

port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
python3 -m http.server --bind 127.0.0.1 "$port" --directory "$out" >/dev/null 2>&1 &
server=$!
trap 'kill "$server" 2>/dev/null || true' EXIT
for _ in $(seq 50); do
  "$out/probe" "http://127.0.0.1:$port" && break
  sleep 0.1
done

hyperfine -N --warmup 20 --runs 200 \
  -n "no exchange" "$out/probe" \
  -n "no exchange, libcurl linked" "$out/probe-linked-curl" \
  -n "one loopback exchange" "$out/probe http://127.0.0.1:$port" \
  "${@:2}"
