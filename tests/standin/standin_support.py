"""Fixtures for the groupware stand-in's tests: a fresh state, the programs as
local children or behind lighttpd, and a small client that frames requests the
way the console's groupware client does."""

import http.client
import json
import os
import shutil
import socket
import ssl
import subprocess
import sys
import tempfile
import time
import unittest
import urllib.parse

sys.dont_write_bytecode = True
REPO = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
GROUPWARE = os.path.join(REPO, "standin", "groupware")
SEED = os.path.join(GROUPWARE, "seed.py")
SERVE = os.path.join(GROUPWARE, "serve.py")
sys.path.insert(0, GROUPWARE)

from tamber_standin import faults, install, seeding, server, store  # noqa: E402

BASE_PATH = "/cgi-bin/hvtm"

# A directory over three levels: two top groups, a child with a grandchild,
# users in one or more groups and one in none.
DIRECTORY_SEED = {
    "groups": [
        {"key": "hq", "name": "本社", "tel": "03-1111-0000", "children": [
            {"key": "sales", "name": "営業部", "tel": "03-1111-2222", "children": [
                {"key": "east", "name": "東日本課"},
            ]},
            {"key": "dev", "name": "開発部"},
        ]},
        {"key": "branch", "name": "大阪支店", "tel": "06-0000-0000"},
    ],
    "users": [
        {"login": "admin", "password": "admin-pass", "name": "管理 花子", "admin": True, "groups": ["hq"]},
        {"login": "taro", "password": "taro pass&=+/%", "name": "山田 太郎", "groups": ["sales", "dev"]},
        {"login": "jiro", "password": "jiro-pass", "name": "鈴木 次郎", "groups": ["sales"]},
        {"login": "saburo", "password": "", "name": "佐藤 三郎", "groups": ["east"]},
        {"login": "free", "password": "free-pass", "name": "Free Agent"},
    ],
}


def encode_param(value):
    """A form value as the console's client encodes it."""
    return urllib.parse.quote(value, safe="-._~!#$'()*,/:;?[]@")


def encode_cookie(value):
    """The session cookie's value as the console's client encodes it."""
    return urllib.parse.quote(value, safe="-._~!#$'()*,:;?[]@=&")


def form(command, fields=(), session=None):
    """A request body: the command, the session suffix, then the fields."""
    body = "cmd=" + command
    if session is not None:
        sid, token = session
        body += "&rssid=" + encode_param(sid) + "&" + encode_param(token) + "=1"
    for name, value in fields:
        body += "&" + name + "=" + encode_param(str(value))
    return body


class Reply:
    def __init__(self, status, reason, content_type, body, raw=b"", errors=b"", exit_code=0):
        self.status = status
        self.reason = reason
        self.content_type = content_type
        self.body = body
        self.raw = raw
        self.errors = errors
        self.exit_code = exit_code

    def json(self):
        return json.loads(self.body.decode("utf-8"))


def split_cgi_output(raw):
    """Splits CGI output at its first empty line, as a web server reads it."""
    head, sep, body = raw.partition(b"\r\n\r\n")
    if not sep:
        return None
    status, reason, content_type = 200, "", None
    for line in head.decode("utf-8").split("\r\n"):
        name, _, value = line.partition(": ")
        if name == "Status":
            code, _, reason = value.partition(" ")
            status = int(code)
        elif name == "Content-Type":
            content_type = value
    return status, reason, content_type, body


