"""Fixtures of the Cybozu stand-in's tests: a fresh state, the stand-in served
over HTTP or run as the local program, and requests framed the way the
client writes them."""

import http.client
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest
import xml.etree.ElementTree as ET

sys.dont_write_bytecode = True
REPO = os.path.dirname(os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))))
STANDIN = os.path.join(REPO, "standin", "cybozu")
SEED = os.path.join(STANDIN, "seed.py")
SERVE = os.path.join(STANDIN, "serve.py")
sys.path.insert(0, STANDIN)

from cybozu_standin import soap, store  # noqa: E402

BASE_PATH = "/cgi-bin/cbag"
USER_AGENT = "Pellisync/2.26.4"

SEED_DATA = {
    "organizations": [
        {"key": "sales", "id": "10", "name": "営業部"},
        {"key": "dev", "id": "11", "name": "開発部"},
        {"key": "empty", "id": "12", "name": "空の組織"},
    ],
    "users": [
        {"login": "admin", "password": "admin-pass", "name": "管理 花子", "id": "1",
         "organizations": ["sales"]},
        {"login": "taro", "password": "taro &<pass>", "name": "山田 太郎", "id": "2",
         "organizations": ["sales", "dev"]},
        {"login": "山田", "password": "", "name": "山田 三郎", "id": "3"},
    ],
    "profiles": {"system": {"event_reserve_unit": "15"},
                 "personal": {"taro": {"show_sunday": "0", "plan_menu": "会議"}}},
    "events": [
        '<schedule_event id="10" event_type="normal" version="3" plan="会議" allday="false"'
        ' start_only="false"><members><member><user id="2"/></member></members>'
        '<when><datetime start="2024-05-01T00:30:00Z" end="2024-05-01T01:30:00Z"/></when>'
        '</schedule_event>',
        '<schedule_event id="9" event_type="repeat" version="1" allday="false"'
        ' start_only="false"><members><member><user id="2"/></member>'
        '<member><user id="1"/></member></members><repeat_info>'
        '<condition type="week" start_date="2024-04-01" end_date="2024-06-30"'
        ' start_time="09:00:00" end_time="10:00:00" week="1"/></repeat_info></schedule_event>',
        '<schedule_event id="20" event_type="normal" version="1" allday="true"'
        ' start_only="false"><members><member><user id="1"/></member></members>'
        '<when><date start="2024-07-01" end="2024-07-02"/></when></schedule_event>',
    ],
}

PARAMETERS_OPEN = '<parameters xmlns="">'


def envelope(action, page="PApiBase", username="taro", password="taro &<pass>", parameters="",
             created=None, expires=None):
    """A request body as the client writes it (bytes)."""
    now = int(time.time()) if created is None else created
    stamp = lambda t: time.strftime("%Y-%m-%dT%H:%M:%SZ", time.gmtime(t))  # noqa: E731
    ns = soap.namespace(page)
    body = (
        '<?xml version="1.0" encoding="UTF-8"?>\n'
        '<soap:Envelope xmlns:soap="%s" xmlns:xsi="%s" xmlns:xsd="%s">\n'
        "<soap:Header>\n"
        '<Security soap:mustUnderstand="1" xmlns="%s"><UsernameToken>'
        "<Username>%s</Username><Password>%s</Password></UsernameToken></Security>\n"
        '<Timestamp soap:mustUnderstand="1" xmlns="%s"><Created>%s</Created>'
        "<Expires>%s</Expires></Timestamp>\n"
        '<Action soap:mustUnderstand="1" xmlns="%s">%s</Action>\n'
        "</soap:Header>\n"
        '<soap:Body><%s xmlns="%s">%s%s</parameters></%s></soap:Body>\n'
        "</soap:Envelope>\n"
    ) % (soap.SOAP, soap.XSI, soap.XSD, soap.SECURITY, _escape(username), _escape(password),
         soap.UTILITY, stamp(now), stamp(now + 86400 if expires is None else expires),
         soap.ADDRESSING, action, action, ns, PARAMETERS_OPEN, parameters, action)
    return body.encode("utf-8")


def _escape(text):
    return text.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")


def headers(action_name, body, **changes):
    result = {
        "Content-Type": "application/soap+xml", "action": action_name, "charset": "utf-8",
        "Cache-Control": "no-cache", "Pragma": "no-cache", "User-Agent": USER_AGENT,
        "Connection": "Keep-Alive", "Content-Length": str(len(body)),
    }
    for name, value in changes.items():
        name = name.replace("_", "-")
        if value is None:
            result.pop(name, None)
        else:
            result[name] = value
    return result


