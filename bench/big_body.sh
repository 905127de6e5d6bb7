#!/usr/bin/env bash
# Peak memory and time of each output format on one large response (default about 200 MB):
# telvio users list-users -o raw|json|yaml|table, each run in turn, measured by GNU time.
# Targets: peak memory at most three times the body in every format, yaml and table within
# three times the time of json.
# Usage: bench/big_body.sh [build-dir] [megabytes]   (needs python3, curl and /usr/bin/time)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build-bench}
# A user takes about 233 bytes of the document.
export BENCH_USERS=$((${2:-200} * 1000000 / 233))
. "$root/bench/serve_platform.sh"

echo "== users list-users: $((size / 1000000)) MB of JSON"
for format in raw json yaml table; do
  /usr/bin/time -f '%M %e' -o "$work/measure" "$telvio" users list-users -o "$format" >"$work/out"
  read -r kb seconds <"$work/measure"
  printf '%s %s %s %s\n' "$format" "$kb" "$seconds" "$(stat -c %s "$work/out")" >>"$work/results"
done
python3 - "$work/results" "$size" <<'PY'
import sys
size = int(sys.argv[2])
rows = [line.split() for line in open(sys.argv[1])]
json_seconds = next(float(s) for f, _, s, _ in rows if f == "json")
for fmt, kb, seconds, out in rows:
    peak = int(kb) * 1024
    print(f"-o {fmt:5}: peak {peak / 1e6:6.0f} MB = {peak / size:4.2f}x the body, {float(seconds):6.2f} s "
          f"= {float(seconds) / json_seconds:4.2f}x json, {int(out) / 1e6:.0f} MB out")
PY
