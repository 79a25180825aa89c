#!/usr/bin/env bash
# Runs the client under Xvfb with a window manager (openbox, when installed)
# against the reference server and the demo's web pages, logs in with a demo
# account and saves pictures of the login dialog, the main window with its
# contacts, a hint popup and the "我的资讯" page.
#   scripts/screenshots.sh [build-dir] [out-dir] [account]
# The build dir must hold bin/lumora and bin/lumora-server (the server may
# also come from LUMORA_SERVER). LUMORA_SCREENSHOT_SIZE sets the screen
# (default 1600x1000; 1024x768 shows the small-screen layout).
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build}"
out="${2:-$build/screenshots}"
account="${3:-customer01}"
server="${LUMORA_SERVER:-$build/bin/lumora-server}"
port="${LUMORA_SCREENSHOT_PORT:-18821}"
web_port="${LUMORA_SCREENSHOT_WEB_PORT:-18822}"
size="${LUMORA_SCREENSHOT_SIZE:-1600x1000}"
[ -x "$server" ] || server=build/bin/lumora-server

work="$(mktemp -d)"
trap 'kill ${srv:-} ${web:-} 2>/dev/null || true; rm -rf "$work"' EXIT
mkdir -p "$out"
# A fresh demo database whose service addresses lead to the demo's pages.
"$server" --init-demo "$work/demo.db" >/dev/null 2>&1
/usr/bin/python3 scripts/demo-web-server.py point "$work/demo.db" "$web_port"
# A private data folder: its own LMOption.ini pointing at this server and
# the demo's web pages.
mkdir -p "$work/data"
printf '[Server]\r\nHost=127.0.0.1\r\nPort=%s\r\n\r\n[Client]\r\nGuideServer=http://127.0.0.1:%s\r\nExpertWebPort=%s\r\nInfoWebPort=%s\r\nExpertPageServer=http://127.0.0.1:%s\r\n\r\n[Weibo]\r\nWebSiteRoot=http://127.0.0.1:%s\r\n' \
  "$port" "$web_port" "$web_port" "$web_port" "$web_port" "$web_port" > "$work/data/LMOption.ini"

"$server" --host 127.0.0.1 --port "$port" --db "$work/demo.db" > "$work/server.log" 2>&1 &
srv=$!
/usr/bin/python3 scripts/demo-web-server.py serve data/demo "$web_port" 2>"$work/web.log" &
web=$!
for _ in $(seq 1 50); do
  (exec 3<>/dev/tcp/127.0.0.1/"$port") 2>/dev/null && (exec 3<>/dev/tcp/127.0.0.1/"$web_port") 2>/dev/null && break
  sleep 0.1
done
# Another program on one of the ports would be pictured instead.
if ! kill -0 "$srv" 2>/dev/null || ! kill -0 "$web" 2>/dev/null; then
  echo "screenshots: port $port or $web_port is taken (LUMORA_SCREENSHOT_PORT, LUMORA_SCREENSHOT_WEB_PORT)" >&2
  exit 1
fi

export LUMORA_DATA_DIR="$work/data"
export LUMORA_SCREENSHOT_DIR="$out"
export LUMORA_PASSWORD="${LUMORA_PASSWORD:-demo123}"
export QTWEBENGINE_DISABLE_SANDBOX=1
wm=""
command -v openbox >/dev/null && wm="openbox"
xvfb-run -a -s "-screen 0 ${size}x24" sh -c '
  if [ -n "$1" ]; then "$1" >/dev/null 2>&1 & sleep 1; fi
  exec "$2" --user "$3" --autologin --quit-after 13' sh "$wm" "$build/bin/lumora" "$account"
ls -l "$out"
