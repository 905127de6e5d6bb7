#!/usr/bin/env bash
# One operation through a running MCP server versus the same operation as its own process, side
# by side in one run against a local stand-in platform: a GET of a small JSON document as a
# tools/call round trip inside `telvio mcp serve` (the client waits for each answer before it
# sends the next call), and as `telvio alerts get-alerts -o json` started once per call.
# Usage: bench/mcp_call.sh [build-dir] [calls]   (needs hyperfine, curl, python3)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build-bench}
calls=${2:-300}
. "$root/bench/serve_platform.sh"

echo "== one GET as its own process"
hyperfine -N --warmup 5 --runs "$calls" --export-json "$work/process.json" \
  -n "telvio alerts get-alerts -o json" "$telvio alerts get-alerts -o json"

echo "== the same GET as tools/call round trips in one server"
python3 - "$telvio" "$calls" "$work/process.json" <<'PY'
import json, statistics, subprocess, sys, time

telvio, calls, process_json = sys.argv[1], int(sys.argv[2]), sys.argv[3]
server = subprocess.Popen([telvio, "mcp", "serve"], stdin=subprocess.PIPE, stdout=subprocess.PIPE)
next_id = 0

def request(method, params):
    global next_id
    next_id += 1
    server.stdin.write(json.dumps({"jsonrpc": "2.0", "id": next_id, "method": method, "params": params}).encode() + b"\n")
    server.stdin.flush()
    answer = json.loads(server.stdout.readline())
    assert answer.get("id") == next_id and "result" in answer, answer
    return answer["result"]

request("initialize", {"protocolVersion": "2025-06-18", "capabilities": {}, "clientInfo": {"name": "bench", "version": "1"}})
server.stdin.write(b'{"jsonrpc":"2.0","method":"notifications/initialized"}\n')
call = {"name": "call", "arguments": {"path": "alerts get-alerts"}}
for _ in range(5):
    result = request("tools/call", call)
    assert not result.get("isError"), result
times = []
for _ in range(calls):
    start = time.perf_counter()
    request("tools/call", call)
    times.append(time.perf_counter() - start)
server.stdin.close()
server.wait()

process = json.load(open(process_json))["results"][0]
mean = statistics.mean(times)
print(f"tools/call round trip: mean {mean*1000:.2f} ms, median {statistics.median(times)*1000:.2f} ms ({calls} calls)")
print(f"own process:           mean {process['mean']*1000:.2f} ms, median {process['median']*1000:.2f} ms")
print(f"ratio process/tools-call: {process['mean']/mean:.1f}x (target: at least 5x)")
PY
