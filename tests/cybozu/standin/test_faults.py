"""Fault switches and options: faults, refusals, other prefixes, missing
parts, malformed, DOCTYPE and hostile replies, HTTP errors, slow replies,
Basic authorization and CR LF line ends."""

import base64
import time
import unittest

import support
from support import envelope, headers, run_local

ACTION = "BaseGetUserVersions"


class FaultSwitchTest(support.StandinTest):
    def fault(self, kind, *members):
        self.tool("fault", kind, *members)

    def test_fault_and_refusal_answer_with_http_200(self):
        self.fault("fault", "--action", ACTION, "--code", "19108", "--diagnosis", "")
        self.fault("refuse", "--action", "BaseGetUsersById", "--count", "1")
        reply = self.call(ACTION)
        self.assertEqual((200, ("19108", "")), (reply.status, reply.fault()))
        self.assertEqual("19108", self.call("BaseGetUsersById").fault()[0])
        self.assertIsNone(self.call("BaseGetUsersById").fault(), "count 1 fired once")
        self.assertEqual(["fault", "refuse", None], [e["fault"] for e in self.log()])

    def test_skip_lets_requests_through_and_filters_match(self):
        self.fault("status", "--login", "admin", "--skip", "1", "--status", "503")
        self.assertEqual(200, self.call(ACTION).status, "another login")
        statuses = [self.call(ACTION, username="admin", password="admin-pass").status
                    for _ in range(3)]
        self.assertEqual([200, 503, 503], statuses)
        self.tool("faults", "--clear")
        self.assertEqual([], self.tool("faults"))

    def test_reply_shapes(self):
        cases = [
            (["prefix", "--prefix", ""], "<BaseGetUserVersionsResponse xmlns="),
            (["prefix", "--prefix", "ns1", "--envelope-prefix", "env"], "<env:Body><ns1:"),
            (["missing", "--part", "body"], None),
            (["missing", "--part", "returns"], "></base:BaseGetUserVersionsResponse>"),
            (["doctype"], '<!DOCTYPE soap:Envelope [<!ENTITY standin "declared">]>'),
            (["raw", "--body", "<a/>", "--content-type", "text/xml"], "<a/>"),
        ]
        for rule, text in cases:
            with self.subTest(rule=rule):
                self.tool("faults", "--clear")
                self.fault(*rule)
                reply = self.call(ACTION)
                self.assertEqual(200, reply.status)
                body = reply.body.decode()
                if text is not None:
                    self.assertIn(text, body)
                else:
                    self.assertNotIn("Body", body)
                if rule[0] != "raw":
                    reply.document()  # well-formed, DOCTYPE included

    def test_malformed_and_status_replies(self):
        self.fault("malformed", "--count", "1")
        reply = self.call(ACTION)
        self.assertEqual(200, reply.status)
        with self.assertRaises(support.ET.ParseError):
            reply.document()
        self.fault("status", "--reason", "Internal Server Error", "--body", "broken")
        reply = self.call(ACTION)
        self.assertEqual((500, b"broken"), (reply.status, reply.body))

    def test_slow_reply_waits(self):
        self.fault("slow", "--seconds", "1.5")
        started = time.monotonic()
        self.assertEqual(200, self.call(ACTION).status)
        self.assertGreaterEqual(time.monotonic() - started, 1.5)

    def test_local_program_answers_as_the_server_does(self):
        self.fault("fault", "--code", "12345", "--diagnosis", "理由", "--count", "2")
        body = envelope(ACTION)
        over_http = self.server.post("page=PApiBase", body, headers(ACTION, body))
        local = run_local(self.state_dir, "page=PApiBase", body)
        self.assertEqual(over_http.fault(), local.fault())
        self.assertEqual(("12345", "理由"), local.fault())


    def test_hostile_replies(self):
        def depth(element):
            return 1 + max((depth(child) for child in element), default=0)

        cases = [
            ("deep-fault", ".//diagnosis", lambda found: depth(found) - 1),
            ("deep-body", ".//{%s}Body/d" % support.soap.SOAP, depth),
            ("long-attribute", ".//{%s}Body/d" % support.soap.SOAP, lambda found: len(found.get("a"))),
            ("long-diagnosis", ".//diagnosis", lambda found: len(found.text)),
            ("empty-elements", ".//{%s}Body" % support.soap.SOAP, len),
            ("many-names", ".//{%s}Body" % support.soap.SOAP,
             lambda found: len({child.tag for child in found})),
        ]
        for shape, path, measure in cases:
            with self.subTest(shape=shape):
                self.tool("faults", "--clear")
                self.fault("hostile", "--shape", shape, "--size", "7")
                reply = self.call(ACTION)
                self.assertEqual(200, reply.status)
                self.assertEqual(7, measure(reply.document().find(path)))

    def test_event_ids_taken_away_or_replaced(self):
        add = ('<schedule_event id="-1" event_type="normal" version="-1" plan="p" allday="true"'
               ' start_only="false"><when><date start="2024-05-02" end="2024-05-02"/></when>'
               "</schedule_event>")
        change = ('<operation type="this" date="2024-05-06"><schedule_event id="9"'
                  ' event_type="repeat" plan="q" allday="false" start_only="false">'
                  '<repeat_info><condition type="week" start_date="2024-04-01"/></repeat_info>'
                  "</schedule_event></operation>")
        cases = [
            ([], "ScheduleAddEvents", add, ".//schedule_event", None),
            (["--event-id", "-1"], "ScheduleAddEvents", add, ".//schedule_event", "-1"),
            (["--event-id", ""], "ScheduleModifyRepeatEvents", change, ".//modified", ""),
        ]
        for members, action, parameters, path, expected in cases:
            with self.subTest(members=members, action=action):
                stored = set(self.state(support.store.SCHEDULE_FILE)["events"])
                self.fault("event-id", "--action", action, "--count", "1", *members)
                reply = self.call(action, "PApiSchedule", parameters=parameters)
                self.assertIsNone(reply.fault(), reply.body)
                self.assertEqual(expected, reply.document().find(path).get("id"))
                # The write itself was carried out: a new event is stored under its own id.
                added = set(self.state(support.store.SCHEDULE_FILE)["events"]) - stored
                self.assertEqual(1, len(added))
                self.assertTrue(added.pop().isdigit())
        original = reply.document().find(".//original")
        self.assertEqual("9", original.get("id"), "the event before the change keeps its id")


