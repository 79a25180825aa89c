"""FTP server for the transfer tests: pyftpdlib on a port the system picks.

    /usr/bin/python3 ftp_server.py <root> [--no-passive] [--no-active] [--allow-delete]

The account comes from LUMORA_TEST_FTP_USER / LUMORA_TEST_FTP_PASSWORD (never
a command line). Prints "PORT <n>" once it listens.
"""
import os
import sys

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer

root = sys.argv[1]
flags = set(sys.argv[2:])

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


Handler.authorizer = auth
server = FTPServer(("127.0.0.1", 0), Handler)
print("PORT", server.socket.getsockname()[1], flush=True)
server.serve_forever()
