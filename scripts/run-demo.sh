#!/usr/bin/env bash
# Installs what is needed, builds, starts the demo server on 127.0.0.1:8821
# and runs the client against it with a demo account.
#   scripts/run-demo.sh [account] [message]
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh build -DLUMORA_BUILD_TESTS=OFF -DLUMORA_BUILD_BENCH=OFF

account="${1:-expert01}"
message="${2:-大家好，欢迎来到交易互动平台！}"
export LUMORA_PASSWORD="${LUMORA_PASSWORD:-demo123}"

build/bin/lumora-server --host 127.0.0.1 --port 8821 &
server=$!
trap 'kill $server 2>/dev/null || true' EXIT
# Wait until the server listens.
for _ in $(seq 1 50); do
  (exec 3<>/dev/tcp/127.0.0.1/8821) 2>/dev/null && break
  sleep 0.1
done
build/bin/lumora --user "$account" --say "$message" --seconds "${LUMORA_DEMO_SECONDS:-0}"
