"""FTP server for the transfer tests: pyftpdlib on a port the system picks.

    /usr/bin/python3 ftp_server.py <root> [--no-passive] [--no-active] [--allow-delete]
                                   [--read-limit=<bytes per second>] [--home=<folder>]

--read-limit takes uploads in slowly; --home starts each login in that folder
under the root (made if missing), as an account that is not locked into its
home folder does, so "/" is not where a login begins.

The account comes from LUMORA_TEST_FTP_USER / LUMORA_TEST_FTP_PASSWORD (never
a command line). Prints "PORT <n>" once it listens.
"""
import os
import socket
import sys

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler, PassiveDTP, ThrottledDTPHandler
from pyftpdlib.servers import FTPServer

root = sys.argv[1]
flags = set(a for a in sys.argv[2:] if "=" not in a)
options = dict(a[2:].split("=", 1) for a in sys.argv[2:] if "=" in a)

auth = DummyAuthorizer()
# The rights an upload needs: list, change folder, store, make folders;
# deleting only where a test asks for it.
perm = "elwmd" if "--allow-delete" in flags else "elwm"
auth.add_user(os.environ["LUMORA_TEST_FTP_USER"], os.environ["LUMORA_TEST_FTP_PASSWORD"], root, perm=perm)


class Handler(FTPHandler):
    def refuse(self, line):
        self.respond("502 Command not implemented here.")

    if "--no-passive" in flags:
        ftp_PASV = refuse
        ftp_EPSV = refuse
    if "--no-active" in flags:
        ftp_PORT = refuse
        ftp_EPRT = refuse


if "read-limit" in options:
    class SlowDTP(ThrottledDTPHandler):
        """Reads small pieces at an even pace (the library's own throttle
        reads a second's worth at once and then sleeps up to two)."""
        read_limit = int(options["read-limit"])

        def __init__(self, sock, cmd_channel):
            super().__init__(sock, cmd_channel)
            self.ac_in_buffer_size = max(1, self.read_limit // 20)

        def _throttle_bandwidth(self, len_chunk, max_speed):
            def unsleep():
                self.add_channel(events=self.ioloop.READ)

            self.del_channel()
            self._cancel_throttler()
            self._throttler = self.ioloop.call_later(
                len_chunk / max_speed, unsleep, _errback=self.handle_error)

    class SmallSegments(PassiveDTP):
        """Segments of an Ethernet link, not of the loopback (64 KiB): the
        uploader then sees its bytes leave at the pace they are read."""

        def listen(self, num):
            self.socket.setsockopt(socket.IPPROTO_TCP, socket.TCP_MAXSEG, 1460)
            super().listen(num)

    Handler.dtp_handler = SlowDTP
    Handler.passive_dtp = SmallSegments

if "home" in options:
    home = options["home"].strip("/")
    os.makedirs(os.path.join(root, home), exist_ok=True)

    def start_at_home(self, username):
        self.fs.cwd = "/" + home

    Handler.on_login = start_at_home

Handler.authorizer = auth
server = FTPServer(("127.0.0.1", 0), Handler)
print("PORT", server.socket.getsockname()[1], flush=True)
server.serve_forever()
