"""HTTP server for the download tests, with the odd answers a real server
gives: a body with its length, a chunked body without one, 404, 500, a
redirect, a body cut short, an empty body.

    /usr/bin/python3 http_server.py [folder [--rate=<bytes per second>]]
With a folder it serves that folder's files and nothing else, with --rate that
slowly. Prints "PORT <n>" once it listens. Paths:
    /len/<n>       n bytes (byte i = i % 251) with Content-Length
    /chunked/<n>   the same bytes chunked, no length
    /status/<code> an error page with that status
    /redirect      302 to /len/10
    /cut/<n>       announces n bytes, sends n/2, closes
    /slow/<n>      announces n bytes, sends 1 KiB, then waits 30 s
"""
import functools
import http.server
import socketserver
import sys
import time


def body(n):
    return bytes(i % 251 for i in range(n))


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def do_GET(self):
        parts = self.path.strip("/").split("/")
        kind, arg = parts[0], (parts[1] if len(parts) > 1 else "0")
        if kind == "len":
            data = body(int(arg))
            self.send_response(200)
            self.send_header("Content-Length", str(len(data)))
            self.end_headers()
            self.wfile.write(data)
        elif kind == "chunked":
            data = body(int(arg))
            self.send_response(200)
            self.send_header("Transfer-Encoding", "chunked")
            self.end_headers()
            for i in range(0, len(data), 4096):
                piece = data[i:i + 4096]
                self.wfile.write(b"%x\r\n%s\r\n" % (len(piece), piece))
            self.wfile.write(b"0\r\n\r\n")
        elif kind == "status":
            page = b"<html>error page</html>"
            self.send_response(int(arg))
            self.send_header("Content-Length", str(len(page)))
            self.end_headers()
            self.wfile.write(page)
        elif kind == "redirect":
            page = b"moved"
            self.send_response(302)
            self.send_header("Location", "/len/10")
            self.send_header("Content-Length", str(len(page)))
            self.end_headers()
            self.wfile.write(page)
        elif kind == "cut":
            n = int(arg)
            self.send_response(200)
            self.send_header("Content-Length", str(n))
            self.end_headers()
            self.wfile.write(body(n)[: n // 2])
            self.wfile.flush()
            self.close_connection = True
        elif kind == "slow":
            n = int(arg)
            self.send_response(200)
            self.send_header("Content-Length", str(n))
            self.end_headers()
            self.wfile.write(body(1024))
            self.wfile.flush()
            time.sleep(30)
            self.close_connection = True
        else:
            self.send_error(404)


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True


class QuietFiles(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass


class SlowFiles(QuietFiles):
    rate = 0

    def copyfile(self, source, outputfile):
        piece = max(1, self.rate // 10)
        while True:
            data = source.read(piece)
            if not data:
                return
            outputfile.write(data)
            outputfile.flush()
            time.sleep(0.1)


options = dict(a[2:].split("=", 1) for a in sys.argv[2:] if "=" in a)
if len(sys.argv) > 1 and "rate" in options:
    SlowFiles.rate = int(options["rate"])
    handler = functools.partial(SlowFiles, directory=sys.argv[1])
elif len(sys.argv) > 1:
    handler = functools.partial(QuietFiles, directory=sys.argv[1])
else:
    handler = Handler
server = Server(("127.0.0.1", 0), handler)
print("PORT", server.server_address[1], flush=True)
server.serve_forever()
