"""The stand-in run as a child with a CGI environment and the body on stdin."""

import base64
import json
import os
import subprocess
import time
import unittest

from standin_support import GROUPWARE, LocalTestCase, encode_cookie, encode_param, form
from tamber_standin.faults import FaultError


class LoginTest(LocalTestCase):
    def test_accepted_login_opens_a_session(self):
        reply = self.call("hvtmr.cgi", form("certify", [("UserID", "taro"), ("_word", "taro pass&=+/%")]))
        self.assertEqual((reply.status, reply.content_type), (200, "application/json; charset=UTF-8"))
        self.assertTrue(reply.raw.startswith(b"Content-Type: application/json; charset=UTF-8\r\n\r\n"))
        data = reply.json()
        self.assertEqual(data["status"], "ok")
        self.assertEqual(data["id"], self.user_id("taro"))
        self.assertRegex(data["rssid"], r"^[0-9a-f]{32}$")
        self.assertRegex(data["STOKEN"], r"^T[0-9a-f]{16}$")
        self.assertEqual(self.state.sessions()[data["rssid"]]["user"], self.user_id("taro"))

    def test_empty_password_is_a_password(self):
        self.login("saburo", "")

    def test_refused_logins(self):
        cases = [
            ("wrong password", [("UserID", "taro"), ("_word", "taro pass")]),
            ("unknown login", [("UserID", "nobody"), ("_word", "x")]),
            ("no password field", [("UserID", "saburo")]),
            ("no login field", [("_word", "admin-pass")]),
            ("plus sent unescaped", [("UserID", "taro")]),
        ]
        for name, fields in cases:
            with self.subTest(name):
                body = form("certify", fields)
                if name == "plus sent unescaped":
                    body += "&_word=taro%20pass%26%3D+%2F%25"
                reply = self.call("hvtmr.cgi", body)
                self.assertEqual(reply.status, 200)
                data = reply.json()
                self.assertEqual(data["status"], "ng")
                self.assertEqual(data["errorno"], -12)
                self.assertIn("<br>", data["errormessage"])
        self.assertEqual(self.state.sessions(), {})


