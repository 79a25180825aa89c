#!/usr/bin/env bash
# Starts the FTP server (pyftpdlib) and the HTTP server (http.server) that
# the demo and the transfer tests use, both on loopback and both serving the
# same folder, so a file uploaded by FTP can be fetched over HTTP.
#
#   scripts/start-test-servers.sh <root-folder> [ftp-port] [http-port]
#
# Prints "ftp_pid=<pid> http_pid=<pid>" on its last line and writes the same
# to <root-folder>/../test-servers.pids; stop them with
#   kill $ftp_pid $http_pid
# FTP account: user LUMORA_FTP_USER (default lumora), password
# LUMORA_FTP_PASSWORD (default demo-ftp, the demo data's setting); it is
# passed through the environment, never on a command line.
# Debian's python3-pyftpdlib is seen by /usr/bin/python3 only.
set -euo pipefail

root="${1:?usage: start-test-servers.sh <root-folder> [ftp-port] [http-port]}"
ftp_port="${2:-2121}"
http_port="${3:-8000}"
py=/usr/bin/python3

# Pictures go into lower-case images/, which uploads never create.
mkdir -p "$root/images" "$root/ShareFiles" "$root/Heads"
root="$(cd "$root" && pwd)"

LUMORA_FTP_USER="${LUMORA_FTP_USER:-lumora}" \
LUMORA_FTP_PASSWORD="${LUMORA_FTP_PASSWORD:-demo-ftp}" \
"$py" - "$root" "$ftp_port" >"$root/../ftp-server.log" 2>&1 <<'PY' &
import os, sys
from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer
root, port = sys.argv[1], int(sys.argv[2])
auth = DummyAuthorizer()
# Only what uploads need: change folder, list, store, make folders. Reading
# goes through the HTTP server; nobody deletes or renames by FTP.
auth.add_user(os.environ["LUMORA_FTP_USER"], os.environ["LUMORA_FTP_PASSWORD"], root, perm="elwm")
handler = FTPHandler
handler.authorizer = auth
handler.passive_ports = range(60000, 60200)
FTPServer(("127.0.0.1", port), handler).serve_forever()
PY
ftp_pid=$!

"$py" -m http.server "$http_port" --bind 127.0.0.1 --directory "$root" \
  >"$root/../http-server.log" 2>&1 &
http_pid=$!

# Wait until both listen (at most 30 s: python starts slowly on a busy machine).
listening() { (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }
for _ in $(seq 1 300); do
  if listening "$ftp_port" && listening "$http_port"; then
    echo "ftp_pid=$ftp_pid http_pid=$http_pid" | tee "$root/../test-servers.pids"
    exit 0
  fi
  if ! kill -0 "$ftp_pid" 2>/dev/null || ! kill -0 "$http_pid" 2>/dev/null; then break; fi
  sleep 0.1
done
echo "start-test-servers: FTP or HTTP server did not start (see $root/../ftp-server.log, http-server.log)" >&2
kill "$ftp_pid" "$http_pid" 2>/dev/null || true
exit 1
