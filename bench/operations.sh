#!/usr/bin/env bash
# One generated operation against its peers, side by side in one run:
#  1. a GET of a small JSON document from a local server: telvio versus curl;
#  2. rendering a large (>= 20 MB) JSON response: telvio -o json and -o table versus jq . and
#     python3 -m json.tool on the same bytes.
# Usage: bench/operations.sh [build-dir] [hyperfine runs]   (needs hyperfine, curl, jq, python3)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build-bench}
runs=${2:-30}
. "$root/bench/serve_platform.sh"

echo "== small GET: telvio versus curl"
hyperfine -N --warmup 3 --runs "$runs" --export-json "$work/get.json" \
  -n "telvio alerts get-alerts -o raw" "$telvio alerts get-alerts -o raw" \
  -n "curl" "curl -s -H 'Authorization: Bearer bench' -H 'Accept: application/json' http://127.0.0.1:$port/api/v1/alerts"

echo "== rendering $((size / 1000000)) MB of JSON"
curl -s -o "$work/users.json" "http://127.0.0.1:$port/api/v2/users"
hyperfine --warmup 1 --runs 5 --export-json "$work/render.json" \
  -n "telvio -o json" "$telvio users list-users -o json >/dev/null" \
  -n "telvio -o table" "$telvio users list-users >/dev/null" \
  -n "jq ." "jq . $work/users.json >/dev/null" \
  -n "python3 -m json.tool" "python3 -m json.tool $work/users.json >/dev/null"

python3 - "$work/get.json" "$work/render.json" <<'PY'
import json, sys
get = {r["command"]: r["mean"] for r in json.load(open(sys.argv[1]))["results"]}
render = {r["command"]: r["mean"] for r in json.load(open(sys.argv[2]))["results"]}
t = get["telvio alerts get-alerts -o raw"]
print(f"small GET: telvio {t*1000:.1f} ms, curl {get['curl']*1000:.1f} ms, ratio telvio/curl {t/get['curl']:.2f}")
j = render["telvio -o json"]
for peer in ("jq .", "python3 -m json.tool", "telvio -o table"):
    print(f"render: {peer} {render[peer]:.2f} s = {render[peer]/j:.1f}x telvio -o json ({j:.2f} s)")
PY