class SessionTest(LocalTestCase):
    def setUp(self):
        super().setUp()
        self.session = self.login("jiro", "jiro-pass")
        self.info = [("id", self.user_id("jiro"))]

    def test_valid_session_is_answered(self):
        reply = self.session_call("wmconf.cgi", "constructmsetcmduserinfo", self.info, self.session)
        self.assertEqual(reply.json()["status"], "ok")
        self.assertEqual(self.requests()[-1]["session"], "ok")

    def test_lost_sessions_are_answered_403(self):
        sid, token = self.session
        body = form("constructmsetcmduserinfo", self.info, self.session)
        cases = [
            ("no cookie", body, None),
            ("unknown session", form("constructmsetcmduserinfo", self.info, ("f" * 32, token)),
             "hvqSid=" + "f" * 32),
            ("cookie differs from rssid", body, "hvqSid=" + "0" * 32),
            ("token missing", form("constructmsetcmduserinfo", self.info, (sid, "Twrong")), "hvqSid=" + sid),
            ("no rssid", "cmd=constructmsetcmduserinfo&id=1", "hvqSid=" + sid),
        ]
        for why, sent, cookie in cases:
            with self.subTest(why):
                reply = self.call("wmconf.cgi", sent, cookie)
                self.assertEqual((reply.status, reply.reason), (403, "Forbidden"))
                self.assertTrue(reply.raw.startswith(b"Status: 403 Forbidden\r\n"))
                self.assertEqual(self.requests()[-1]["session"], why)

    def test_expired_sessions_are_answered_403_until_a_new_login(self):
        self.seed("expire", "--login", "jiro")
        reply = self.session_call("wmconf.cgi", "constructmsetcmduserinfo", self.info, self.session)
        self.assertEqual(reply.status, 403)
        session = self.login("jiro", "jiro-pass")
        reply = self.session_call("wmconf.cgi", "constructmsetcmduserinfo", self.info, session)
        self.assertEqual(reply.json()["status"], "ok")

    def test_expire_of_one_login_keeps_the_others(self):
        other = self.login("admin", "admin-pass")
        self.assertEqual(self.seed("expire", "--login", "jiro").stdout, "1\n")
        reply = self.session_call("wmconf.cgi", "constructmsetcmduserinfo", self.info, other)
        self.assertEqual(reply.status, 200)

    def test_session_ids_with_characters_that_need_escaping(self):
        self.seed("option", "sessionIdStyle", "base64")
        session = self.login("jiro", "jiro-pass")
        self.assertRegex(session[0], r"[+/=]")
        self.assertRegex(session[1], r"[+/=]")
        reply = self.session_call("wmconf.cgi", "constructmsetcmduserinfo", self.info, session)
        self.assertEqual(reply.json()["status"], "ok")
        entry = self.requests()[-1]
        self.assertIn("%2B", entry["cookieHeader"])
        self.assertIn("%2F", entry["cookieHeader"])
        self.assertEqual(entry["cookies"]["hvqSid"], session[0])
        self.assertEqual(entry["fields"]["rssid"], session[0])
        self.assertEqual(entry["fields"][session[1]], "1")


    def test_unescaped_plus_in_the_cookie_is_a_space(self):
        self.seed("option", "sessionIdStyle", "base64")
        session = self.login("jiro", "jiro-pass")
        self.assertIn("+", session[0])
        raw_cookie = "hvqSid=" + encode_cookie(session[0]).replace("%2B", "+")
        reply = self.call("wmconf.cgi", form("constructmsetcmduserinfo", self.info, session), raw_cookie)
        self.assertEqual(reply.status, 403)
        self.assertEqual(self.requests()[-1]["session"], "cookie differs from rssid")

    def test_session_is_checked_before_the_command(self):
        for cgi, command in (("hvtmr.cgi", "nosuchcmd"), ("wmconf.cgi", "setcmdusers")):
            with self.subTest(cgi=cgi, command=command):
                reply = self.call(cgi, form(command, self.info))
                self.assertEqual(reply.status, 403)
                self.assertEqual(self.requests()[-1]["session"], "no cookie")

    def test_lost_session_answered_with_an_empty_reply(self):
        self.seed("option", "lostSession", "empty")
        reply = self.call("wmconf.cgi", form("constructmsetcmduserinfo", self.info))
        self.assertEqual((reply.status, reply.body), (200, b""))
        reply = self.session_call("wmconf.cgi", "constructmsetcmduserinfo", self.info, self.session)
        self.assertEqual(reply.json()["status"], "ok")


class BasicAuthTest(LocalTestCase):
    def test_demanded_credentials(self):
        self.seed("option", "basicAuth", "gate:Gate pass:1")
        body = form("certify", [("UserID", "jiro"), ("_word", "jiro-pass")])
        cases = [
            ("none", None, 401),
            ("wrong password", "Basic " + base64.b64encode(b"gate:other").decode(), 401),
            ("another scheme", "Bearer abc", 401),
            ("not base64", "Basic ***", 401),
            ("right", "Basic " + base64.b64encode("gate:Gate pass:1".encode()).decode(), 200),
        ]
        for name, authorization, status in cases:
            with self.subTest(name):
                env = {} if authorization is None else {"HTTP_AUTHORIZATION": authorization}
                reply = self.run_program("hvtmr.cgi", body, extra_env=env)
                self.assertEqual(reply.status, status)
                if status == 401:
                    self.assertIn(b'WWW-Authenticate: Basic realm="groupware"\r\n', reply.raw)
                    self.assertEqual(self.requests()[-1]["session"], "unauthorized")
                else:
                    self.assertEqual(reply.json()["status"], "ok")


