#!/usr/bin/env bash
# Runs the reference central server in the foreground on 127.0.0.1:8821 with
# the demo accounts. Usage: scripts/run-demo-server.sh [build-dir] [extra options]
# (default build dir: ./build). Stop it with Ctrl+C.
set -euo pipefail

BUILD_DIR="${1:-./build}"
if [ $# -gt 0 ]; then shift; fi

SERVER="$BUILD_DIR/bin/lumora-server"
if [ ! -x "$SERVER" ]; then
  echo "run-demo-server: $SERVER not found; build it first:" >&2
  echo "  cmake -S . -B $BUILD_DIR -G Ninja && cmake --build $BUILD_DIR --target lumora-server" >&2
  exit 1
fi

exec "$SERVER" --host 127.0.0.1 --port 8821 "$@"
