# Sourced by the benchmarks, with $root and $build set: builds telvio into $build and serves a
# stand-in platform from files under $work/www on a free local port: /api/v1/alerts (a small
# document) and /api/v2/users (BENCH_USERS users, by default 120000: about 28 MB). Sets
# telvio, work, port, size (of the users document), TELVIO_CONFIG_DIR and TELVIO_HOST; the
# server and $work go on exit.
work=$(mktemp -d)
trap 'kill $server_pid 2>/dev/null; rm -rf "$work"' EXIT

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DTELVIO_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" -j2 --target telvio >/dev/null
telvio=$build/telvio

# A static server: the operation paths are files under $work/www.
mkdir -p "$work/www/api/v1" "$work/www/api/v2"
printf '{"status":"success","data":[{"fingerprint":"f1","startsAt":"2026-12-15T01:00:00Z"}]}' \
  >"$work/www/api/v1/alerts"
python3 - "$work/www/api/v2/users" "${BENCH_USERS:-120000}" <<'PY'
import json, sys
users = [{"id": f"u-{i:07d}", "displayName": f"User {i} Ødegård", "email": f"user{i}@example.com",
          "isRoot": i % 97 == 0, "orgId": "org-7f3a", "createdAt": "2026-01-10T09:00:00Z",
          "quota": 12345678901234567 + i, "ratio": i / 7}
         for i in range(int(sys.argv[2]))]
json.dump({"status": "success", "data": users}, open(sys.argv[1], "w"))
PY
size=$(stat -c %s "$work/www/api/v2/users")
port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
python3 -m http.server "$port" --bind 127.0.0.1 --directory "$work/www" >/dev/null 2>&1 &
server_pid=$!
for _ in $(seq 50); do curl -s -o /dev/null "http://127.0.0.1:$port/api/v1/alerts" && break; sleep 0.1; done

export TELVIO_CONFIG_DIR=$work/config
mkdir -p "$TELVIO_CONFIG_DIR"
printf 'http://127.0.0.1:%s:\n  oauth_token: bench\n' "$port" >"$TELVIO_CONFIG_DIR/hosts.yml"
export TELVIO_HOST=http://127.0.0.1:$port
