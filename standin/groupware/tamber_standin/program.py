"""One CGI request of the groupware stand-in, from environment to output.

The program reads the CGI environment and the body on standard input, checks
the session, applies the fault switches, runs the command and writes CGI
output (header lines ending in CR LF, an empty line, the body). It behaves the
same under a web server and when a client starts it directly as a child.
"""

import base64
import json
import os
import sys
import time
import urllib.parse

# schedules and schedule_writes register their commands.
from . import commands, faults, schedule_writes, schedules, store  # noqa: F401

SESSION_COOKIE = "hvqSid"
SESSION_FIELD = "rssid"
PASSWORD_FIELD = "_word"
MASK = "********"

JSON_TYPE = "application/json; charset=UTF-8"
TEXT_TYPE = "text/plain; charset=UTF-8"

REASONS = {200: "OK", 401: "Unauthorized", 403: "Forbidden", 404: "Not Found", 500: "Internal Server Error"}

HEADER_VARIABLES = (
    ("HTTP_USER_AGENT", "User-Agent"),
    ("HTTP_PRAGMA", "Pragma"),
    ("HTTP_CACHE_CONTROL", "Cache-Control"),
    ("HTTP_CONNECTION", "Connection"),
    ("HTTP_HOST", "Host"),
)


class Output:
    """The CGI output to write: status, content type, body, and how."""

    def __init__(self, status=200, body=b"", content_type=JSON_TYPE, reason=None):
        self.status = status
        self.reason = reason or REASONS.get(status, "Error")
        self.content_type = content_type
        self.body = body
        self.headers = []
        self.blank_line = True
        self.delay = 0.0
        self.stderr_bytes = 0
        # Nothing at all is written: the answer never leaves.
        self.silent = False

    def bytes(self):
        head = ""
        if self.status != 200:
            head += "Status: %d %s\r\n" % (self.status, self.reason)
        if self.content_type:
            head += "Content-Type: %s\r\n" % self.content_type
        for line in self.headers:
            head += line + "\r\n"
        if self.blank_line:
            head += "\r\n"
        return head.encode("utf-8") + self.body


def parse_form(text):
    """Decodes a URL-encoded form into (name, value) pairs, in order."""
    pairs = []
    for piece in text.split("&"):
        if not piece:
            continue
        name, _, value = piece.partition("=")
        pairs.append(
            (
                urllib.parse.unquote_plus(name, errors="replace"),
                urllib.parse.unquote_plus(value, errors="replace"),
            )
        )
    return pairs


def parse_cookies(header):
    cookies = {}
    for piece in header.split(";"):
        piece = piece.strip()
        if not piece:
            continue
        name, _, value = piece.partition("=")
        # Decoded as form values are: an unescaped "+" is a space.
        cookies[name.strip()] = urllib.parse.unquote_plus(value.strip(), errors="replace")
    return cookies


def mask_body(text):
    pieces = []
    for piece in text.split("&"):
        name, eq, _ = piece.partition("=")
        if eq and urllib.parse.unquote_plus(name) == PASSWORD_FIELD:
            piece = name + "=" + MASK
        pieces.append(piece)
    return "&".join(pieces)


def describe_authorization(value):
    scheme, _, credentials = value.partition(" ")
    if scheme.lower() == "basic":
        try:
            user = base64.b64decode(credentials).decode("utf-8", "replace").partition(":")[0]
        except ValueError:
            user = "?"
        return "Basic %s:%s" % (user, MASK)
    return scheme + " " + MASK


def read_body(environ, stream):
    try:
        length = int(environ.get("CONTENT_LENGTH", "") or 0)
    except ValueError:
        length = 0
    chunks = []
    while length > 0:
        chunk = stream.read(length)
        if not chunk:
            break
        chunks.append(chunk)
        length -= len(chunk)
    return b"".join(chunks)


def authorized(environ, demanded):
    """Whether the request carries HTTP Basic credentials equal to `demanded` ("user:password")."""
    scheme, _, credentials = environ.get("HTTP_AUTHORIZATION", "").partition(" ")
    if scheme.lower() != "basic":
        return False
    try:
        return base64.b64decode(credentials.strip(), validate=True).decode("utf-8") == demanded
    except ValueError:
        return False


