#!/usr/bin/env bash
# Runs the client under Xvfb against the reference server, logs in with a
# demo account and saves pictures of the login dialog, the main window with
# its contacts and a hint popup.
#   scripts/screenshots.sh [build-dir] [out-dir] [account]
# The build dir must hold bin/lumora and bin/lumora-server (the server may
# also come from LUMORA_SERVER).
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build}"
out="${2:-$build/screenshots}"
account="${3:-customer01}"
server="${LUMORA_SERVER:-$build/bin/lumora-server}"
port="${LUMORA_SCREENSHOT_PORT:-18821}"
[ -x "$server" ] || server=build/bin/lumora-server

work="$(mktemp -d)"
trap 'kill ${srv:-} 2>/dev/null || true; rm -rf "$work"' EXIT
mkdir -p "$out"
# A private data folder: its own LMOption.ini pointing at this server.
mkdir -p "$work/data"
# LUMORA_GUIDE_SERVER: a web server holding lumora/guide.htm for the guide tab.
printf '[Server]\r\nHost=127.0.0.1\r\nPort=%s\r\n\r\n[Client]\r\nGuideServer=%s\r\n' \
  "$port" "${LUMORA_GUIDE_SERVER:-http://127.0.0.1:8822}" > "$work/data/LMOption.ini"

"$server" --host 127.0.0.1 --port "$port" > "$work/server.log" 2>&1 &
srv=$!
for _ in $(seq 1 50); do
  (exec 3<>/dev/tcp/127.0.0.1/"$port") 2>/dev/null && break
  sleep 0.1
done

export LUMORA_DATA_DIR="$work/data"
export LUMORA_SCREENSHOT_DIR="$out"
export LUMORA_PASSWORD="${LUMORA_PASSWORD:-demo123}"
export QTWEBENGINE_DISABLE_SANDBOX=1
xvfb-run -a -s "-screen 0 1280x800x24" \
  "$build/bin/lumora" --user "$account" --autologin --quit-after 8
ls -l "$out"