class UserInfoTest(LocalTestCase):
    def test_name_and_level(self):
        session = self.login("taro", "taro pass&=+/%")
        cases = [
            ("admin", {"status": "ok", "id": self.user_id("admin"), "Name": "管理 花子", "level": "1"}),
            ("taro", {"status": "ok", "id": self.user_id("taro"), "Name": "山田 太郎", "level": "0"}),
        ]
        for login, expected in cases:
            with self.subTest(login):
                reply = self.session_call(
                    "wmconf.cgi", "constructmsetcmduserinfo", [("id", self.user_id(login))], session)
                self.assertEqual(reply.json(), expected)
        data = self.session_call("wmconf.cgi", "constructmsetcmduserinfo", [("id", "999")], session).json()
        self.assertEqual((data["status"], data["errorno"]), ("ng", -20))

    def test_commands_belong_to_their_program(self):
        session = self.login("taro", "taro pass&=+/%")
        cases = [
            ("hvtmr.cgi", "constructmsetcmduserinfo"),
            ("wmconf.cgi", "setcmdusers"),
            ("hvtmr.cgi", "nosuchcmd"),
        ]
        for cgi, command in cases:
            with self.subTest(cgi=cgi, command=command):
                data = self.session_call(cgi, command, [("id", "1")], session).json()
                self.assertEqual((data["status"], data["errorno"]), ("ng", -1))

    def test_ascii_json_option(self):
        self.seed("option", "asciiJson", "true")
        session = self.login("taro", "taro pass&=+/%")
        reply = self.session_call("wmconf.cgi", "constructmsetcmduserinfo", [("id", self.user_id("taro"))],
                                  session)
        self.assertIn(b"\\u5c71\\u7530", reply.body)
        self.assertEqual(reply.json()["Name"], "山田 太郎")