def check_session(directory, sessions, cookies, fields):
    """Returns (user or None, a short text saying why)."""
    if SESSION_COOKIE not in cookies:
        return None, "no cookie"
    sid = fields.get(SESSION_FIELD)
    if sid is None:
        return None, "no rssid"
    if cookies[SESSION_COOKIE] != sid:
        return None, "cookie differs from rssid"
    session = sessions.get(sid)
    if session is None:
        return None, "unknown session"
    if fields.get(session["token"]) != "1":
        return None, "token missing"
    user = commands.find_user(directory, session["user"])
    if user is None:
        return None, "user removed"
    return user, "ok"


def json_output(reply, options):
    text = json.dumps(reply, ensure_ascii=bool(options.get("asciiJson")))
    return Output(body=text.encode("utf-8"))


def ng_reply(errorno, message):
    return {"status": "ng", "errorno": errorno, "errormessage": message}


class Request:
    def __init__(self, cgi, environ):
        self.cgi = cgi
        self.environ = environ
        self.method = environ.get("REQUEST_METHOD", "GET")
        self.raw = ""
        self.fields = commands.Fields([])
        self.cookies = parse_cookies(environ.get("HTTP_COOKIE", ""))
        self.command = None

    def read(self, stream):
        if self.method == "POST":
            self.raw = read_body(self.environ, stream).decode("utf-8", "replace")
        else:
            self.raw = self.environ.get("QUERY_STRING", "")
        self.fields = commands.Fields(parse_form(self.raw), self.raw)
        self.command = self.fields.get("cmd")
        if self.command is None and self.fields.get("multicmd") is not None:
            self.command = "multicmd"

    def log_entry(self):
        env = self.environ
        headers = {name: env[var] for var, name in HEADER_VARIABLES if var in env}
        if "HTTP_AUTHORIZATION" in env:
            headers["Authorization"] = describe_authorization(env["HTTP_AUTHORIZATION"])
        fields = self.fields.as_dict()
        if PASSWORD_FIELD in fields:
            fields[PASSWORD_FIELD] = MASK
        return {
            "time": time.strftime("%Y-%m-%dT%H:%M:%S%z"),
            "cgi": self.cgi,
            "method": self.method,
            "scriptName": env.get("SCRIPT_NAME"),
            "query": env.get("QUERY_STRING"),
            "contentLength": env.get("CONTENT_LENGTH"),
            "contentType": env.get("CONTENT_TYPE"),
            "https": env.get("HTTPS") == "on" or env.get("REQUEST_SCHEME") == "https",
            "headers": headers,
            "cookieHeader": env.get("HTTP_COOKIE"),
            "cookies": self.cookies,
            "cmd": self.command,
            "fields": fields,
            "fieldOrder": self.fields.names(),
            "body": mask_body(self.raw),
            "commands": schedules.log_commands(self.raw) if self.command == "multicmd" else None,
        }


def _fault_output(rule, options):
    kind = rule["kind"]
    if kind == "refuse":
        refusal = commands.refuse_login()
        return json_output(ng_reply(refusal.errorno, refusal.message), options)
    if kind == "ng":
        return json_output(faults.ng_reply(rule), options)
    if kind == "empty":
        return Output()
    if kind == "status":
        body = rule.get("body", "error %d\n" % rule["status"]).encode("utf-8")
        return Output(rule["status"], body, TEXT_TYPE, rule.get("reason"))
    if kind == "raw":
        return Output(
            body=rule.get("body", "").encode("utf-8"),
            content_type=rule.get("contentType", JSON_TYPE),
        )
    return None


