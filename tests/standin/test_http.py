"""The stand-in served as CGI by lighttpd over HTTP."""

import base64
import socket
import time
import unittest

from standin_support import ServedTestCase, encode_cookie, form


class HttpTest(ServedTestCase):
    def test_login_and_directory_over_http(self):
        session = self.login("taro", "taro pass&=+/%")
        data = self.session_call("hvtmr.cgi", "setcmdusers",
                                 [("fldsort", "SEQNO"), ("gid", self.group_id("sales")), ("order", "1"),
                                  ("num", 1), ("row", 1)], session).json()
        self.assertEqual((data["allcnt"], data["list"]["item"]["Name"]), ("2", "鈴木 次郎"))
        data = self.session_call("wmconf.cgi", "constructmsetcmduserinfo", [("id", self.user_id("admin"))],
                                 session).json()
        self.assertEqual((data["Name"], data["level"]), ("管理 花子", "1"))
        login, listing, info = self.requests()
        self.assertEqual(login["scriptName"], "/cgi-bin/hvtm/hvtmr.cgi")
        self.assertEqual(info["scriptName"], "/cgi-bin/hvtm/wmconf.cgi")
        self.assertEqual(listing["headers"]["User-Agent"], "Pellisync/2.26.4")
        self.assertEqual(listing["headers"]["Pragma"], "no-cache")
        self.assertIsNone(listing["contentType"])
        self.assertFalse(listing["https"])
        self.assertEqual(listing["cookies"]["hvqSid"], session[0])

    def test_keep_alive_connection_carries_several_requests(self):
        connection = self.connection()
        self.addCleanup(connection.close)
        body = form("certify", [("UserID", "jiro"), ("_word", "jiro-pass")])
        for _ in range(3):
            reply = self.call("hvtmr.cgi", body, connection=connection)
            self.assertEqual(reply.json()["status"], "ok")
        self.assertEqual(len(self.state.sessions()), 3)

    def test_lost_session_is_http_403(self):
        session = self.login("jiro", "jiro-pass")
        self.seed("expire")
        reply = self.session_call("wmconf.cgi", "constructmsetcmduserinfo", [("id", "1")], session)
        self.assertEqual((reply.status, reply.reason), (403, "Forbidden"))

    def test_faults_through_the_web_server(self):
        session = self.login("jiro", "jiro-pass")
        cases = [
            ({"kind": "status"}, 500, b"error 500\n"),
            ({"kind": "empty"}, 200, b""),
            ({"kind": "ng", "errorno": -110, "errormessage": "a<br>b"}, 200,
             '{"status": "ng", "errorno": -110, "errormessage": "a<br>b"}'.encode()),
            ({"kind": "refuse"}, None, None),
        ]
        for rule, status, body in cases:
            with self.subTest(rule):
                self.add_fault(count=1, **rule)
                if rule["kind"] == "refuse":
                    reply = self.call("hvtmr.cgi", form("certify", [("UserID", "jiro"), ("_word", "jiro-pass")]))
                    self.assertEqual(reply.json()["errorno"], -12)
                    continue
                reply = self.session_call("wmconf.cgi", "constructmsetcmduserinfo", [("id", "1")], session)
                self.assertEqual((reply.status, reply.body), (status, body))

    def test_slow_reply_outlasts_a_short_client_timeout(self):
        self.add_fault(kind="slow", seconds=1.0, count=1)
        connection = self.connection(timeout=0.3)
        self.addCleanup(connection.close)
        started = time.monotonic()
        with self.assertRaises(socket.timeout):
            self.call("hvtmr.cgi", form("certify", [("UserID", "jiro"), ("_word", "jiro-pass")]),
                      connection=connection)
        self.assertLess(time.monotonic() - started, 1.0)

    def test_basic_authorization_is_logged_masked(self):
        header = "Basic " + base64.b64encode(b"gate:keeper").decode()
        self.call("hvtmr.cgi", form("certify", [("UserID", "jiro"), ("_word", "jiro-pass")]),
                  headers={"Authorization": header})
        self.assertEqual(self.requests()[-1]["headers"]["Authorization"], "Basic gate:********")

    def test_cookie_with_other_cookies(self):
        session = self.login("jiro", "jiro-pass")
        cookie = "a=b; hvqSid=" + encode_cookie(session[0]) + "; c=d"
        reply = self.call("wmconf.cgi", form("constructmsetcmduserinfo", [("id", "1")], session), cookie)
        self.assertEqual(reply.json()["status"], "ok")


class OtherBasePathTest(ServedTestCase):
    base_path = "/gw"

    def test_programs_under_the_base_path_only(self):
        self.login("jiro", "jiro-pass")
        self.assertEqual(self.requests()[-1]["scriptName"], "/gw/hvtmr.cgi")
        connection = self.connection()
        self.addCleanup(connection.close)
        connection.request("POST", "/cgi-bin/hvtm/hvtmr.cgi", b"cmd=certify")
        self.assertEqual(connection.getresponse().status, 404)


if __name__ == "__main__":
    unittest.main()