class DirectoryTest(LocalTestCase):
    def setUp(self):
        super().setUp()
        self.session = self.login("admin", "admin-pass")

    def groups(self, parent, num=200, row=0, **extra):
        fields = [("fldsort", extra.get("fldsort", "SEQNO")), ("pgid", parent),
                  ("order", extra.get("order", "1")), ("num", num), ("row", row)]
        return self.session_call("hvtmr.cgi", "setcmdgroups", fields, self.session).json()

    def users(self, group, num=200, row=0, fldsort="SEQNO", order="1"):
        fields = [("fldsort", fldsort), ("gid", group), ("order", order), ("num", num), ("row", row)]
        return self.session_call("hvtmr.cgi", "setcmdusers", fields, self.session).json()

    @staticmethod
    def items(data):
        item = data["list"].get("item", [])
        return item if isinstance(item, list) else [item]

    def test_group_tree_level_by_level(self):
        top = self.groups("")
        self.assertEqual(top["allcnt"], "2")
        self.assertEqual([g["Name"] for g in self.items(top)], ["本社", "大阪支店"])
        hq = self.items(top)[0]
        self.assertEqual(hq, {"id": self.group_id("hq"), "Name": "本社", "Tel": "03-1111-0000",
                              "assigncount": "1"})
        second = self.groups(self.group_id("hq"))
        self.assertEqual([(g["Name"], g["assigncount"]) for g in self.items(second)],
                         [("営業部", "2"), ("開発部", "1")])
        third = self.groups(self.group_id("sales"))
        # One entry comes as a bare object.
        self.assertEqual(third["list"]["item"]["Name"], "東日本課")
        self.assertEqual(third["list"]["item"]["Tel"], "")
        leaf = self.groups(self.group_id("east"))
        self.assertEqual((leaf["allcnt"], leaf["list"]), ("0", {}))

    def test_every_group_under_every_parent(self):
        self.add_fault(kind="every_group")
        everyone = sorted(["本社", "大阪支店", "営業部", "開発部", "東日本課"])
        for parent in ("", self.group_id("hq"), self.group_id("east"), "999"):
            with self.subTest(parent=parent):
                data = self.groups(parent, fldsort="Name")
                self.assertEqual(data["allcnt"], "5")
                self.assertEqual([g["Name"] for g in self.items(data)], everyone)
        self.assertEqual(self.users("all")["allcnt"], "5", "other commands as usual")
        with self.assertRaises(FaultError):
            self.add_fault(kind="every_group", cmd="setcmdusers")

    def test_group_paging_and_order(self):
        cases = [
            ({"num": 1, "row": 0}, ["本社"]),
            ({"num": 1, "row": 1}, ["大阪支店"]),
            ({"num": 5, "row": 2}, []),
            ({"num": 0, "row": 0}, []),
            ({"num": 2, "row": 0, "order": "-1"}, ["大阪支店", "本社"]),
            ({"num": 2, "row": 0, "fldsort": "Name"}, sorted(["本社", "大阪支店"])),
        ]
        for args, names in cases:
            with self.subTest(args):
                data = self.groups("", **args)
                self.assertEqual(data["allcnt"], "2")
                self.assertEqual([g["Name"] for g in self.items(data)], names)

    def test_item_form_array_option(self):
        self.seed("option", "itemForm", "array")
        self.assertEqual(self.groups(self.group_id("sales"))["list"]["item"][0]["Name"], "東日本課")
        self.assertEqual(self.groups(self.group_id("east"))["list"], {"item": []})

    def test_user_lists_by_group(self):
        cases = [
            ("all", ["admin", "taro", "jiro", "saburo", "free"]),
            (self.group_id("sales"), ["taro", "jiro"]),
            (self.group_id("east"), ["saburo"]),
            (self.group_id("branch"), []),
            ("0", ["free"]),
            ("4711", []),
        ]
        for group, logins in cases:
            with self.subTest(group=group):
                data = self.users(group)
                self.assertEqual(data["status"], "ok")
                self.assertEqual(data["allcnt"], str(len(logins)))
                self.assertEqual([u["id"] for u in self.items(data)], [self.user_id(n) for n in logins])
        self.assertEqual(self.items(self.users("0"))[0], {"id": self.user_id("free"), "Name": "Free Agent"})

    def test_user_paging(self):
        logins = ["admin", "taro", "jiro", "saburo", "free"]
        cases = [
            (2, 0, logins[0:2]),
            (2, 2, logins[2:4]),
            (2, 4, logins[4:5]),
            (200, 5, []),
            (3, 1, logins[1:4]),
            (0, 0, []),
        ]
        for num, row, expected in cases:
            with self.subTest(num=num, row=row):
                data = self.users("all", num, row)
                self.assertEqual(data["allcnt"], "5")
                self.assertEqual([u["id"] for u in self.items(data)], [self.user_id(n) for n in expected])
        descending = self.users("all", 2, 0, order="-1")
        self.assertEqual([u["id"] for u in self.items(descending)],
                         [self.user_id("free"), self.user_id("saburo")])

    def test_bad_listing_parameters(self):
        cases = [
            {"num": "x"}, {"num": "-1"}, {"row": "1.5"}, {"row": ""}, {"fldsort": "Tel"}, {"order": "2"},
        ]
        for override in cases:
            with self.subTest(override):
                fields = dict([("fldsort", "SEQNO"), ("gid", "all"), ("order", "1"), ("num", "10"),
                               ("row", "0")], **override)
                data = self.session_call("hvtmr.cgi", "setcmdusers", list(fields.items()), self.session).json()
                self.assertEqual((data["status"], data["errorno"]), ("ng", -2))
        data = self.session_call("hvtmr.cgi", "setcmdusers", [("num", "1"), ("row", "0")], self.session).json()
        self.assertEqual(data["errorno"], -2)


class BulkDirectoryTest(LocalTestCase):
    seed_data = {"bulkUsers": [{"count": 201, "prefix": "user", "password": "pw"}]}

    def test_pages_of_a_large_directory(self):
        session = self.login("user201", "pw")
        fields = [("fldsort", "SEQNO"), ("gid", "all"), ("order", "1"), ("num", 200), ("row", 200)]
        data = self.session_call("hvtmr.cgi", "setcmdusers", fields, session).json()
        self.assertEqual(data["allcnt"], "201")
        self.assertEqual(data["list"]["item"], {"id": self.user_id("user201"), "Name": "ユーザー201"})