class OptionTest(support.StandinTest):
    def test_basic_authorization_when_asked_for(self):
        self.tool("option", "basicAuth", "gate:keeper")
        body = envelope(ACTION)
        self.assertEqual(401, self.server.post("page=PApiBase", body, headers(ACTION, body)).status)
        token = base64.b64encode(b"gate:keeper").decode()
        reply = self.server.post("page=PApiBase", body,
                                 headers(ACTION, body, Authorization="Basic " + token))
        self.assertEqual(200, reply.status)
        self.assertEqual("Basic gate:********", self.log()[-1]["headers"]["authorization"])

    def test_crlf_line_ends(self):
        self.tool("option", "crlf", "true")
        body = self.call(ACTION).body
        self.assertIn(b"\r\n", body)
        self.assertNotIn(b"\n", body.replace(b"\r\n", b""))

    def test_unknown_option_and_fault_kind_are_refused(self):
        for arguments in (("option", "colour", "red"), ("fault", "explode"),
                          ("fault", "missing", "--part", "header"),
                          ("fault", "hostile", "--shape", "wide"),
                          ("fault", "hostile", "--shape", "deep-body", "--size", "-1")):
            result = support.subprocess.run(
                [support.sys.executable, support.SEED, *arguments, "--dir", self.state_dir],
                capture_output=True, text=True)
            self.assertEqual(1, result.returncode, arguments)


if __name__ == "__main__":
    unittest.main()
