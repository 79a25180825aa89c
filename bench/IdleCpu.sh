#!/usr/bin/env bash
# What the logged-in program costs while nothing arrives: the client signs
# in to a demo server under its own Xvfb and window manager, settles, and
# the CPU time of its process and its children (the web engine's) over the
# measured seconds is printed as a share of one core.
#   bench/IdleCpu.sh [build-dir] [seconds]
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build}"
seconds="${2:-60}"
work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

display=:$((90 + RANDOM % 100))
Xvfb "$display" -screen 0 1600x1000x24 -nolisten tcp >/dev/null 2>&1 &
pids+=("$!")
sleep 1
DISPLAY=$display openbox >/dev/null 2>&1 &
pids+=("$!")

port=$(/usr/bin/python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
"$build/bin/lumora-server" --init-demo "$work/demo.db" >/dev/null 2>&1
"$build/bin/lumora-server" --host 127.0.0.1 --port "$port" --db "$work/demo.db" 2>"$work/server.log" &
pids+=("$!")
mkdir -p "$work/client"
printf '[Server]\r\nHost=127.0.0.1\r\nPort=%s\r\n' "$port" >"$work/client/LMOption.ini"
DISPLAY=$display LUMORA_DATA_DIR="$work/client" LUMORA_PASSWORD=demo123 \
  "$build/bin/lumora" --user expert01 --autologin >/dev/null 2>&1 &
client=$!
pids+=("$client")
sleep 20
grep -q "expert01) logged in" "$work/server.log" || { echo "the client did not log in" >&2; exit 1; }

ticks() {
  local total=0 p
  for p in $client $(pgrep -P "$client" || true); do
    [ -r "/proc/$p/stat" ] && total=$((total + $(awk '{print $14 + $15}' "/proc/$p/stat")))
  done
  echo "$total"
}
hz=$(getconf CLK_TCK)
before=$(ticks)
sleep "$seconds"
after=$(ticks)
echo "idle client (with its web engine processes) over ${seconds} s: $(echo "scale=2; 100 * ($after - $before) / $hz / $seconds" | bc) % of one core"
