"""The stand-in's checks of a request: target, header fields, envelope and
credentials, over HTTP and through the local program."""

import time
import unittest

import support
from support import envelope, headers, run_local

ACTION = "BaseGetUsersByLoginName"
PARAMS = "<login_name>taro</login_name>"


class ChecksTest(support.StandinTest):
    def post(self, body, query="page=PApiBase", **header_changes):
        return self.server.post(query, body, headers(ACTION, body, **header_changes))

    def assertRefused(self, reply, problem):
        self.assertEqual(400, reply.status, reply.body)
        self.assertIn(problem, reply.body.decode())
        self.assertTrue(any(problem in p for p in self.log()[-1]["problems"]))

    def test_request_as_the_client_writes_it_passes_and_is_recorded(self):
        reply = self.call(ACTION, parameters=PARAMS)
        self.assertEqual(200, reply.status)
        entry = self.log()[-1]
        self.assertEqual([], entry["problems"])
        self.assertEqual(("PApiBase", ACTION, "taro", "accepted", "ok"),
                         (entry["page"], entry["action"], entry["username"],
                          entry["credentials"], entry["reply"]))
        self.assertEqual("********", entry["password"])
        self.assertNotIn("taro &amp;&lt;pass", entry["body"])
        self.assertEqual("<parameters><login_name>taro</login_name></parameters>",
                         entry["parameters"])

    def test_envelope_faults_are_named(self):
        good = envelope(ACTION, parameters=PARAMS).decode()
        now = int(time.time())
        cases = [
            (good.replace('<parameters xmlns="">', "<parameters>"), "expected parameters"),
            (good.replace('<Timestamp soap:mustUnderstand="1"', "<Timestamp"),
             "Timestamp: soap:mustUnderstand is not 1"),
            (envelope(ACTION, created=now, expires=now + 86399).decode(),
             "Expires is 86399 s after Created"),
            (envelope(ACTION, created=now - 7200, expires=now - 7200 + 86400).decode(),
             "far from now"),
            (good.replace(">BaseGetUsersByLoginName</Action>", ">BaseGetUserVersions</Action>"),
             "WS-Addressing Action"),
            (good.replace("/base/2008", "/schedule/2008"), "namespace"),
            (good.replace("2002/12/secext", "2003/06/secext"), "header blocks"),
            (good.replace(' xmlns:xsi="%s"' % support.soap.XSI, ""), "xmlns:xsi"),
            (good.replace("<Password>", '<Password Type="PasswordText">'),
             "Password has attributes"),
            (good.replace("</soap:Envelope>", ""), "XML:"),
            (good.split("\n", 1)[1], "XML declaration"),
        ]
        for body, problem in cases:
            with self.subTest(problem=problem):
                self.assertRefused(self.post(body.encode()), problem)

    def test_header_fields_and_target_are_checked(self):
        body = envelope(ACTION, parameters=PARAMS)
        cases = [
            ({"Content_Type": "application/soap+xml; charset=utf-8"}, "page=PApiBase",
             "header content-type"),
            ({"action": "BaseGetUserVersions"}, "page=PApiBase", "header action"),
            ({"charset": None}, "page=PApiBase", "header charset missing"),
            ({"User_Agent": "curl/8"}, "page=PApiBase", "header user-agent"),
            ({"Connection": "close"}, "page=PApiBase", "header connection"),
            ({}, "page=PApiSchedule", "namespace"),
            ({}, "page=PApiNothing", "unknown page"),
            ({}, "page=PApiBase&x=1", "query"),
            ({}, None, "query"),
        ]
        for changes, query, problem in cases:
            with self.subTest(problem=problem, query=query):
                self.assertRefused(self.post(body, query, **changes), problem)
        self.assertRefused(self.server.post("page=PApiBase", body, headers(ACTION, body),
                                            path="/cgi-bin/other/ag.cgi"), "path")
        self.assertRefused(self.server.post("page=PApiBase", body, headers(ACTION, body),
                                            method="PUT"), "method PUT")

    def test_credentials_are_checked_and_refusals_are_faults_with_http_200(self):
        cases = [
            ({"username": "taro", "password": "taro &<pass>"}, None),
            ({"username": "山田", "password": ""}, None),
            ({"username": "taro", "password": "wrong"}, "19108"),
            ({"username": "nobody", "password": ""}, "19108"),
            ({"username": "", "password": ""}, "19108"),
        ]
        for account, fault in cases:
            with self.subTest(**account):
                reply = self.call(ACTION, parameters=PARAMS, **account)
                self.assertEqual(200, reply.status)
                self.assertEqual(fault, reply.fault() and reply.fault()[0])
                self.assertEqual("refused" if fault else "accepted",
                                 self.log()[-1]["credentials"])

    def test_local_program_checks_the_fields_it_is_given(self):
        body = envelope(ACTION, parameters=PARAMS)
        reply = run_local(self.state_dir, "page=PApiBase", body)
        self.assertEqual(200, reply.status, reply.body)
        self.assertEqual("2", reply.returns(ACTION, support.soap.namespace("PApiBase"))[0].get("key"))
        self.assertEqual("local", self.log()[-1]["transport"])

        cases = [
            ({"HTTP_ACTION": "BaseGetUserVersions"}, "page=PApiBase", "header action"),
            ({"CONTENT_TYPE": "text/xml"}, "page=PApiBase", "header content-type"),
            ({"SCRIPT_NAME": "/cgi-bin/cbag/other.cgi"}, "page=PApiBase", "path"),
            ({}, "", "query"),
            ({"REQUEST_METHOD": "GET"}, "page=PApiBase", "method GET"),
        ]
        for environment, query, problem in cases:
            with self.subTest(problem=problem):
                reply = run_local(self.state_dir, query, body, environment)
                self.assertEqual(400, reply.status)
                self.assertIn(problem, reply.body.decode())


if __name__ == "__main__":
    unittest.main()
