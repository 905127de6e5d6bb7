#!/usr/bin/env bash
# Start-up cost of the commands an agent runs most: --version, the whole catalog, one search;
# side by side with /bin/true and another command-line client (gh), as wall-clock ratios
# (hyperfine) and as instruction counts (callgrind), which stay repeatable on a busy machine.
# Usage: bench/startup.sh [build-dir] [hyperfine runs]   (needs hyperfine, valgrind, gh, python3)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build-bench-startup}
runs=${2:-100}
out=$build/bench
mkdir -p "$out"

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DTELVIO_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" -j2 --target telvio >/dev/null
telvio=$build/telvio
gh=$(command -v gh)

# name|command line (split on blanks, except the quoted search query)
names=("true" "telvio --version" "telvio commands --json" "telvio search" "gh --version" "gh help")
commands=(
  "/bin/true"
  "$telvio --version"
  "$telvio commands --json"
  "$telvio search 'list dashboards' --json"
  "$gh --version"
  "$gh help"
)

hf_args=()
for i in "${!names[@]}"; do hf_args+=(-n "${names[$i]}" "${commands[$i]}"); done
hyperfine -N --warmup 10 --runs "$runs" --export-json "$out/startup.json" "${hf_args[@]}" >"$out/hyperfine.txt" 2>&1

# Instruction counts of the whole process, dynamic loading included. gh is left out: a Go
# program does not run reliably under valgrind (it dies of SIGILL or is cut short).
: >"$out/instructions.txt"
count() {
  local name=$1
  shift
  valgrind --tool=callgrind --callgrind-out-file=/dev/null "$@" 2>&1 >/dev/null |
    sed -n 's/.*Collected : \([0-9]*\).*/\1/p' | { read -r n; echo "$name|$n" >>"$out/instructions.txt"; }
}
count "true" /bin/true
count "telvio --version" "$telvio" --version
count "telvio commands --json" "$telvio" commands --json
count "telvio search" "$telvio" search "list dashboards" --json

python3 - "$out/startup.json" "$out/instructions.txt" <<'EOF'
import json, sys

results = {r["command"]: r for r in json.load(open(sys.argv[1]))["results"]}
instructions = dict(line.strip().split("|") for line in open(sys.argv[2]) if "|" in line)
base, gh = results["true"], results["gh --version"]
targets = {"telvio --version": 2, "telvio commands --json": 10, "telvio search": 4}

print(f"{'command':<24} {'mean ms':>8} {'± ms':>6} {'min ms':>7} {'x true':>7} {'gh/x':>6} {'instructions':>14} {'x true':>8}")
for name, r in results.items():
    ratio = r["mean"] / base["mean"]
    faster = gh["mean"] / r["mean"]
    ins = int(instructions.get(name, 0))
    ins_ratio = ins / int(instructions["true"]) if ins else float("nan")
    note = ""
    if name in targets:
        ok = ratio <= targets[name] and faster >= 10
        note = f"  target <= {targets[name]}x true, >= 10x faster than gh: {'met' if ok else 'MISSED'}"
    ins_text = f"{ins:14,d} {ins_ratio:8.1f}" if ins else f"{'n/a':>14} {'':>8}"
    print(f"{name:<24} {r['mean']*1e3:8.2f} {r['stddev']*1e3:6.2f} {r['min']*1e3:7.2f} {ratio:7.2f} {faster:6.1f}"
          f" {ins_text}{note}")
EOF
