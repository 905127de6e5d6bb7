#!/bin/sh
# Installs the protocol's reference TypeScript SDK, for the interop test, into a cache directory
# outside the source tree, and prints that directory. npm comes from scripts/bootstrap. Exits 77
# when npm cannot reach its registry, so that the test can say why it did not run.
set -eu
version=1.32.2
dir=${XDG_CACHE_HOME:-$HOME/.cache}/telvio-test/mcp-sdk
installed=$dir/node_modules/@modelcontextprotocol/sdk/package.json
if [ -f "$installed" ] && grep -q "\"version\": \"$version\"" "$installed"; then
  echo "$dir"
  exit 0
fi
if ! command -v npm >/dev/null 2>&1; then
  echo "setup: npm is not installed (scripts/bootstrap installs it)" >&2
  exit 1
fi
mkdir -p "$dir"
# Retries short enough that an unreachable registry is told within a minute.
if ! npm install --prefix "$dir" --no-audit --no-fund --loglevel=error --fetch-retries=2 \
  --fetch-retry-mintimeout=2000 --fetch-retry-maxtimeout=10000 "@modelcontextprotocol/sdk@$version" >&2; then
  if ! npm ping --fetch-retries=0 --fetch-timeout=15000 >/dev/null 2>&1; then
    echo "setup: npm cannot reach its registry" >&2
    exit 77
  fi
  exit 1
fi
echo "$dir"