class Reply:
    def __init__(self, status, content_type, body):
        self.status = status
        self.content_type = content_type
        self.body = body

    def document(self):
        return ET.fromstring(self.body)

    def returns(self, action, prefix_ns):
        """The returns element of a reply in the namespace `prefix_ns`."""
        body = self.document().find(soap.q(soap.SOAP, "Body"))
        return body.find("{%s}%sResponse/returns" % (prefix_ns, action))

    def fault(self):
        body = self.document().find(soap.q(soap.SOAP, "Body"))
        fault = body.find(soap.q(soap.SOAP, "Fault"))
        if fault is None:
            return None
        detail = fault.find(soap.q(soap.SOAP, "Detail"))
        return detail.findtext("code"), detail.findtext("diagnosis")


class StandinTest(unittest.TestCase):
    """One served stand-in per class; a fresh state seeded with `seed` per test."""

    seed = SEED_DATA

    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.mkdtemp(prefix="cybozu-standin-")
        cls.state_dir = os.path.join(cls.tmp, "state")
        os.makedirs(cls.state_dir)
        cls.server = HttpStandin(cls.state_dir)

    @classmethod
    def tearDownClass(cls):
        cls.server.stop()
        shutil.rmtree(cls.tmp, True)

    def setUp(self):
        self.ids = self.tool("init", "--seed", "-", stdin=json.dumps(self.seed))

    def tool(self, *arguments, stdin=None, check=True):
        result = subprocess.run([sys.executable, SEED, *arguments, "--dir", self.state_dir],
                                input=stdin, capture_output=True, text=True)
        if check:
            self.assertEqual(0, result.returncode, result.stderr)
        return json.loads(result.stdout) if result.stdout.strip() else None

    def call(self, action, page="PApiBase", parameters="", attributes="", **options):
        """Posts a request as the client writes it; `attributes` go on the
        parameters element."""
        body = envelope(action, page, parameters=parameters, **options)
        if attributes:
            body = body.replace(PARAMETERS_OPEN.encode(),
                                PARAMETERS_OPEN[:-1].encode() + b" " + attributes.encode() + b">")
        return self.server.post("page=" + page, body, headers(action, body))

    def log(self):
        return store.State(self.state_dir).read_log()

    def state(self, name):
        return store.State(self.state_dir).read(name)


class HttpStandin:
    """serve.py as a child on 127.0.0.1, stopped by `stop`."""

    def __init__(self, state_dir, base_path=BASE_PATH):
        self.process = subprocess.Popen(
            [sys.executable, SERVE, "--dir", state_dir, "--base-path", base_path],
            stdout=subprocess.PIPE, text=True)
        self.info = json.loads(self.process.stdout.readline())
        self.port = self.info["port"]

    def post(self, query, body, header_fields, path=BASE_PATH + "/ag.cgi", method="POST",
             timeout=30):
        connection = http.client.HTTPConnection("127.0.0.1", self.port, timeout=timeout)
        try:
            connection.putrequest(method, path + ("?" + query if query is not None else ""),
                                  skip_accept_encoding=True)
            for name, value in header_fields.items():
                connection.putheader(name, value)
            connection.endheaders(body)
            response = connection.getresponse()
            return Reply(response.status, response.getheader("Content-Type"), response.read())
        finally:
            connection.close()

    def stop(self):
        self.process.terminate()
        return self.process.wait(timeout=30)


def run_local(state_dir, query, body, environment=None):
    """ag.cgi run as a local CGI program; the reply parsed from its output."""
    env = {"PATH": os.environ.get("PATH", ""), "CYBOZU_STANDIN_DIR": state_dir,
           "REQUEST_METHOD": "POST", "QUERY_STRING": query, "CONTENT_LENGTH": str(len(body))}
    env.update(environment or {})
    result = subprocess.run([os.path.join(STANDIN, "ag.cgi")], input=body, env=env,
                            capture_output=True, timeout=60)
    head, _, content = result.stdout.partition(b"\r\n\r\n")
    status, content_type = 200, None
    for line in head.decode("ascii").split("\r\n"):
        name, _, value = line.partition(": ")
        if name == "Status":
            status = int(value.split()[0])
        elif name == "Content-Type":
            content_type = value
    return Reply(status, content_type, content)
