#!/usr/bin/env bash
# Runs the reference central server in the foreground with a fresh demo
# database, the FTP server and the HTTP server (all on loopback). Stops the
# FTP and HTTP servers when the central server ends (Ctrl+C).
#   scripts/run-demo-server.sh [build-dir] [extra lumora-server options]
# Ports: LUMORA_SERVER_PORT (8821), LUMORA_FTP_PORT (2121), LUMORA_HTTP_PORT (8000),
# LUMORA_WEB_PORT (8822, the client's default guide server: the guide and the
# information pages).
# Work folder: LUMORA_DEMO_DIR (default <build-dir>/demo), made anew each run.
set -euo pipefail
cd "$(dirname "$0")/.."

BUILD_DIR="${1:-./build}"
if [ $# -gt 0 ]; then shift; fi
SERVER="$BUILD_DIR/bin/lumora-server"
if [ ! -x "$SERVER" ]; then
  echo "run-demo-server: $SERVER not found; build it first:" >&2
  echo "  cmake -S . -B $BUILD_DIR -G Ninja && cmake --build $BUILD_DIR --target lumora-server" >&2
  exit 1
fi

server_port="${LUMORA_SERVER_PORT:-8821}"
ftp_port="${LUMORA_FTP_PORT:-2121}"
http_port="${LUMORA_HTTP_PORT:-8000}"
web_port="${LUMORA_WEB_PORT:-8822}"
demo="${LUMORA_DEMO_DIR:-$BUILD_DIR/demo}"
rm -rf "$demo"
mkdir -p "$demo"

"$SERVER" --init-demo "$demo/demo.db" --ftp-host 127.0.0.1 --ftp-port "$ftp_port" \
  --web-root "http://127.0.0.1:$http_port/"
# The service addresses lead to the demo's own web pages.
/usr/bin/python3 scripts/demo-web-server.py point "$demo/demo.db" "$web_port"
pids=$(scripts/start-test-servers.sh "$demo/files" "$ftp_port" "$http_port" | tail -1)
/usr/bin/python3 scripts/demo-shared-files.py "$demo/demo.db" "$demo/files"
ftp_pid=$(echo "$pids" | sed -n 's/.*ftp_pid=\([0-9]*\).*/\1/p')
http_pid=$(echo "$pids" | sed -n 's/.*http_pid=\([0-9]*\).*/\1/p')
/usr/bin/python3 scripts/demo-web-server.py serve data/demo "$web_port" 2>"$demo/web-server.log" &
web_pid=$!
server_pid=
stop_all() { kill $server_pid "$ftp_pid" "$http_pid" "$web_pid" 2>/dev/null || true; }
trap stop_all EXIT
trap 'exit 130' INT TERM

echo "Demo accounts (password demo123): admin expert01 expert02 expert03 manager01 ib01"
echo "  customer01 customer02 customer03; customer05 is barred; room 2's password is vip888."
echo "FTP ftp://127.0.0.1:$ftp_port (user lumora), HTTP http://127.0.0.1:$http_port/, SMS log $demo/sms.log"
echo "Web pages http://127.0.0.1:$web_port/; for the information pages and the news the client's"
echo "  LMOption.ini needs [Client] ExpertWebPort=$web_port and InfoWebPort=$web_port (GuideServer"
echo "  defaults to :8822),"
echo "  for the experts' profiles ExpertPageServer=http://127.0.0.1:$web_port, and for the links"
echo "  of microblog posts [Weibo] WebSiteRoot=http://127.0.0.1:$web_port."
"$SERVER" --host 127.0.0.1 --port "$server_port" --db "$demo/demo.db" --sms-log "$demo/sms.log" \
  --sms-inbox "$demo/sms-inbox.txt" \
  --share-dir "$demo/files" "$@" &
server_pid=$!
wait "$server_pid"
