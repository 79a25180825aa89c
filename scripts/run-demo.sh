#!/usr/bin/env bash
# The demo: installs what is needed, builds, makes a fresh demo database,
# starts lumora-server, an FTP server and an HTTP server on loopback and runs
# the client with a demo account. Everything it started stops when the
# client exits; the script exits non-zero when the client fails.
#   scripts/run-demo.sh [account] [message]
# LUMORA_DEMO_SECONDS=n: log in by itself and quit after n seconds (CI).
# Ports: LUMORA_SERVER_PORT (8821, the client's default), LUMORA_FTP_PORT
# (2121), LUMORA_HTTP_PORT (8000), LUMORA_WEB_PORT (8822: the guide and the
# information pages), LUMORA_WEIBO_PORT (8823: the microblog test service).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh build -DLUMORA_BUILD_TESTS=OFF -DLUMORA_BUILD_BENCH=OFF

account="${1:-expert01}"
message="${2:-大家好，欢迎来到交易互动平台！}"
export LUMORA_PASSWORD="${LUMORA_PASSWORD:-demo123}"
server_port="${LUMORA_SERVER_PORT:-8821}"
ftp_port="${LUMORA_FTP_PORT:-2121}"
http_port="${LUMORA_HTTP_PORT:-8000}"
web_port="${LUMORA_WEB_PORT:-8822}"
weibo_port="${LUMORA_WEIBO_PORT:-8823}"
bin=build/bin
demo=build/demo

started=()
stop_all() {
  for pid in "${started[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${started[@]}"; do wait "$pid" 2>/dev/null || true; done
}
trap stop_all EXIT
trap 'exit 130' INT TERM

rm -rf "$demo"
mkdir -p "$demo"
"$bin/lumora-server" --init-demo "$demo/demo.db" --ftp-host 127.0.0.1 --ftp-port "$ftp_port" \
  --web-root "http://127.0.0.1:$http_port/"
# The CRM's goods table from the goods data the client's dictionary uses.
/usr/bin/python3 scripts/demo-goods.py "$demo/demo.db" data/goods/futures-goods.csv

# The demo's web applications (guide and information pages) answer on
# web_port; the service addresses in the database lead there too.
/usr/bin/python3 scripts/demo-web-server.py point "$demo/demo.db" "$web_port"

# The client's own folder for the demo: its option file points at the demo
# servers and web pages (the news, the experts' profile pages and the
# service pages that microblog posts and the CRM's link pages lead to), at a
# stand-in for the teaching plug-in and at the demo database as the CRM's
# (SQLite: no password), and the user folders stay inside the demo.
client="$demo/client"
mkdir -p "$client"
# Background music for the experts' rooms (our own synthesised pieces).
/usr/bin/python3 scripts/make-demo-music.py "$client/Musics"
# The link to the demo server is encrypted: a certificate made for this run,
# pinned in the client's settings (nothing else is accepted).
openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes \
  -keyout "$demo/server.key" -out "$demo/server.pem" -days 30 -subj /CN=lumora-demo \
  -addext subjectAltName=IP:127.0.0.1 2>/dev/null
printf '[Server]\r\nHost=127.0.0.1\r\nPort=%s\r\nTls=1\r\nTlsPinnedCertificate=%s\r\n\r\n[Client]\r\nGuideServer=http://127.0.0.1:%s\r\nExpertWebPort=%s\r\nInfoWebPort=%s\r\nExpertPageServer=http://127.0.0.1:%s\r\nTeachPluginProgram=%s\r\n\r\n[CRM]\r\nDriver=QSQLITE\r\nDatabase=%s\r\nExpertPageHost=127.0.0.1:%s\r\n' \
  "$server_port" "$PWD/$demo/server.pem" "$web_port" "$web_port" "$web_port" "$web_port" "$PWD/scripts/demo-teach-plugin.sh" "$PWD/$demo/demo.db" "$web_port" >"$client/LMOption.ini"
# The microblog: the demo's own OAuth 1.0a service on loopback.
weibo="http://127.0.0.1:$weibo_port"
printf '\r\n[Weibo]\r\nRequestTokenUrl=%s/request_token\r\nAuthorizeUrl=%s/authorize\r\nAccessTokenUrl=%s/access_token\r\nPostUrl=%s/post\r\nPostWithPictureUrl=%s/post_picture\r\nWebSiteRoot=http://127.0.0.1:%s\r\n' \
  "$weibo" "$weibo" "$weibo" "$weibo" "$weibo" "$web_port" >>"$client/LMOption.ini"
