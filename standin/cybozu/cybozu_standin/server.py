"""The HTTP server: every request to "<base path>/ag.cgi" goes to the
program's handling; the server prints where it listens and serves until it is
told to stop. Given a certificate it speaks TLS, each connection's handshake
made in the connection's own thread."""

import http.server
import ssl
import sys
import urllib.parse

from . import program

DEFAULT_BASE_PATH = "/cgi-bin/cbag"


class Server(http.server.ThreadingHTTPServer):
    def handle_error(self, request, client_address):
        # A client that refuses the certificate ends its handshake: nothing to report.
        if not isinstance(sys.exc_info()[1], ssl.SSLError):
            super().handle_error(request, client_address)


def make_server(state, base_path=DEFAULT_BASE_PATH, host="127.0.0.1", port=0, certificate=None):
    """`certificate`: (certificate file, key file) for TLS, or None."""
    expected = base_path.rstrip("/") + "/" + program.PROGRAM

    class Handler(http.server.BaseHTTPRequestHandler):
        protocol_version = "HTTP/1.1"

        def _handle(self):
            target = urllib.parse.urlsplit(self.path)
            transport = "https" if isinstance(self.connection, ssl.SSLSocket) else "http"
            length = self.headers.get("Content-Length")
            body = self.rfile.read(int(length)) if length and length.isdigit() else b""
            reply = program.handle(state, {
                "method": self.command,
                "path": target.path,
                "expectedPath": expected,
                "query": target.query,
                "headers": {name.lower(): value for name, value in self.headers.items()},
                "body": body,
                "transport": transport,
            })
            self.send_response(reply.status, reply.reason)
            for name, value in reply.headers:
                self.send_header(name, value)
            self.send_header("Content-Type", reply.content_type)
            self.send_header("Content-Length", str(len(reply.body)))
            self.end_headers()
            self.wfile.write(reply.body)

        do_POST = do_GET = do_PUT = _handle

        def log_message(self, format, *args):  # noqa: A002 - the base class's name
            pass

    server = Server((host, port), Handler)
    server.daemon_threads = True
    if certificate is not None:
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(*certificate)
        server.socket = context.wrap_socket(server.socket, server_side=True,
                                            do_handshake_on_connect=False)
    return server