class MemoTest(LocalTestCase):
    def setUp(self):
        super().setUp()
        self.session = self.login("admin", "admin-pass")

    def test_memo_is_entered_and_kept(self):
        fields = [("reqdetail", "設定画面にアクセスしてください"), ("memo", "一行目\n二行目 & 100%"),
                  ("otherto", self.user_id("taro")), ("otherto", self.user_id("jiro"))]
        first = self.session_call("hvtmr.cgi", "memocmdentry", fields, self.session).json()
        second = self.session_call("hvtmr.cgi", "memocmdentry", fields[2:3], self.session).json()
        self.assertEqual((first, second), ({"status": "ok", "id": "1"}, {"status": "ok", "id": "2"}))
        memos = self.seed_json("memos")
        self.assertEqual(memos[0], {
            "id": "1", "from": self.user_id("admin"), "otherto": [self.user_id("taro"), self.user_id("jiro")],
            "whom": "", "reqid": "", "reqdetail": "設定画面にアクセスしてください",
            "memo": "一行目\n二行目 & 100%", "Tel": "",
        })
        self.assertIn("&reqdetail=" + encode_param("設定画面にアクセスしてください"), self.requests()[-2]["body"])

    def test_all_memo_fields(self):
        fields = [("whom", "山田様"), ("reqid", "R-1"), ("reqdetail", "d"), ("memo", "m"), ("Tel", "090"),
                  ("otherto", self.user_id("free"))]
        self.assertEqual(self.session_call("hvtmr.cgi", "memocmdentry", fields, self.session).json()["status"],
                         "ok")
        memo = self.seed_json("memos")[0]
        self.assertEqual([memo[k] for k in ("whom", "reqid", "reqdetail", "memo", "Tel")],
                         ["山田様", "R-1", "d", "m", "090"])

    def test_bad_recipients(self):
        cases = [("none", []), ("empty", [("otherto", "")]), ("unknown", [("otherto", "999")]),
                 ("one unknown", [("otherto", self.user_id("taro")), ("otherto", "999")])]
        for name, recipients in cases:
            with self.subTest(name):
                data = self.session_call("hvtmr.cgi", "memocmdentry", [("memo", "m")] + recipients,
                                         self.session).json()
                self.assertEqual((data["status"], data["errorno"]), ("ng", -30))
        self.assertEqual(self.seed_json("memos"), [])

    def test_memo_needs_a_session(self):
        reply = self.call("hvtmr.cgi", form("memocmdentry", [("otherto", self.user_id("taro"))]))
        self.assertEqual(reply.status, 403)


