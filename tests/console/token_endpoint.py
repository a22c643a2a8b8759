#!/usr/bin/python3
"""A stand-in for Google's OAuth token endpoint over HTTPS, with a CONNECT proxy.

  token_endpoint.py --work DIR [--cert-name NAME] [--proxy-user U --proxy-password P]

The endpoint listens on 127.0.0.1 with a certificate for "localhost" and
127.0.0.1 (or for NAME alone) issued by a test authority made at start
(DIR/ca/ca.pem); DIR/other/ca.pem is an authority that issued nothing the
endpoint shows. Every request adds a JSON line to DIR/requests.jsonl (method,
path, content type and length, the raw body). The reply is DIR/reply.json when
it exists ({"status", "reason", "contentType", "body"}), else 200 with a full
token.

The proxy listens on another port of 127.0.0.1 and tunnels CONNECT requests to
the loopback; with --proxy-user it asks for those Basic credentials first and
answers 407 without them. Every request adds a line to DIR/proxy.jsonl (the
target, the user presented, whether it was let through).

Prints one JSON line once both accept connections: {"port", "proxyPort",
"caFile", "otherCaFile"}; stops when its standard input ends or on SIGTERM.
"""

import argparse
import base64
import http.server
import json
import os
import select
import signal
import socket
import socketserver
import ssl
import sys
import threading

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "standin", "groupware"))

from tamber_standin.server import make_certificates  # noqa: E402

HOST = "127.0.0.1"
FULL_TOKEN = {"access_token": "ya29.endpoint-access", "expires_in": 3600,
              "token_type": "Bearer", "refresh_token": "1//endpoint-refresh"}
LOCK = threading.Lock()


def append(path, record):
    with LOCK, open(path, "a", encoding="utf-8") as handle:
        handle.write(json.dumps(record) + "\n")


class Endpoint(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    work = ""

    def log_message(self, *args):
        pass

    def answer(self):
        length = int(self.headers.get("Content-Length") or 0)
        body = self.rfile.read(length) if length > 0 else b""
        append(os.path.join(self.work, "requests.jsonl"), {
            "method": self.command, "path": self.path, "host": self.headers.get("Host", ""),
            "contentType": self.headers.get("Content-Type", ""),
            "contentLength": self.headers.get("Content-Length", ""),
            "body": body.decode("latin-1")})
        reply = {"status": 200, "reason": "OK", "contentType": "application/json",
                 "body": json.dumps(FULL_TOKEN)}
        try:
            with open(os.path.join(self.work, "reply.json"), encoding="utf-8") as handle:
                reply.update(json.load(handle))
        except FileNotFoundError:
            pass
        data = reply["body"].encode("utf-8")
        self.send_response(reply["status"], reply["reason"])
        self.send_header("Content-Type", reply["contentType"])
        self.send_header("Content-Length", str(len(data)))
        self.send_header("Connection", "close")
        self.end_headers()
        self.wfile.write(data)
        self.close_connection = True

    do_POST = answer
    do_GET = answer


class TlsServer(http.server.ThreadingHTTPServer):
    daemon_threads = True

    def __init__(self, address, handler, context):
        super().__init__(address, handler)
        self.context = context

    def get_request(self):
        connection, address = self.socket.accept()
        return self.context.wrap_socket(connection, server_side=True, do_handshake_on_connect=False), address

    def finish_request(self, request, client_address):
        try:
            request.do_handshake()
        except (ssl.SSLError, OSError):
            return  # a client that refused our certificate
        super().finish_request(request, client_address)


class Proxy(socketserver.BaseRequestHandler):
    work = ""
    user = None
    password = ""

    def handle(self):
        head = b""
        while b"\r\n\r\n" not in head and len(head) < 65536:
            chunk = self.request.recv(4096)
            if not chunk:
                return
            head += chunk
        lines = head.split(b"\r\n\r\n", 1)[0].decode("latin-1").split("\r\n")
        method, target = (lines[0].split(" ") + ["", ""])[:2]
        presented = ""
        for line in lines[1:]:
            name, _, value = line.partition(":")
            if name.strip().lower() == "proxy-authorization":
                scheme, _, credentials = value.strip().partition(" ")
                if scheme.lower() == "basic":
                    presented = base64.b64decode(credentials).decode("utf-8", "replace")
        expected = None if self.user is None else self.user + ":" + self.password
        host, _, port = target.rpartition(":")
        allowed = (method == "CONNECT" and host in ("127.0.0.1", "localhost")
                   and (expected is None or presented == expected))
        append(os.path.join(self.work, "proxy.jsonl"), {
            "method": method, "target": target, "user": presented.partition(":")[0],
            "allowed": allowed})
        if not allowed:
            self.request.sendall(b"HTTP/1.1 407 Proxy Authentication Required\r\n"
                                 b"Proxy-Authenticate: Basic realm=\"test proxy\"\r\n"
                                 b"Content-Length: 0\r\nConnection: close\r\n\r\n")
            return
        upstream = socket.create_connection((HOST, int(port)))
        self.request.sendall(b"HTTP/1.1 200 Connection established\r\n\r\n")
        ends = [self.request, upstream]
        try:
            while True:
                ready, _, _ = select.select(ends, [], [], 30)
                if not ready:
                    return
                for end in ready:
                    data = end.recv(65536)
                    if not data:
                        return
                    (upstream if end is self.request else self.request).sendall(data)
        finally:
            upstream.close()


class ProxyServer(socketserver.ThreadingTCPServer):
    daemon_threads = True
    allow_reuse_address = True


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--work", required=True)
    parser.add_argument("--cert-name", default="localhost")
    parser.add_argument("--proxy-user")
    parser.add_argument("--proxy-password", default="")
    args = parser.parse_args(argv)
    for sub in ("ca", "other"):
        os.makedirs(os.path.join(args.work, sub), exist_ok=True)
    ca_file = make_certificates(os.path.join(args.work, "ca"), args.cert_name)
    other_ca_file = make_certificates(os.path.join(args.work, "other"))

    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(os.path.join(args.work, "ca", "server.pem"),
                            os.path.join(args.work, "ca", "server.key"))
    Endpoint.work = args.work
    endpoint = TlsServer((HOST, 0), Endpoint, context)
    Proxy.work = args.work
    Proxy.user = args.proxy_user
    Proxy.password = args.proxy_password
    proxy = ProxyServer((HOST, 0), Proxy)
    for server in (endpoint, proxy):
        threading.Thread(target=server.serve_forever, daemon=True).start()

    stop = threading.Event()
    signal.signal(signal.SIGTERM, lambda *_: stop.set())

    def watch_input():
        sys.stdin.buffer.read()
        stop.set()

    threading.Thread(target=watch_input, daemon=True).start()
    print(json.dumps({"port": endpoint.server_address[1], "proxyPort": proxy.server_address[1],
                      "caFile": ca_file, "otherCaFile": other_ca_file}), flush=True)
    stop.wait()
    return 0


if __name__ == "__main__":
    sys.exit(main())
