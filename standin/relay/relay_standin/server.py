"""The relay stand-in's HTTP server.

GET /oauth/onpre?state=S deciphers S with the relay key into the console's callback URL and
answers 302 to that URL followed by "&token=" and the percent-encoded enciphered token
JSON, shaped by the mode in control.json. A state that does not decipher into an http or
https URL of printable characters is answered 400, and so is a callback whose origin is not
one of the origins in control.json: a token goes only to the console the relay serves.
Every request is logged.
"""

import json
import os
import signal
import threading
import urllib.parse
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

from . import cipher, state as relay_state

PATH = "/oauth/onpre"
HOST = "127.0.0.1"


def token_members(control, number):
    """The token JSON's members of hand-over `number` (counted from 1)."""
    members = {
        "access_token": "ya29.standin-access-%d" % number,
        "expires_in": 3600,
        "token_type": "Bearer",
        "refresh_token": "1//standin-refresh-%d" % number,
    }
    members.update(control.get("token", {}))
    if control["mode"] == "missing_members":
        for name in control.get("omit", relay_state.DEFAULT_OMIT):
            members.pop(name, None)
    return members


def json_bytes(value):
    return json.dumps(value, ensure_ascii=False, separators=(",", ":")).encode("utf-8")


def make_token(control, number):
    """(token text, token JSON text or None) for the control's mode."""
    key = control["key"]
    mode = control["mode"]
    if mode == "garbage":
        return cipher.encode(os.urandom(48)), None
    if mode == "access_denied":
        plain = json_bytes({"error": "access_denied"})
    else:
        plain = json_bytes(token_members(control, number))
    if mode == "wrong_key":
        key = bytes(byte ^ 0x01 for byte in key.encode("utf-8"))
    token = cipher.encipher(plain, key)
    if mode == "unencoded_plus":
        # Lengthen the access token until the Base64 text holds a "+" to leave unencoded.
        members = token_members(control, number)
        base = members["access_token"]
        suffix = 0
        while "+" not in token:
            suffix += 1
            members["access_token"] = "%s-%d" % (base, suffix)
            plain = json_bytes(members)
            token = cipher.encipher(plain, key)
    return token, plain.decode("utf-8")


def callback_of(state_text, key):
    """The deciphered callback URL, or None when it is no http(s) URL of printable ASCII."""
    try:
        callback = cipher.decipher(state_text, key).decode("ascii")
    except UnicodeDecodeError:
        return None
    if not callback or any(not "\x21" <= c <= "\x7e" for c in callback):
        return None
    parts = urllib.parse.urlsplit(callback)
    if parts.scheme not in ("http", "https") or not parts.netloc:
        return None
    return callback


class Handler(BaseHTTPRequestHandler):
    server_version = "RelayStandin/1"

    def log_message(self, format, *args):  # noqa: A002 - the base class's name
        pass

    def answer(self, status, location=None):
        body = {200: b"", 302: b"", 400: b"invalid state\n", 404: b"not found\n"}[status]
        self.send_response(status)
        if location is not None:
            self.send_header("Location", location)
        self.send_header("Content-Type", "text/plain; charset=UTF-8")
        self.send_header("Content-Length", str(len(body)))
        self.send_header("Cache-Control", "no-store")
        self.end_headers()
        self.wfile.write(body)

    def do_GET(self):  # noqa: N802 - the base class's name
        state = self.server.relay_state
        parts = urllib.parse.urlsplit(self.path)
        entry = {"path": parts.path, "query": parts.query, "state": None, "callback": None, "mode": None,
                 "status": 404, "location": None, "tokenJson": None, "error": None}
        self.hand_over(state, parts, entry)
        # Logged before the answer leaves, so whoever follows the answer finds the entry.
        state.append_log(entry)
        self.answer(entry["status"], entry["location"])

    @staticmethod
    def hand_over(state, parts, entry):
        """Fills `entry` with the answer to the request."""
        if parts.path != PATH:
            entry["error"] = "unknown path"
            return
        control = state.control()
        entry["mode"] = control["mode"]
        states = urllib.parse.parse_qs(parts.query, keep_blank_values=True).get("state", [])
        if len(states) != 1:
            entry.update(status=400, error="state missing or repeated")
            return
        entry["state"] = states[0]
        callback = callback_of(states[0], control["key"])
        if callback is None:
            entry.update(status=400, error="state does not decipher into a callback URL")
            return
        if relay_state.origin_of(callback) not in control.get("origins", []):
            entry.update(callback=callback, status=400, error="callback origin not accepted")
            return
        number = sum(1 for logged in state.requests() if logged.get("status") == 302) + 1
        token, token_json = make_token(control, number)
        safe = "+" if control["mode"] == "unencoded_plus" else ""
        location = callback + "&token=" + urllib.parse.quote(token, safe=safe)
        entry.update(callback=callback, status=302, location=location, tokenJson=token_json)


class RelayServer:
    """The relay on 127.0.0.1 (port 0: a free one), served from a thread of this process."""

    def __init__(self, state_dir, port=0, host=HOST):
        self.state = relay_state.State(state_dir)
        self.httpd = ThreadingHTTPServer((host, port), Handler)
        self.httpd.daemon_threads = True
        self.httpd.relay_state = self.state
        self.host, self.port = self.httpd.server_address[:2]
        self.url = "http://%s:%d" % (self.host, self.port)
        self._thread = None

    def start(self):
        self._thread = threading.Thread(target=self.httpd.serve_forever, args=(0.05,), daemon=True)
        self._thread.start()
        return self

    def stop(self):
        self.httpd.shutdown()
        self.httpd.server_close()
        if self._thread is not None:
            self._thread.join()


def serve(state_dir, port=0, host=HOST):
    """Serves in the foreground until SIGTERM or SIGINT; writes server.json and prints it
    once listening. The key must be in place (State.init)."""
    server = RelayServer(state_dir, port, host)
    server.state.key()
    info = {"url": server.url, "host": server.host, "port": server.port, "pid": os.getpid()}
    server.state.write_info(info)
    print(json.dumps(info), flush=True)

    def end(signum, frame):
        threading.Thread(target=server.httpd.shutdown, daemon=True).start()

    signal.signal(signal.SIGTERM, end)
    signal.signal(signal.SIGINT, end)
    try:
        server.httpd.serve_forever()
    finally:
        server.httpd.server_close()
        server.state.remove_info()