class FaultTest(LocalTestCase):
    def setUp(self):
        super().setUp()
        self.session = self.login("taro", "taro pass&=+/%")
        self.info = [("id", self.user_id("taro"))]

    def user_info(self):
        return self.session_call("wmconf.cgi", "constructmsetcmduserinfo", self.info, self.session)

    def test_refuse_fails_a_right_password(self):
        self.seed("fault", "refuse", "--login", "taro", "--count", "1")
        data = self.call("hvtmr.cgi", form("certify", [("UserID", "taro"), ("_word", "taro pass&=+/%")])).json()
        self.assertEqual((data["status"], data["errorno"]), ("ng", -12))
        self.login("jiro", "jiro-pass")
        self.login("taro", "taro pass&=+/%")

    def test_ng_with_number_and_text(self):
        self.seed("fault", "ng", "--cmd", "constructmsetcmduserinfo", "--errorno", "-110",
                  "--errormessage", "a<br>b<BR />c", "--count", "2")
        self.seed("fault", "ng", "--cmd", "setcmdusers", "--errorno", "E1")
        for _ in range(2):
            self.assertEqual(self.user_info().json(),
                             {"status": "ng", "errorno": -110, "errormessage": "a<br>b<BR />c"})
        self.assertEqual(self.user_info().json()["status"], "ok")
        self.assertEqual(self.seed_json("faults")[0]["errorno"], "E1")

    def test_skip_lets_the_first_requests_through(self):
        self.seed("fault", "status", "--cmd", "setcmdusers", "--skip", "1", "--count", "1")
        fields = [("fldsort", "SEQNO"), ("gid", "all"), ("order", "1"), ("num", 2), ("row", 0)]
        statuses = [self.session_call("hvtmr.cgi", "setcmdusers", fields, self.session).status for _ in range(3)]
        self.assertEqual(statuses, [200, 500, 200])
        self.assertEqual(self.user_info().status, 200)

    def test_expire_drops_sessions_once(self):
        self.seed("fault", "expire", "--cmd", "constructmsetcmduserinfo", "--count", "1")
        self.assertEqual(self.user_info().status, 403)
        self.assertEqual(self.requests()[-1]["fault"], "expire")
        self.session = self.login("taro", "taro pass&=+/%")
        self.assertEqual(self.user_info().status, 200)

    def test_answers_that_replace_the_reply(self):
        cases = [
            (["empty"], (200, "application/json; charset=UTF-8", b"")),
            (["status"], (500, "text/plain; charset=UTF-8", b"error 500\n")),
            (["status", "--status", "503", "--reason", "Busy", "--body", "later"],
             (503, "text/plain; charset=UTF-8", b"later")),
            (["status", "--status", "403"], (403, "text/plain; charset=UTF-8", b"error 403\n")),
            (["raw", "--body", "[1]"], (200, "application/json; charset=UTF-8", b"[1]")),
            (["raw", "--body", "<html>", "--content-type", "text/html"], (200, "text/html", b"<html>")),
        ]
        for args, (status, content_type, body) in cases:
            with self.subTest(args):
                self.seed("fault", *args, "--count", "1")
                reply = self.user_info()
                self.assertEqual((reply.status, reply.content_type, reply.body), (status, content_type, body))
                self.assertEqual(self.user_info().json()["status"], "ok")
        self.seed("fault", "status", "--status", "503", "--reason", "Busy", "--count", "1")
        self.assertTrue(self.user_info().raw.startswith(b"Status: 503 Busy\r\n"))

    def test_slow_answer(self):
        self.seed("fault", "slow", "--seconds", "0.4", "--count", "1")
        started = time.monotonic()
        reply = self.user_info()
        self.assertGreaterEqual(time.monotonic() - started, 0.4)
        self.assertEqual(reply.json()["status"], "ok")

    def test_delay_on_another_kind(self):
        self.seed("fault", "ng", "--delay", "0.3", "--count", "1")
        started = time.monotonic()
        self.assertEqual(self.user_info().json()["status"], "ng")
        self.assertGreaterEqual(time.monotonic() - started, 0.3)

    def test_megabyte_on_standard_error(self):
        self.seed("fault", "stderr", "--count", "1")
        reply = self.user_info()
        self.assertEqual(len(reply.errors), 1 << 20)
        self.assertEqual(reply.json()["status"], "ok")

    def test_output_without_the_empty_line(self):
        self.seed("fault", "no_blank_line", "--count", "1")
        reply = self.user_info()
        self.assertIsNone(reply.status)
        self.assertNotIn(b"\r\n\r\n", reply.raw)
        self.assertTrue(reply.raw.startswith(b"Content-Type: application/json; charset=UTF-8\r\n{"))

    def test_exit_before_reading_the_body(self):
        self.seed("fault", "exit", "--cgi", "wmconf.cgi", "--exit-code", "3", "--count", "1")
        big = form("constructmsetcmduserinfo", self.info + [("pad", "x" * (1 << 20))], self.session)
        reply = self.run_program("wmconf.cgi", big, "hvqSid=" + self.session[0])
        self.assertEqual((reply.exit_code, reply.raw), (3, b""))
        self.assertEqual(self.requests()[-1]["fault"], "exit")
        self.assertEqual(self.requests()[-1]["fields"], {})
        self.assertEqual(self.user_info().json()["status"], "ok")

    def test_filters(self):
        jiro = self.login("jiro", "jiro-pass")
        self.seed("fault", "ng", "--cgi", "hvtmr.cgi")
        self.seed("fault", "ng", "--login", "jiro")
        self.assertEqual(self.user_info().json()["status"], "ok")
        data = self.session_call("wmconf.cgi", "constructmsetcmduserinfo", self.info, jiro).json()
        self.assertEqual(data["status"], "ng")
        data = self.call("hvtmr.cgi", form("certify", [("UserID", "taro"), ("_word", "x")])).json()
        self.assertEqual(data, {"status": "ng", "errorno": -1, "errormessage": "エラーが発生しました。"})
        self.assertEqual(len(self.seed_json("faults", "--clear")), 0)
        self.assertEqual(self.user_info().json()["status"], "ok")


