#!/usr/bin/python3
"""A small OAuth 1.0a microblog service on loopback for the microblog tests.

Every request's HMAC-SHA1 signature is checked by oauthlib with the known
client key and secret. The three-legged flow: POST /request_token, GET
/authorize (approves at once and redirects to the client's callback, or
refuses with --refuse), POST /access_token. POST /post and /post_picture
take posts from known access tokens and append one JSON line per accepted
post to the record file. --hang accepts connections and never answers.
--access-token TOKEN:SECRET (repeatable) and --official-token/-secret name
access tokens the service knows from the start, such as the official
account's. --port listens on a given loopback port instead of a free one.

Prints "PORT <n>" once listening.
"""
import argparse
import hashlib
import json
import secrets
import sys
import threading
import time
from email.parser import BytesParser
from email.policy import HTTP
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from urllib.parse import parse_qsl, urlencode, urlsplit

from oauthlib.common import Request
from oauthlib.oauth1.rfc5849 import signature

ARGS = None
LOCK = threading.Lock()
REQUEST_TOKENS = {}   # token -> {"secret", "callback", "verifier"}
ACCESS_TOKENS = {}    # token -> secret


def oauth_params(handler, body, form):
    """All signed parameters of a request and its signature, as oauthlib
    reads them: the Authorization header, the query and a form body."""
    split = urlsplit(handler.path)
    headers = {k: v for k, v in handler.headers.items()}
    params = signature.collect_parameters(
        uri_query=split.query, body=body if form else None,
        headers=headers, exclude_oauth_signature=False, with_realm=False)
    return dict(params), params


def verify(handler, body, form, token_secret):
    values, params = oauth_params(handler, body, form)
    if values.get("oauth_consumer_key") != ARGS.key:
        return None
    if values.get("oauth_signature_method") != "HMAC-SHA1":
        return None
    host = handler.headers.get("Host")
    uri = "http://%s%s" % (host, urlsplit(handler.path).path)
    request = Request(uri, handler.command, body if form else None, {})
    request.params = [(k, v) for k, v in params if k != "oauth_signature"]
    request.signature = values.get("oauth_signature", "")
    if not signature.verify_hmac_sha1(request, ARGS.secret, token_secret):
        return None
    return values


def multipart_fields(content_type, body):
    """name -> (file name or None, bytes) of a multipart/form-data body."""
    message = BytesParser(policy=HTTP).parsebytes(
        b"Content-Type: " + content_type.encode("latin-1") + b"\r\n\r\n" + body)
    fields = {}
    if not message.is_multipart():
        return fields
    for part in message.iter_parts():
        name = part.get_param("name", header="content-disposition")
        if name:
            fields[name] = (part.get_filename(), part.get_payload(decode=True) or b"")
    return fields


