#!/usr/bin/env bash
# The wire check: the official Nakama JavaScript client (pinned in package-lock.json) against a
# freshly started lashkar-server on a free loopback port.
#   run_conformance.sh SERVER_BINARY WORK_DIR
# Exit 77 (a skip for CTest) only when the npm registry cannot be reached to install the client.
set -uo pipefail
server=$(realpath "$1")
mkdir -p "$2"
work=$(cd "$2" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
cp "$here/package.json" "$here/package-lock.json" "$here/nakama_js.test.mjs" "$work/"
cd "$work"

if ! command -v node >/dev/null || ! command -v npm >/dev/null; then
  echo "conformance: node and npm are required (./run installs them)" >&2
  exit 1
fi
if ! node -e 'const p=require("./node_modules/@heroiclabs/nakama-js/package.json"); process.exit(p.version==="2.8.0"?0:1)' 2>/dev/null; then
  if ! timeout 60 npm ping >/dev/null 2>&1; then
    echo "SKIPPED: the npm registry cannot be reached, so @heroiclabs/nakama-js cannot be installed; the conformance test did not run"
    exit 77
  fi
  # Install scripts stay off: the client needs none, and nothing downloaded runs at install.
  if ! timeout 300 npm ci --ignore-scripts --no-audit --no-fund >npm.log 2>&1; then
    cat npm.log >&2
    echo "conformance: npm ci failed" >&2
    exit 1
  fi
fi

data=$(mktemp -d)
log="$work/server.log"
"$server" --data-dir "$data" --port 0 --threads 16 >"$log" 2>&1 &
pid=$!
port=""
for _ in $(seq 1 100); do
  port=$(sed -n 's/.*listening on 127\.0\.0\.1:\([0-9]*\);.*/\1/p' "$log")
  [ -n "$port" ] && break
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.05
done
if [ -z "$port" ]; then
  cat "$log" >&2
  echo "conformance: lashkar-server did not start" >&2
  kill "$pid" 2>/dev/null
  rm -rf "$data"
  exit 1
fi
LASHKAR_TEST_PORT=$port node --test --test-force-exit nakama_js.test.mjs
rc=$?
kill "$pid"
wait "$pid"
rm -rf "$data"
exit $rc