class RequestLogTest(LocalTestCase):
    def test_log_shows_what_was_sent_without_passwords(self):
        session = self.login("taro", "taro pass&=+/%")
        cookie = "other=1; hvqSid=" + encode_cookie(session[0])
        self.call("hvtmr.cgi", form("setcmdgroups", [("fldsort", "SEQNO"), ("pgid", ""), ("order", "1"),
                                                     ("num", 200), ("row", 0)], session), cookie)
        login, listing = self.requests()
        self.assertEqual(login["fields"], {"cmd": "certify", "UserID": "taro", "_word": "********"})
        self.assertEqual(login["body"], "cmd=certify&UserID=taro&_word=********")
        self.assertEqual((login["session"], login["status"], login["http"]), ("not needed", "ok", 200))
        self.assertEqual(listing["cmd"], "setcmdgroups")
        self.assertEqual(listing["fieldOrder"],
                         ["cmd", "rssid", session[1], "fldsort", "pgid", "order", "num", "row"])
        self.assertEqual(listing["fields"]["pgid"], "")
        self.assertEqual(listing["cookies"], {"other": "1", "hvqSid": session[0]})
        self.assertEqual(listing["cookieHeader"], cookie)
        self.assertEqual((listing["method"], listing["contentType"], listing["query"]), ("POST", None, ""))
        self.assertEqual(listing["contentLength"], str(len(listing["body"])))
        self.assertEqual((listing["session"], listing["user"]), ("ok", self.user_id("taro")))
        with open(os.path.join(self.state_dir, "requests.log"), encoding="utf-8") as handle:
            text = handle.read()
        self.assertNotIn("taro pass", text)
        self.assertNotIn(encode_param("taro pass&=+/%"), text)
        self.assertEqual(len(text.splitlines()), 2)
        for line in text.splitlines():
            json.loads(line)
        self.seed("log", "--clear")
        self.assertEqual(self.requests(), [])

    def test_headers_of_interest_and_authorization(self):
        env = {"HTTP_USER_AGENT": "Pellisync/2.26.4", "HTTP_PRAGMA": "no-cache",
               "HTTP_CACHE_CONTROL": "no-cache", "HTTP_AUTHORIZATION": "Basic dXNlcjpzZWNyZXQ="}
        self.run_program("hvtmr.cgi", form("certify", [("UserID", "taro"), ("_word", "x")]), extra_env=env)
        entry = self.requests()[-1]
        self.assertEqual(entry["headers"], {"User-Agent": "Pellisync/2.26.4", "Pragma": "no-cache",
                                            "Cache-Control": "no-cache", "Authorization": "Basic user:********"})
        self.assertEqual((entry["status"], entry["errorno"]), ("ng", -12))

    def test_get_reads_the_query(self):
        reply = self.run_program("hvtmr.cgi", b"", method="GET",
                                 extra_env={"QUERY_STRING": form("certify", [("UserID", "jiro"),
                                                                             ("_word", "jiro-pass")])})
        self.assertEqual(reply.json()["status"], "ok")
        self.assertEqual(self.requests()[-1]["method"], "GET")

    def test_program_without_state_directory(self):
        done = subprocess.run([os.path.join(GROUPWARE, "hvtmr.cgi")], input=b"",
                              env={"REQUEST_METHOD": "POST", "CONTENT_LENGTH": "0", "PATH": os.environ["PATH"]},
                              capture_output=True, check=False)
        self.assertTrue(done.stdout.startswith(b"Status: 500 Internal Server Error\r\n"))
        self.assertIn(b"TAMBER_STANDIN_DIR", done.stderr)


if __name__ == "__main__":
    unittest.main()