class Handler(BaseHTTPRequestHandler):
    def log_message(self, *args):
        pass

    def reply(self, code, text, headers=()):
        data = text.encode("utf-8")
        self.send_response(code)
        for name, value in headers:
            self.send_header(name, value)
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.wfile.write(data)

    def read_body(self):
        length = int(self.headers.get("Content-Length") or 0)
        return self.rfile.read(length) if length else b""

    def is_form(self):
        return (self.headers.get("Content-Type") or "").startswith(
            "application/x-www-form-urlencoded")

    def hang(self):
        while True:
            time.sleep(3600)

    def do_GET(self):
        if ARGS.hang:
            self.hang()
        split = urlsplit(self.path)
        if split.path != "/authorize":
            return self.reply(404, "no such page")
        token = dict(parse_qsl(split.query)).get("oauth_token", "")
        with LOCK:
            entry = REQUEST_TOKENS.get(token)
            if entry is None:
                return self.reply(400, "unknown request token")
            if ARGS.refuse:
                target = entry["callback"] + "?" + urlencode({"denied": token})
            else:
                entry["verifier"] = secrets.token_hex(8)
                target = entry["callback"] + "?" + urlencode(
                    {"oauth_token": token, "oauth_verifier": entry["verifier"]})
        self.reply(302, "", [("Location", target)])

    def do_POST(self):
        if ARGS.hang:
            self.hang()
        body = self.read_body()
        form = self.is_form()
        text_body = body.decode("utf-8", "replace") if form else ""
        path = urlsplit(self.path).path
        if path == "/request_token":
            values = verify(self, text_body, form, "")
            if values is None or not values.get("oauth_callback"):
                return self.reply(401, "bad signature")
            token, secret = "rt" + secrets.token_hex(6), secrets.token_hex(12)
            with LOCK:
                REQUEST_TOKENS[token] = {"secret": secret,
                                         "callback": values["oauth_callback"],
                                         "verifier": None}
            return self.reply(200, urlencode({"oauth_token": token,
                                              "oauth_token_secret": secret,
                                              "oauth_callback_confirmed": "true"}),
                              [("Content-Type", "application/x-www-form-urlencoded")])
        if path == "/access_token":
            token = oauth_params(self, text_body, form)[0].get("oauth_token", "")
            with LOCK:
                entry = REQUEST_TOKENS.get(token)
            if entry is None:
                return self.reply(401, "unknown request token")
            values = verify(self, text_body, form, entry["secret"])
            if values is None or not entry["verifier"] or \
                    values.get("oauth_verifier") != entry["verifier"]:
                return self.reply(401, "bad signature or verifier")
            with LOCK:
                del REQUEST_TOKENS[token]
                access = "at" + secrets.token_hex(6)
                ACCESS_TOKENS[access] = secrets.token_hex(12)
                secret = ACCESS_TOKENS[access]
            return self.reply(200, urlencode({"oauth_token": access,
                                              "oauth_token_secret": secret}),
                              [("Content-Type", "application/x-www-form-urlencoded")])
        if path in ("/post", "/post_picture"):
            token = oauth_params(self, text_body, form)[0].get("oauth_token", "")
            with LOCK:
                token_secret = ACCESS_TOKENS.get(token)
            if token_secret is None:
                return self.reply(401, "unknown access token")
            if verify(self, text_body, form, token_secret) is None:
                return self.reply(401, "bad signature")
            record = {"path": path, "token": token}
            if form:
                record["status"] = dict(parse_qsl(text_body)).get("status")
            else:
                parts = multipart_fields(self.headers.get("Content-Type", ""), body)
                record["status"] = parts.get("status", (None, b""))[1].decode("utf-8")
                if "pic" in parts:
                    record["picture_name"] = parts["pic"][0]
                    record["picture_sha1"] = hashlib.sha1(parts["pic"][1]).hexdigest()
            with LOCK, open(ARGS.record, "a", encoding="utf-8") as out:
                out.write(json.dumps(record, ensure_ascii=False) + "\n")
            return self.reply(200, '{"ret":0}', [("Content-Type", "application/json")])
        self.reply(404, "no such page")


def token_pair(text):
    """TOKEN:SECRET, split at the first colon (the secret may hold more)."""
    token, colon, secret = text.partition(":")
    if not token or not colon:
        raise argparse.ArgumentTypeError("expected TOKEN:SECRET, got %r" % text)
    return token, secret


def main():
    global ARGS
    parser = argparse.ArgumentParser()
    parser.add_argument("--key", required=True)
    parser.add_argument("--secret", required=True)
    parser.add_argument("--record", required=True)
    # An access token the service knows from the start: the official account.
    parser.add_argument("--official-token", default="")
    parser.add_argument("--official-secret", default="")
    parser.add_argument("--access-token", action="append", default=[],
                        type=token_pair, metavar="TOKEN:SECRET")
    parser.add_argument("--port", type=int, default=0)
    parser.add_argument("--refuse", action="store_true")
    parser.add_argument("--hang", action="store_true")
    ARGS = parser.parse_args()
    if ARGS.official_token:
        ACCESS_TOKENS[ARGS.official_token] = ARGS.official_secret
    for token, secret in ARGS.access_token:
        ACCESS_TOKENS[token] = secret
    server = ThreadingHTTPServer(("127.0.0.1", ARGS.port), Handler)
    server.daemon_threads = True
    print("PORT %d" % server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
