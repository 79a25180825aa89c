#!/usr/bin/env python3
"""The demo's web applications: the guide page and the information pages
(quotations, research, knowledge, activities, expert list, navigation) that
the client opens as tabs, the news ("交易快讯") of each department, and the
experts' and agents' service pages that microblog posts link to, served on
loopback from data/demo.

    demo-web-server.py serve <pages-folder> <port>
    demo-web-server.py point <demo-database> <port>

"serve" answers on 127.0.0.1:<port> (port 0: a free one, printed as
"PORT <n>" on the standard output); only the fixed paths below, the news,
the service pages and the experts' profile pages, everything else is 404.
The client reaches the pages through its settings GuideServer,
ExpertWebPort, InfoWebPort, ExpertPageServer and [Weibo] WebSiteRoot.
"point" makes the service addresses of a demo database made by
lumora-server --init-demo (quotation, research, knowledge, activities) lead
to this server.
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

# The news: "/Default.aspx?deptId='<department>'" (the department between
# single quotes); no or an unknown department reads the head office's.
DEPARTMENTS = {"0000": "总部", "0001": "上海营业部", "0002": "北京营业部"}

# The service pages a microblog post links to: "/hudong.asp?pid=<expert>"
# and "/hudong.asp?id=<CTA-IB agent>", as the demo data knows them.
SERVICE_PEOPLE = {
    "pid": {
        "expert01": ("王老师", "0001", "1.png", "十二年股指与贵金属交易经验，擅长趋势跟踪与仓位管理。",
                     "股指期货、贵金属", "股指：3600 上方偏多，跌破 3550 离场。",
                     "沪金：550 附近分批布局，不追涨。"),
        "expert02": ("李老师", "0001", "2.png", "专注黑色系与有色金属，注重产业链数据。",
                     "螺纹钢、铁矿石、沪铜", "螺纹：3650 压力明显，反弹做空为主。",
                     "沪铜：库存回升，短线观望。"),
        "expert03": ("陈老师", "0002", "3.png", "农产品研究十年，熟悉南美与北美种植季节。",
                     "豆粕、玉米、白糖", "豆粕：天气炒作降温，高位减仓。",
                     "玉米：区间操作，3 月合约 2400–2500。"),
    },
    "id": {
        "ib01": ("钱顾问", "0001", "", "CTA-IB 客户顾问，负责上海营业部的客户服务与开户指导。",
                 "股指期货、国债期货", "开户与适当性评估请提前预约。",
                 "本周五晚举办行情展望会，欢迎参加。"),
        "ib02": ("孙顾问", "0001", "", "CTA-IB 客户顾问，协助客户制定交易计划。",
                 "商品期货", "新客户请先阅读风险揭示书。",
                 "交易计划模板可在“我的百科”下载。"),
    },
}

# The experts' profile pages ("专家资料" in a room), "/expert/<ID>.html", as
# the CRM writes them: the photo and its link inside head, the photo named
# relative to the page, in the service's code page. ID -> photo (expert/ in
# the pages folder, named by the expert's number as the CRM names it).
EXPERT_PHOTOS = {"expert01": "1.png", "expert02": "2.png", "expert03": "3.png"}
EXPERT_PAGE = ("<html><head><a target=_blank href=http://127.0.0.1:%d/hudong.asp?pid=%s>"
               "<img alt=点击访问专家服务专区 border=0 src=%s width=128 height=128/></a>"
               "</head></html>")


def news_fields(query):
    dept = query.get("deptid", "").strip().strip("'")
    return {"dept": DEPARTMENTS.get(dept, DEPARTMENTS["0000"])}


def service_fields(query):
    """The fields of a service page, or None for somebody the demo lacks."""
    for key, role, area in (("pid", "专家", "专家服务专区"),
                            ("id", "CTA-IB 客户顾问", "顾问服务专区")):
        person = SERVICE_PEOPLE[key].get(query.get(key, "").strip().lower())
        if person:
            name, dept, photo, intro, goods, view1, view2 = person
            picture = ('<img src="/expert/%s" alt="%s" width="96" height="96" '
                       'style="float:left;margin:0 12px 6px 0">' % (photo, name)) if photo else ""
            return {"name": name, "role": role, "area": area, "dept": DEPARTMENTS[dept],
                    "photo": picture, "intro": intro, "goods": goods, "view1": view1, "view2": view2}
    return None


class Handler(http.server.BaseHTTPRequestHandler):
    root = "."

    def page_for(self):
        """(page file, fields to fill in or None), or None."""
        url = urllib.parse.urlsplit(self.path)
        path = url.path.lower()
        query = {k.lower(): v for k, v in urllib.parse.parse_qsl(url.query)}
        if path == "/default.aspx":
            if "typeid" in query:
                name = DEFAULT_BY_TYPE.get(query["typeid"])
                return (name, None) if name else None
            return "pages/news.htm", news_fields(query)
        if path == "/hudong.asp":
            fields = service_fields(query)
            return ("pages/hudong.htm", fields) if fields else None
        name = ROUTES.get(path)
        return (name, None) if name else None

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
        page = self.page_for()
        name = page[0] if page else None
        body = b""
        if name:
            try:
                with open(os.path.join(self.root, name), "rb") as f:
                    body = f.read()
            except OSError:
                name = None
        if name and page[1]:
            text = body.decode("utf-8")
            for key, value in page[1].items():
                text = text.replace("{{%s}}" % key, value)
            body = text.encode("utf-8")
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
    if port == 0:
        print("PORT %d" % server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