class StandinTestCase(unittest.TestCase):
    """A fresh state directory and install root per test."""

    seed_data = DIRECTORY_SEED

    def setUp(self):
        self.temp = tempfile.mkdtemp(prefix="standin-")
        self.addCleanup(shutil.rmtree, self.temp, True)
        self.state_dir = os.path.join(self.temp, "state")
        self.root = os.path.join(self.temp, "root")
        self.state = store.State(self.state_dir)
        self.ids = self.load_seed()
        install.install_programs(self.root, self.state_dir)

    def load_seed(self):
        with self.state.locked():
            self.state.reset()
            return seeding.load(self.state, self.seed_data)

    def seed(self, *args, input=None, check=True):
        """Runs seed.py on this test's state; returns the finished process."""
        done = subprocess.run(
            [sys.executable, "-S", SEED, args[0], "--dir", self.state_dir, *args[1:]],
            input=input, capture_output=True, text=True, check=False,
        )
        if check:
            self.assertEqual(done.returncode, 0, done.stderr)
        return done

    def seed_json(self, *args, input=None):
        """Runs seed.py on this test's state; returns its output read as JSON."""
        return json.loads(self.seed(*args, input=input).stdout)

    def user_id(self, login):
        return self.ids["users"][login]

    def group_id(self, key):
        return self.ids["groups"][key]

    def requests(self):
        return self.state.requests()

    def add_fault(self, **rule):
        with self.state.locked():
            control = self.state.control()
            control["faults"].append(faults.validate(rule))
            self.state.save_control(control)

    # The conversation, over whichever transport `call` uses -------------------

    def call(self, cgi, body, cookie=None):
        raise NotImplementedError

    def login(self, login, password):
        reply = self.call("hvtmr.cgi", form("certify", [("UserID", login), ("_word", password)]))
        data = reply.json()
        self.assertEqual(data["status"], "ok", data)
        return data["rssid"], data["STOKEN"]

    def session_call(self, cgi, command, fields, session):
        cookie = "hvqSid=" + encode_cookie(session[0])
        return self.call(cgi, form(command, fields, session), cookie)


class LocalTestCase(StandinTestCase):
    """Runs the installed programs as children with a CGI environment."""

    def run_program(self, cgi, body, cookie=None, method="POST", extra_env=None, timeout=30):
        data = body.encode("utf-8") if isinstance(body, str) else body
        env = {
            "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
            "REQUEST_METHOD": method,
            "CONTENT_LENGTH": str(len(data)),
            "HTTP_COOKIE": cookie or "",
            "QUERY_STRING": "",
        }
        env.update(extra_env or {})
        done = subprocess.run(
            [os.path.join(self.root, cgi)], input=data, env=env, capture_output=True,
            timeout=timeout, check=False,
        )
        parts = split_cgi_output(done.stdout)
        if parts is None:
            return Reply(None, None, None, None, done.stdout, done.stderr, done.returncode)
        return Reply(*parts, raw=done.stdout, errors=done.stderr, exit_code=done.returncode)

    def call(self, cgi, body, cookie=None):
        return self.run_program(cgi, body, cookie)


class ServedTestCase(StandinTestCase):
    """Runs one lighttpd per test class; each test gets a fresh state in it."""

    https = False
    base_path = BASE_PATH

    @classmethod
    def setUpClass(cls):
        cls.server_temp = tempfile.mkdtemp(prefix="standin-served-")
        cls.served_state = os.path.join(cls.server_temp, "state")
        cls.server = server.Server(cls.served_state, os.path.join(cls.server_temp, "work"),
                                   cls.base_path, cls.https)
        cls.server.start()

    @classmethod
    def tearDownClass(cls):
        cls.server.stop()
        shutil.rmtree(cls.server_temp, True)

    def setUp(self):
        super().setUp()
        # The served programs read the class's state directory: seed it anew.
        self.state_dir = self.served_state
        self.state = store.State(self.state_dir)
        self.ids = self.load_seed()

    def connection(self, timeout=10, context=None):
        if self.https:
            context = context or ssl.create_default_context(cafile=self.server.ca_file)
            return http.client.HTTPSConnection(self.server.host, self.server.port, timeout=timeout,
                                               context=context)
        return http.client.HTTPConnection(self.server.host, self.server.port, timeout=timeout)

    def call(self, cgi, body, cookie=None, connection=None, headers=None):
        own = connection is None
        connection = connection or self.connection()
        try:
            sent = {"User-Agent": "Pellisync/2.26.4", "Pragma": "no-cache", "Cache-Control": "no-cache"}
            if cookie:
                sent["Cookie"] = cookie
            sent.update(headers or {})
            connection.request("POST", self.base_path + "/" + cgi, body.encode("utf-8"), sent)
            response = connection.getresponse()
            data = response.read()
            return Reply(response.status, response.reason, response.getheader("Content-Type"), data)
        finally:
            if own:
                connection.close()


def wait_until(predicate, timeout=5.0):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if predicate():
            return True
        time.sleep(0.02)
    return False


def port_closed(port, host="127.0.0.1"):
    try:
        with socket.create_connection((host, port), 0.2):
            return False
    except OSError:
        return True
