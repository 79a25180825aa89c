#!/usr/bin/env bash
# Figures of the server load benchmark: relay latency and server memory for
# 50, 100 and 200 clients, at one message a second and at the send pump's
# limit (one every 100 ms).
#   bench/ServerLoad.sh [build-dir] [seconds]
set -euo pipefail
build="${1:-build}"
seconds="${2:-10}"
for interval in 1000 100; do
  for n in 50 100 200; do
    echo "== $n clients, every $interval ms"
    "$build/bin/server_load" --clients "$n" --seconds "$seconds" --interval-ms "$interval"
  done
done
