#!/usr/bin/env bash
# Figures of the server load benchmark: relay latency and server memory for
# 50, 100 and 200 clients, at one message a second and at the send pump's
# limit (one every 100 ms); then 100 clients while 30 connections try five
# wrong logins each; last, 200 clients over TLS beside 200 over plain TCP.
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
echo "== 100 clients, every 1000 ms, 30 connections trying wrong logins"
"$build/bin/server_load" --clients 100 --seconds "$seconds" --interval-ms 1000 --wrong-logins 30
for interval in 1000 100; do
  echo "== 200 clients over TLS, every $interval ms"
  "$build/bin/server_load" --clients 200 --seconds "$seconds" --interval-ms "$interval" --tls
done