export LUMORA_DATA_DIR="$PWD/$client"

/usr/bin/python3 scripts/demo-web-server.py serve data/demo "$web_port" 2>"$demo/web-server.log" &
started+=("$!")

# The microblog test service knows the demo data's application and official
# account from the start, approves every authorisation at once (the browser's
# redirect reaches the client's loopback callback) and records each accepted
# post in weibo-posts.jsonl.
mapfile -t weibo_app < <(/usr/bin/python3 -c '
import json, sys
s = json.load(open(sys.argv[1], encoding="utf-8"))["service"]
for key in ("systemappkey", "systemappsecret", "systemoauth_token", "systemoauth_token_secret"):
    print(s[key])' server/demo-users.json)
if [ "${#weibo_app[@]}" != 4 ]; then
  echo "run-demo: no microblog settings in server/demo-users.json" >&2
  exit 1
fi
/usr/bin/python3 tests/weibo/oauth_service.py --key "${weibo_app[0]}" --secret "${weibo_app[1]}" \
  --access-token "${weibo_app[2]}:${weibo_app[3]}" --port "$weibo_port" \
  --record "$demo/weibo-posts.jsonl" >"$demo/weibo-service.log" 2>&1 &
started+=("$!")

pids=$(scripts/start-test-servers.sh "$demo/files" "$ftp_port" "$http_port" | tail -1)
/usr/bin/python3 scripts/demo-shared-files.py "$demo/demo.db" "$demo/files"
started+=("$(echo "$pids" | sed -n 's/.*ftp_pid=\([0-9]*\).*/\1/p')")
started+=("$(echo "$pids" | sed -n 's/.*http_pid=\([0-9]*\).*/\1/p')")

"$bin/lumora-server" --host 127.0.0.1 --port "$server_port" --db "$demo/demo.db" \
  --sms-log "$demo/sms.log" --sms-inbox "$demo/sms-inbox.txt" --share-dir "$demo/files" \
  --tls-cert "$demo/server.pem" --tls-key "$demo/server.key" \
  2>"$demo/server.log" &
started+=("$!")
up=0
for _ in $(seq 1 100); do
  if (exec 3<>"/dev/tcp/127.0.0.1/$server_port") 2>/dev/null; then up=1; break; fi
  sleep 0.1
done
if [ "$up" != 1 ]; then
  echo "run-demo: lumora-server did not start:" >&2
  cat "$demo/server.log" >&2
  exit 1
fi
up=0
for _ in $(seq 1 50); do
  if grep -q '^PORT ' "$demo/weibo-service.log" 2>/dev/null; then up=1; break; fi
  sleep 0.1
done
if [ "$up" != 1 ]; then
  echo "run-demo: the microblog test service did not start:" >&2
  cat "$demo/weibo-service.log" >&2
  exit 1
fi

cat <<TEXT
== LumoraTrade demo
Server 127.0.0.1:$server_port over TLS (certificate $demo/server.pem, pinned in the
demo client's settings; log $demo/server.log), FTP ftp://127.0.0.1:$ftp_port,
HTTP http://127.0.0.1:$http_port/ (both serve $demo/files), SMS log $demo/sms.log
(append "phone<TAB>text" to $demo/sms-inbox.txt for a reply from that phone),
web pages (guide, information pages, experts' profiles) http://127.0.0.1:$web_port/,
microblog test service $weibo/ (approves every authorisation; accepted posts
in $demo/weibo-posts.jsonl).
Demo accounts, all with the password demo123:
  admin       super administrator       manager01   department administrator
  expert01    expert (room 1, course)   expert02    expert (room 2, password vip888)
  expert03    expert (Beijing)          ib01        CTA-IB agent
  customer01  customer02  customer03    customers
  customer05  barred from logging in
Logging in as $account.
TEXT

if "$bin/lumora" --help 2>/dev/null | grep -q -- --autologin; then
  # The window client.
  if [ -n "${LUMORA_DEMO_SECONDS:-}" ]; then
    if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
      export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"
    fi
    "$bin/lumora" --user "$account" --autologin --quit-after "$LUMORA_DEMO_SECONDS"
  else
    "$bin/lumora" --user "$account"
  fi
else
  # The console client until the window client is built.
  console="$bin/lumora"
  [ -x "$bin/lumora-monitor" ] && console="$bin/lumora-monitor"
  "$console" --user "$account" --say "$message" --seconds "${LUMORA_DEMO_SECONDS:-0}"
fi
