#!/usr/bin/env bash
# --jq against the pipes it replaces, side by side in one run, on a large (>= 20 MB) response:
# telvio users list-users --jq PROGRAM, telvio ... -o json | jq PROGRAM, and curl ... | jq PROGRAM
# (jq's own program, /usr/bin/jq). Then checks that start-up without --jq never loads libjq.
# Usage: bench/jq_filter.sh [build-dir] [hyperfine runs]   (needs hyperfine, curl, jq, python3)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build-bench}
runs=${2:-10}
. "$root/bench/serve_platform.sh"

program='.data | length'
url=http://127.0.0.1:$port/api/v2/users
curl="curl -s -H 'Authorization: Bearer bench' -H 'Accept: application/json' $url"

# The three must agree before their times mean anything.
want=$(eval "$curl" | /usr/bin/jq "$program")
for got in "$("$telvio" users list-users --jq "$program")" \
  "$("$telvio" users list-users -o json | /usr/bin/jq "$program")"; do
  [ "$got" = "$want" ] || { echo "results differ: $got versus $want" >&2; exit 1; }
done

echo "== $program over $((size / 1000000)) MB of JSON"
hyperfine --warmup 1 --runs "$runs" --export-json "$work/filter.json" \
  -n "telvio --jq" "$telvio users list-users --jq '$program' >/dev/null" \
  -n "telvio -o json | jq" "$telvio users list-users -o json | /usr/bin/jq '$program' >/dev/null" \
  -n "curl | jq" "$curl | /usr/bin/jq '$program' >/dev/null"

python3 - "$work/filter.json" <<'PY'
import json, sys
times = {r["command"]: r["mean"] for r in json.load(open(sys.argv[1]))["results"]}
t = times["telvio --jq"]
for peer in ("telvio -o json | jq", "curl | jq"):
    print(f"filter: {peer} {times[peer]:.2f} s = {times[peer]/t:.2f}x telvio --jq ({t:.2f} s)")
PY

echo "== start-up without --jq"
for args in "--version" "alerts get-alerts -o raw"; do
  # shellcheck disable=SC2086  # the arguments are split on purpose
  if LD_DEBUG=files "$telvio" $args 2>&1 >/dev/null | grep -q 'file=libjq'; then
    echo "telvio $args loads libjq" >&2
    exit 1
  fi
  echo "telvio $args: libjq not loaded"
done