def handle(request, state):
    """Runs the request with the state locked; returns (output, log entry)."""
    entry = request.log_entry()
    control = state.control()
    options = control["options"]
    demanded = options.get("basicAuth")
    if demanded and not authorized(request.environ, demanded):
        # The web server refuses the request before the program would run.
        output = Output(401, b"authorization required\n", TEXT_TYPE)
        output.headers.append('WWW-Authenticate: Basic realm="groupware"')
        entry.update({"session": "unauthorized", "user": None, "fault": None, "http": 401, "status": None})
        return output, entry
    directory = state.directory()
    sessions = state.sessions()
    certifying = request.command == "certify"
    user, why = (None, "not needed")
    if not certifying:
        user, why = check_session(directory, sessions, request.cookies, request.fields)
    login = request.fields.get("UserID") if certifying else (user or {}).get("login")
    filters = {"cgi": request.cgi, "cmd": request.command, "login": login,
               "sid": request.fields.get("sid")}
    rule, changed = faults.take(control, filters)
    if changed:
        state.save_control(control)
    entry["fault"] = rule["kind"] if rule else None

    output = _fault_output(rule, options) if rule else None
    if output is None:
        if rule is not None and rule["kind"] == "expire":
            state.expire_sessions()
            if not certifying:
                user, why = check_session(directory, {}, request.cookies, request.fields)
        output = run_command(request, state, options, user, why, rule and rule["kind"])
        if rule is not None and rule["kind"] == "lost":
            status = rule.get("status", 200)
            output = Output(status, b"", JSON_TYPE if status == 200 else TEXT_TYPE)
        if rule is not None and rule["kind"] == "hangup":
            output.silent = True
    if rule is not None:
        output.delay = rule.get("delay", 0.0)
        if rule["kind"] == "slow":
            output.delay = rule.get("seconds", output.delay)
        output.blank_line = rule["kind"] != "no_blank_line"
        if rule["kind"] == "stderr":
            output.stderr_bytes = rule["bytes"]

    entry["session"] = why
    entry["user"] = user["id"] if user else None
    entry["http"] = None if output.silent else output.status
    entry["status"] = None
    if output.content_type == JSON_TYPE and output.body:
        try:
            reply = json.loads(output.body)
            entry["status"] = reply.get("status") if isinstance(reply, dict) else None
            entry["errorno"] = reply.get("errorno") if isinstance(reply, dict) else None
        except ValueError:
            pass
    return output, entry


def lost_session(options, why):
    if options.get("lostSession") == "empty":
        return Output()
    return Output(403, ("session rejected: %s\n" % why).encode("utf-8"), TEXT_TYPE)


def run_command(request, state, options, user, why, fault=None):
    found = commands.COMMANDS.get((request.cgi, request.command))
    # The session is checked before the command is looked at: only the login goes without.
    needs_session = found.session if found is not None else request.command != "certify"
    if needs_session and user is None:
        return lost_session(options, why)
    if found is None:
        reply = ng_reply(commands.ERRNO_UNKNOWN_COMMAND, commands.MESSAGE_UNKNOWN_COMMAND)
        return json_output(reply, options)
    ctx = commands.Context(state, options, request.fields, user, fault)
    try:
        reply = found.handler(ctx)
    except commands.Refusal as refusal:
        reply = ng_reply(refusal.errorno, refusal.message)
    reply.setdefault("status", "ok")
    return json_output(reply, options)


def write(stream, data):
    try:
        stream.write(data)
        stream.flush()
    except BrokenPipeError:
        pass


def main(cgi, environ=None, stdin=None, stdout=None, stderr=None):
    """Answers one request for the program `cgi`; returns the exit status."""
    environ = os.environ if environ is None else environ
    stdin = sys.stdin.buffer if stdin is None else stdin
    stdout = sys.stdout.buffer if stdout is None else stdout
    stderr = sys.stderr.buffer if stderr is None else stderr
    path = environ.get(store.STATE_DIR_VARIABLE, "")
    if not path:
        write(stderr, b"groupware stand-in: %s is not set\n" % store.STATE_DIR_VARIABLE.encode())
        write(stdout, Output(500, b"no state directory\n", TEXT_TYPE).bytes())
        return 0
    state = store.State(path)

    request = Request(cgi, environ)
    with state.locked():
        control = state.control()
        rule, changed = faults.take(control, {"cgi": cgi}, early=True)
        if changed:
            state.save_control(control)
        if rule is not None:
            entry = request.log_entry()
            entry.update({"fault": "exit", "http": None, "status": None})
            state.append_request(entry)
    if rule is not None:
        return rule["exitCode"]

    request.read(stdin)
    with state.locked():
        output, entry = handle(request, state)
        state.append_request(entry)

    if output.delay > 0:
        time.sleep(output.delay)
    if output.stderr_bytes > 0:
        write(stderr, b"E" * output.stderr_bytes)
    if not output.silent:
        write(stdout, output.bytes())
    return 0
