#!/usr/bin/env python3
"""The demo's web applications: the guide page and the information pages
(quotations, research, knowledge, activities, expert list, navigation) that
the client opens as tabs, served on loopback from data/demo.

    demo-web-server.py serve <pages-folder> <port>
    demo-web-server.py point <demo-database> <port>

"serve" answers on 127.0.0.1:<port>; only the fixed paths below and the
experts' profile pages, everything else is 404. The client reaches the pages
through its settings GuideServer, ExpertWebPort, InfoWebPort and
ExpertPageServer. "point" makes the service addresses of a demo
database made by lumora-server --init-demo (quotation, research, knowledge,
activities) lead to this server.
"""
import http.server
import os
import sqlite3
import sys
import urllib.parse

# path (lower case) -> page file; Default.aspx picks by its typeId.
ROUTES = {
    "/lumora/guide.htm": "guide.htm",
    "/explist.aspx": "pages/experts.htm",
    "/signin.aspx": "pages/navi.htm",
    "/quotation.aspx": "pages/quotation.htm",
    "/research.aspx": "pages/research.htm",
    "/knowledge.aspx": "pages/knowledge.htm",
    "/activities.aspx": "pages/activities.htm",
    "/demo.css": "pages/demo.css",
    "/toolcase_futures/index.html": "pages/calculator.htm",
}
DEFAULT_BY_TYPE = {"1": "pages/quotation.htm", "2": "pages/research.htm"}

# The experts' profile pages ("专家资料" in a room), "/expert/<ID>.html", as
# the CRM writes them: the photo and its link inside head, the photo named
# relative to the page, in the service's code page. ID -> photo (expert/ in
# the pages folder, named by the expert's number as the CRM names it).
EXPERT_PHOTOS = {"expert01": "1.png", "expert02": "2.png", "expert03": "3.png"}
EXPERT_PAGE = ("<html><head><a target=_blank href=http://127.0.0.1:%d/hudong.asp?pid=%s>"
               "<img alt=点击访问专家服务专区 border=0 src=%s width=128 height=128/></a>"
               "</head></html>")


class Handler(http.server.BaseHTTPRequestHandler):
    root = "."

    def page_for(self):
        url = urllib.parse.urlsplit(self.path)
        path = url.path.lower()
        if path == "/default.aspx":
            query = {k.lower(): v for k, v in urllib.parse.parse_qsl(url.query)}
            return DEFAULT_BY_TYPE.get(query.get("typeid", ""))
        return ROUTES.get(path)

    def expert_page(self):
        """(type, body) of an expert's page or photo, or None."""
        path = urllib.parse.urlsplit(self.path).path.lower()
        if not path.startswith("/expert/"):
            return None
        name = path[len("/expert/"):]
        if name.endswith(".html") and name[:-5] in EXPERT_PHOTOS:
            page = EXPERT_PAGE % (self.server.server_address[1], name[:-5],
                                  EXPERT_PHOTOS[name[:-5]])
            return "text/html; charset=gbk", page.encode("gbk")
        if name in EXPERT_PHOTOS.values():
            with open(os.path.join(self.root, "expert", name), "rb") as f:
                return "image/png", f.read()
        return None

    def answer(self, with_body):
        expert = self.expert_page()
        if expert:
            self.send_response(200)
            self.send_header("Content-Type", expert[0])
            self.send_header("Content-Length", str(len(expert[1])))
            self.send_header("Cache-Control", "no-store")
            self.end_headers()
            if with_body:
                self.wfile.write(expert[1])
            return
        name = self.page_for()
        body = b""
        if name:
            try:
                with open(os.path.join(self.root, name), "rb") as f:
                    body = f.read()
            except OSError:
                name = None
        if not name:
            body = "<!DOCTYPE html><meta charset=utf-8><title>404</title>没有这个页面。".encode()
        self.send_response(200 if name else 404)
        kind = "text/css" if name and name.endswith(".css") else "text/html"
        self.send_header("Content-Type", kind + "; charset=utf-8")
        self.send_header("Content-Length", str(len(body)))
        self.send_header("Cache-Control", "no-store")
        self.end_headers()
        if with_body:
            self.wfile.write(body)

    def do_GET(self):
        self.answer(True)

    def do_HEAD(self):
        self.answer(False)

    def log_message(self, fmt, *args):
        sys.stderr.write("demo-web %s\n" % (fmt % args))


SERVICE_PAGES = {
    "Quotation": "/Quotation.aspx",
    "Research": "/Research.aspx",
    "Knowledge": "/Knowledge.aspx",
    "Activities": "/Activities.aspx",
}


def point(database, port):
    with sqlite3.connect(database) as db:
        for name, path in SERVICE_PAGES.items():
            db.execute("UPDATE srv_setting SET Value = ? WHERE Name = ?",
                       ("http://127.0.0.1:%d%s" % (port, path), name))


def main():
    if len(sys.argv) != 4 or sys.argv[1] not in ("serve", "point"):
        sys.exit(__doc__)
    port = int(sys.argv[3])
    if sys.argv[1] == "point":
        point(sys.argv[2], port)
        return
    Handler.root = os.path.abspath(sys.argv[2])
    server = http.server.ThreadingHTTPServer(("127.0.0.1", port), Handler)
    server.serve_forever()


if __name__ == "__main__":
    main()
