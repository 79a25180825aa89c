#!/usr/bin/env bash
# What the logged-in program costs while nothing arrives: the client signs
# in to a demo server under its own Xvfb and window manager with the guide
# page loaded from the demo's web server, settles, and the CPU time of its
# whole process tree (the web engine's zygote and renderers are
# grandchildren) over the measured seconds is printed as a share of one
# core. Then the same for the anchors (build/bin/idle_web_anchor, when it is
# built): a bare Qt web view with the same page, and the same with a status
# bar clock that shows seconds (what any program showing seconds pays).
#   bench/IdleCpu.sh [build-dir] [seconds]
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build}"
seconds="${2:-60}"
settle=20
work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

free_port() {
  /usr/bin/python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'
}

display=:$((90 + RANDOM % 100))
Xvfb "$display" -screen 0 1600x1000x24 -nolisten tcp >/dev/null 2>&1 &
pids+=("$!")
sleep 1
DISPLAY=$display openbox >/dev/null 2>&1 &
pids+=("$!")

port=$(free_port)
web_port=$(free_port)
"$build/bin/lumora-server" --init-demo "$work/demo.db" >/dev/null 2>&1
"$build/bin/lumora-server" --host 127.0.0.1 --port "$port" --db "$work/demo.db" 2>"$work/server.log" &
pids+=("$!")
/usr/bin/python3 scripts/demo-web-server.py serve data/demo "$web_port" 2>"$work/web.log" &
pids+=("$!")
guide="http://127.0.0.1:$web_port/lumora/guide.htm"
mkdir -p "$work/client"
printf '[Server]\r\nHost=127.0.0.1\r\nPort=%s\r\n\r\n[Client]\r\nGuideServer=http://127.0.0.1:%s\r\n' \
  "$port" "$web_port" >"$work/client/LMOption.ini"
export QTWEBENGINE_DISABLE_SANDBOX=1

# The process and all its descendants.
tree() {
  local p
  for p in "$@"; do
    echo "$p"
    tree $(pgrep -P "$p" || true)
  done
}
ticks() {
  local total=0 p
  for p in $(tree "$1"); do
    [ -r "/proc/$p/stat" ] && total=$((total + $(awk '{print $14 + $15}' "/proc/$p/stat" 2>/dev/null || echo 0)))
  done
  echo "$total"
}
hz=$(getconf CLK_TCK)
measure() { # pid label
  local before after
  before=$(ticks "$1")
  sleep "$seconds"
  after=$(ticks "$1")
  echo "$2 over ${seconds} s ($(tree "$1" | wc -l) processes): $(echo "scale=3; 100 * ($after - $before) / $hz / $seconds" | bc) % of one core"
}

DISPLAY=$display LUMORA_DATA_DIR="$work/client" LUMORA_PASSWORD=demo123 \
  "$build/bin/lumora" --user expert01 --autologin >/dev/null 2>&1 &
client=$!
pids+=("$client")
sleep "$settle"
grep -q "expert01) logged in" "$work/server.log" || { echo "the client did not log in" >&2; exit 1; }
grep -q "GET /lumora/guide.htm" "$work/web.log" || { echo "the client did not load the guide page" >&2; exit 1; }
measure "$client" "idle client with the guide page"
kill "$client"
wait "$client" 2>/dev/null || true

if [ -x "$build/bin/idle_web_anchor" ]; then
  for clock in "" --clock; do
    DISPLAY=$display "$build/bin/idle_web_anchor" "$guide" $clock >/dev/null 2>&1 &
    anchor=$!
    pids+=("$anchor")
    sleep "$settle"
    measure "$anchor" "anchor: a bare Qt web view with the same page${clock:+ and a seconds clock}"
    kill "$anchor"
    wait "$anchor" 2>/dev/null || true
  done
fi
