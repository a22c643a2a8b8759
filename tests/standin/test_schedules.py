"""The stand-in's schedule commands, the multicmd envelope and the repeat rules.

The repeat rules are checked against python3-dateutil's recurrence rules, an
implementation written apart from the stand-in's.
"""

import datetime
import json
import random
import unittest
import urllib.parse

from dateutil import rrule

from standin_support import DIRECTORY_SEED, LocalTestCase, encode_cookie, encode_param, form
from tamber_standin import repeat, store


def store_of(state_dir):
    """The schedule store as saved."""
    return store.State(state_dir).schedules()

WEEKDAYS = (rrule.MO, rrule.TU, rrule.WE, rrule.TH, rrule.FR, rrule.SA, rrule.SU)
FIRST = datetime.date(2024, 1, 1)
LAST = datetime.date(2025, 12, 31)


def oracle(fields, first, last):
    """The rule's dates from `first` to `last` by dateutil."""
    start = repeat.parse_date(fields["startdate"])
    end = min(repeat.parse_date(fields["enddate"]), last)
    interval = int(fields["interval"])
    kind = fields["repeat"]
    options = {"interval": interval, "until": datetime.datetime.combine(end, datetime.time())}
    if kind == "d":
        rule = rrule.rrule(rrule.DAILY, dtstart=start, **options)
    elif kind == "w":
        mask = fields["everyweekday"]
        days = [WEEKDAYS[p] for p, flag in enumerate(mask) if flag == "1"]
        # Weeks are counted from the first marked day on or after the start.
        anchor = next(start + datetime.timedelta(i) for i in range(7)
                      if (start + datetime.timedelta(i)).weekday() in [d.weekday for d in days])
        rule = rrule.rrule(rrule.WEEKLY, dtstart=anchor, byweekday=days,
                           wkst=anchor.weekday(), **options)
    elif kind == "m" and not fields.get("everyweekday"):
        rule = rrule.rrule(rrule.MONTHLY, dtstart=start, bymonthday=start.day, **options)
    elif kind == "m":
        week = int(fields["everyweek"])
        day = WEEKDAYS[fields["everyweekday"].index("1")]
        rule = rrule.rrule(rrule.MONTHLY, dtstart=start,
                           byweekday=day(-1 if week == 9 else week), **options)
    else:
        rule = rrule.rrule(rrule.YEARLY, dtstart=start, bymonth=start.month,
                           bymonthday=start.day, **options)
    return [d.date() for d in rule if first <= d.date() <= last]


# Series of every kind, over the two years of the checks.
SERIES = [
    {"repeat": "d", "interval": "1", "startdate": "20240105", "enddate": "20240320"},
    {"repeat": "d", "interval": "3", "startdate": "20231230", "enddate": "20250110"},
    {"repeat": "w", "interval": "2", "everyweekday": "1010100", "startdate": "20240101",
     "enddate": "20241231"},
    {"repeat": "w", "interval": "2", "everyweekday": "1010000", "startdate": "20240103",
     "enddate": "20240630"},
    {"repeat": "w", "interval": "3", "everyweekday": "0000011", "startdate": "20240110",
     "enddate": "20251231"},
    {"repeat": "w", "interval": "1", "everyweekday": "0100000", "startdate": "20240102",
     "enddate": "20991231"},
    {"repeat": "m", "interval": "1", "startdate": "20240131", "enddate": "20251231"},
    {"repeat": "m", "interval": "2", "startdate": "20240130", "enddate": "20251231"},
    {"repeat": "m", "interval": "1", "startdate": "20240129", "enddate": "20250331"},
    {"repeat": "m", "interval": "1", "everyweekday": "0010000", "everyweek": "2",
     "startdate": "20240111", "enddate": "20251231"},
    {"repeat": "m", "interval": "1", "everyweekday": "0000100", "everyweek": "9",
     "startdate": "20240101", "enddate": "20251231"},
    {"repeat": "m", "interval": "1", "everyweekday": "1000000", "everyweek": "5",
     "startdate": "20240101", "enddate": "20251231"},
    {"repeat": "m", "interval": "3", "everyweekday": "0000001", "everyweek": "1",
     "startdate": "20240215", "enddate": "20251231"},
    {"repeat": "y", "interval": "1", "startdate": "20240229", "enddate": "20320301"},
    {"repeat": "y", "interval": "2", "startdate": "20230615", "enddate": "20991231"},
]


def random_series(rng):
    start = FIRST + datetime.timedelta(days=rng.randrange(-400, 500))
    end = start + datetime.timedelta(days=rng.randrange(0, 900))
    fields = {"repeat": rng.choice("dwmy"), "interval": str(rng.randint(1, 4)),
              "startdate": start.strftime("%Y%m%d"), "enddate": end.strftime("%Y%m%d")}
    if fields["repeat"] == "w":
        marked = rng.sample(range(7), rng.randint(1, 3))
        fields["everyweekday"] = "".join("1" if p in marked else "0" for p in range(7))
    elif fields["repeat"] == "m" and rng.random() < 0.5:
        marked = rng.randrange(7)
        fields["everyweekday"] = "".join("1" if p == marked else "0" for p in range(7))
        fields["everyweek"] = str(rng.choice([1, 2, 3, 4, 5, 9]))
    return fields


class RepeatRuleTest(unittest.TestCase):
    def test_series_agree_with_dateutil(self):
        rng = random.Random(2024)
        for fields in SERIES + [random_series(rng) for _ in range(300)]:
            with self.subTest(fields):
                self.assertEqual(repeat.rule_dates(fields, FIRST, LAST), oracle(fields, FIRST, LAST))

    def test_rules_that_give_no_dates(self):
        base = {"repeat": "d", "interval": "1", "startdate": "20240101", "enddate": "20240110"}
        cases = [
            ("interval 0", {"interval": "0"}),
            ("negative interval", {"interval": "-2"}),
            ("interval with letters", {"interval": "2x"}),
            ("empty interval", {"interval": ""}),
            ("start after end", {"startdate": "20240111"}),
            ("date with separators", {"startdate": "2024-01-01"}),
            ("listed dates", {"repeat": "r"}),
            ("six-day mask", {"repeat": "w", "everyweekday": "101010"}),
            ("week of the month 0", {"repeat": "m", "everyweekday": "0010000", "everyweek": "0"}),
            ("week of the month 7", {"repeat": "m", "everyweekday": "0010000", "everyweek": "7"}),
        ]
        for name, change in cases:
            with self.subTest(name):
                self.assertEqual(repeat.rule_dates(dict(base, **change), FIRST, LAST), [])
        self.assertEqual(len(repeat.rule_dates(dict(base, interval=" 2"), FIRST, LAST)), 5)


# Two users; schedules of every kind for taro, one secret schedule of admin's.
SEED = dict(DIRECTORY_SEED, schedules=[
    {"key": "single", "id": "101", "entry": "taro", "participants": ["taro", "jiro"],
     "startdate": "20240410", "starttime": "10:00", "endtime": "11:30", "detail": "定例会議",
     "memo": "a&b=c", "iconno": "3", "visitors": [{"officename": "本社", "Name": "山田", "members": "2"}]},
    {"key": "trip", "id": "102", "entry": "taro", "startdate": "20240412", "enddate": "20240416",
     "allday": True, "place": "大阪", "detail": "出張"},
    {"key": "weekly", "id": "103", "entry": "taro", "startdate": "20240401", "enddate": "20240430",
     "repeat": "w", "interval": "1", "everyweekday": "1000000", "starttime": "09:00",
     "endtime": "09:30", "detail": "朝会", "deleted": ["20240408"]},
    {"key": "listed", "id": "104", "entry": "taro", "startdate": "20240402", "enddate": "20240425",
     "repeat": "r", "dates": ["20240402", "20240425"], "detail": "点検"},
    {"key": "secret", "id": "105", "entry": "admin", "startdate": "20240410", "public_level": "secret"},
    {"key": "broken", "id": "106", "entry": "taro", "startdate": "20240410",
     "refError": {"errorno": -2, "errormessage": "読めません<br>再試行"}},
], scheduleSettings={"taro": {"unit": "15", "accessadd": "0"}})


class ScheduleCommandTest(LocalTestCase):
    seed_data = SEED

    def setUp(self):
        super().setUp()
        self.session = self.login("taro", "taro pass&=+/%")

    def command(self, name, fields):
        return self.session_call("hvtmr.cgi", name, fields, self.session).json()

    def multicmd(self, commands, session=None):
        session = session or self.session
        entries = []
        for number, members in enumerate(commands):
            inner = ",".join('"%s":"%s"' % (k, encode_param(v)) for k, v in members)
            entries.append('"%d":{%s}' % (number, inner))
        body = ("multicmd={" + ",".join(entries) + "}&rssid=" + encode_param(session[0]) + "&"
                + encode_param(session[1]) + "=1")
        return self.call("hvtmr.cgi", body, "hvqSid=" + encode_cookie(session[0]))

    def test_schedule_read_gives_the_whole_record(self):
        data = self.command("schref", [("sid", "101")])
        taro, jiro = self.user_id("taro"), self.user_id("jiro")
        self.assertEqual(data["status"], "ok")
        self.assertEqual((data["startdate"], data["enddate"], data["starttime"], data["endtime"]),
                         ("20240410", "20240410", "10:00", "11:30"))
        self.assertEqual((data["event"], data["place"], data["detail"], data["memo"]),
                         ("--", "--", "定例会議", "a&b=c"))
        self.assertEqual(data["pids"], {"item": [{"id": taro}, {"id": jiro}]})
        self.assertEqual(data["entry"]["id"], taro)
        self.assertEqual(data["iconno"], {"no": "3"})
        self.assertEqual(data["visitor"], {"item": {"officename": "本社", "Name": "山田", "members": "2"}})
        self.assertEqual((data["accessmod"], data["accessdel"], data["public_level"]), ("1", "1", "open"))
        self.assertNotIn("allday", data)
        self.assertEqual(self.command("schref", [("sid", "102")])["allday"], "1")
        listed = self.command("schref", [("sid", "104")])
        self.assertEqual(listed["dates"], {"item": [{"val": "20240402"}, {"val": "20240425"}]})

    def test_schedule_read_refusals(self):
        cases = [("105", -110, "この予定を参照する権限がありません。"),
                 ("999", -10008, "指定された予定は存在しません。"),
                 ("106", -2, "読めません<br>再試行")]
        for sid, errorno, message in cases:
            with self.subTest(sid):
                data = self.command("schref", [("sid", sid)])
                self.assertEqual((data["status"], data["errorno"], data["errormessage"]),
                                 ("ng", errorno, message))

    def test_list_shows_each_occurrence_in_the_view(self):
        data = self.command("schprivate", [("id", self.user_id("taro")), ("date", "20240401"),
                                           ("proc", "2w")])
        self.assertEqual(data["accessadd"], "0")
        items = [(i["sid"], i["startdate"], i["enddate"]) for i in data["slist"]["item"]]
        self.assertEqual(items, [
            ("103", "20240401", "20240401"), ("104", "20240402", "20240402"),
            ("106", "20240410", "20240410"), ("101", "20240410", "20240410"),
            ("102", "20240412", "20240416"),
        ])
        self.assertEqual(data["slist"]["item"][0]["repeat"], "w")
        day = self.command("schprivate", [("date", "20240425"), ("proc", "d")])
        self.assertEqual(day["slist"]["item"]["sid"], "104")
        empty = self.command("schprivate", [("date", "20240501"), ("proc", "w")])
        self.assertEqual(empty["slist"], {})
        # An empty id names no user: nothing listed, no permission to add, although the
        # session's user has a schedule that day.
        nobody = self.command("schprivate", [("id", ""), ("date", "20240425"), ("proc", "d")])
        self.assertEqual(nobody, {"status": "ok", "accessadd": "0", "slist": {}})
        for fields in ([("date", "2024041"), ("proc", "w")], [("date", "20240401"), ("proc", "m")]):
            with self.subTest(fields):
                self.assertEqual(self.command("schprivate", fields)["errorno"], -2)

    def test_settings(self):
        self.assertEqual(self.command("schpsetgen", []),
                         {"status": "ok", "unit": "15", "openperm": "1"})

    def test_multicmd_answers_each_command_under_its_number(self):
        reply = self.multicmd([[("cmd", "schpsetgen")],
                               [("cmd", "schref"), ("sid", "101")],
                               [("cmd", "schref"), ("sid", "105")],
                               [("cmd", "schprivate"), ("date", "20240415"), ("proc", "d")],
                               [("cmd", "nosuch")]])
        data = reply.json()
        self.assertEqual(data["status"], "ok")
        self.assertIn("servertime", data)
        self.assertEqual(data["0"]["unit"], "15")
        self.assertEqual(data["1"]["detail"], "定例会議")
        self.assertEqual(data["2"]["errorno"], -110)
        self.assertEqual([i["sid"] for i in data["3"]["slist"]["item"]], ["102", "103"])
        self.assertEqual(data["4"]["errorno"], -1)
        entry = self.requests()[-1]
        self.assertEqual(entry["cmd"], "multicmd")
        self.assertEqual([c["cmd"] for c in entry["commands"]],
                         ["schpsetgen", "schref", "schref", "schprivate", "nosuch"])
        self.assertEqual(entry["commands"][3], {"number": "3", "cmd": "schprivate",
                                                "date": "20240415", "proc": "d"})

    def test_multicmd_faults_per_command_and_at_the_root(self):
        self.add_fault(kind="ng", cmd="schref", sid="103", errorno=-2, errormessage="x<br>y")
        self.add_fault(kind="root_ng", errorno=-9, errormessage="root<br>fail", count=1)
        data = self.multicmd([[("cmd", "schref"), ("sid", "101")],
                              [("cmd", "schref"), ("sid", "103")]]).json()
        self.assertEqual((data["status"], data["errorno"], data["errormessage"]),
                         ("ng", -9, "root<br>fail"))
        self.assertEqual(data["0"]["status"], "ok")
        self.assertEqual((data["1"]["status"], data["1"]["errormessage"]), ("ng", "x<br>y"))
        again = self.multicmd([[("cmd", "schref"), ("sid", "101")]]).json()
        self.assertEqual(again["status"], "ok", "the root rule fired once")
        plain = self.command("schref", [("sid", "103")])
        self.assertEqual(plain["errorno"], -2, "a plain request is matched by its sid too")

    def test_dropped_answers_leave_the_root_ok(self):
        self.add_fault(kind="drop", cmd="schref", sid="103", count=1)
        data = self.multicmd([[("cmd", "schref"), ("sid", "101")],
                              [("cmd", "schref"), ("sid", "103")]]).json()
        self.assertEqual(data["status"], "ok")
        self.assertEqual(data["0"]["status"], "ok")
        self.assertNotIn("1", data)
        self.assertEqual(self.requests()[-1]["status"], "ok")
        plain = self.command("schref", [("sid", "103")])
        self.assertEqual(plain["status"], "ok", "a plain request is never dropped")
        again = self.multicmd([[("cmd", "schref"), ("sid", "101")],
                               [("cmd", "schref"), ("sid", "103")]]).json()
        self.assertIn("1", again, "the rule fired once")

    def test_bad_envelopes_and_sessions(self):
        sid, token = self.session
        suffix = "&rssid=" + encode_param(sid) + "&" + encode_param(token) + "=1"
        cookie = "hvqSid=" + encode_cookie(sid)
        for envelope in ('{"0":{"sid":"1"}}', '[1]', '{"a":{"cmd":"schref"}}', "{",
                         urllib.parse.quote('{"0":{"cmd":"schpsetgen"}}')):
            with self.subTest(envelope):
                data = self.call("hvtmr.cgi", "multicmd=" + envelope + suffix, cookie).json()
                self.assertEqual((data["status"], data["errorno"]), ("ng", -2))
        reply = self.call("hvtmr.cgi", 'multicmd={"0":{"cmd":"schpsetgen"}}' + suffix)
        self.assertEqual(reply.status, 403, "the envelope needs the session like any command")


class ScheduleWriteTest(LocalTestCase):
    seed_data = SEED

    def setUp(self):
        super().setUp()
        self.session = self.login("taro", "taro pass&=+/%")
        self.set_settings(accessadd="1")

    def set_settings(self, **values):
        with self.state.locked():
            store = self.state.schedules()
            store["settings"].setdefault(self.user_id("taro"), {}).update(values)
            self.state.save_schedules(store)

    def command(self, name, fields, session=None):
        return self.session_call("hvtmr.cgi", name, fields, session or self.session).json()

    def read(self, sid):
        return self.command("schref", [("sid", sid)])

    def stored(self, sid):
        return next((s for s in store_of(self.state_dir)["schedules"] if s["id"] == sid), None)

    def test_entry_adds_a_schedule_that_reads_back(self):
        jiro = self.user_id("jiro")
        fields = [("startdate", "20240401"), ("rependtimes", "3"), ("starttime", "09:00"),
                  ("endtime", "10:00"), ("event", "--"), ("Detail", "a&b=c+d"), ("place", "本社"),
                  ("Other", ""), ("Memo", "メモ"), ("outflg", "2"), ("reserve", "1"),
                  ("public_level", ""), ("pids", self.user_id("taro")), ("pids", jiro),
                  ("interval", "1"), ("everyweekday", "1010000"), ("repeat", "w"),
                  ("visit_location", "東京"), ("visit_officename1", "A社"), ("visit_members1", "2"),
                  ("visit_Name1", "甲"), ("visit_officename10", "J社"), ("visit_members10", ""),
                  ("visit_Name10", "癸"), ("visit_officename2", "B社"), ("visit_members2", "1"),
                  ("visit_Name2", "乙")]
        reply = self.command("schcmdentry", fields)
        self.assertEqual(reply["status"], "ok", reply)
        data = self.read(reply["sid"])
        self.assertEqual((data["startdate"], data["enddate"]), ("20240401", "20240408"),
                         "the third repetition: Monday, Wednesday, Monday")
        self.assertEqual((data["detail"], data["event"], data["place"], data["memo"]),
                         ("a&b=c+d", "--", "本社", "メモ"))
        self.assertEqual((data["outflg"], data["reserve"], data["public_level"]), ("1", "0", "open"))
        self.assertEqual([v["officename"] for v in data["visitor"]["item"]], ["A社", "B社", "J社"])
        self.assertEqual(data["pids"], {"item": [{"id": self.user_id("taro")}, {"id": jiro}]})
        self.assertEqual(self.stored(reply["sid"])["fields"]["visit_location"], "東京")
        again = self.command("schcmdentry", [("startdate", "20240402"), ("enddate", "20240402"),
                                             ("Detail", "x"), ("repeat", "")])
        self.assertEqual(self.read(again["sid"])["pids"], {"item": {"id": self.user_id("taro")}})
        self.assertEqual(int(again["sid"]), int(reply["sid"]) + 1)

    def test_entry_refusals(self):
        base = [("startdate", "20240401"), ("enddate", "20240401"), ("repeat", "")]
        cases = [
            ("no add permission", {"accessadd": "0"}, [], -2101),
            ("secret without openperm", {"openperm": "0"}, [("public_level", "secret")], -2123),
            ("old secret level", {"openperm": "0"}, [("level", "1")], -2123),
            ("viewers without openperm", {"openperm": "0"}, [("public_level", "permission")], -2124),
            ("end before start", {}, [("enddate", "20240331")], -2),
            ("unknown participant", {}, [("pids", "999")], -2),
            ("unknown schedule", {}, [("sid", "999")], -10008),
            ("not a participant", {}, [("sid", "105")], -110),
        ]
        for name, settings, extra, errorno in cases:
            with self.subTest(name):
                self.set_settings(**dict({"accessadd": "1", "openperm": "1"}, **settings))
                fields = [f for f in base if f[0] not in dict(extra)] + extra
                reply = self.command("schcmdentry", fields)
                self.assertEqual((reply["status"], reply["errorno"]), ("ng", errorno), reply)
        self.set_settings(openperm="0")
        sent = self.command("schcmdentry", base + [("public_level", "")])
        self.assertEqual(sent["status"], "ok", "an empty public level is open to all")

    def test_entry_changes_the_series_or_one_occurrence(self):
        form = [("startdate", "20240401"), ("enddate", "20240430"), ("Detail", "新朝会"),
                ("interval", "1"), ("everyweekday", "1000000"), ("repeat", "w")]
        whole = self.command("schcmdentry", [("sid", "103"), ("modkind", "3")] + form)
        self.assertEqual((whole["status"], whole["sid"]), ("ok", "103"))
        self.assertEqual(self.read("103")["detail"], "新朝会")
        self.assertEqual(self.stored("103")["deleted"], ["20240408"])
        one = self.command("schcmdentry", [("sid", "103"), ("modkind", "1"), ("seldate", "20240415"),
                                           ("startdate", "20240415"), ("enddate", "20240415"),
                                           ("Detail", "臨時"), ("repeat", "w")])
        self.assertNotEqual(one["sid"], "103")
        self.assertEqual((self.read(one["sid"])["repeat"], self.read(one["sid"])["detail"]), ("", "臨時"))
        self.assertEqual(self.stored("103")["deleted"], ["20240408", "20240415"])
        later = self.command("schcmdentry", [("sid", "103"), ("modkind", "2"), ("seldate", "20240422")]
                             + form)
        self.assertEqual(self.read("103")["enddate"], "20240421")
        self.assertEqual(self.read(later["sid"])["startdate"], "20240422")

    def test_delete(self):
        cases = [
            ("103", [("modkind", "1"), ("seldate", "20240415")], "deleted", ["20240408", "20240415"]),
            ("104", [("modkind", "1"), ("seldate", "20240425")], "dates", ["20240402"]),
            ("103", [("modkind", "2"), ("seldate", "20240422")], "enddate", "20240421"),
            ("102", [("modkind", "1"), ("seldate", "20240413")], None, None),
            ("103", [("modkind", "3")], None, None),
        ]
        for sid, extra, member, expected in cases:
            with self.subTest(sid=sid, extra=extra):
                reply = self.command("schdel", [("sid", sid)] + extra + [("message", ""),
                                                                         ("sendhowto", "4")])
                self.assertEqual(reply, {"status": "ok"})
                record = self.stored(sid)
                if member is None:
                    self.assertIsNone(record, "a schedule without repeat goes whole")
                else:
                    self.assertEqual(record.get(member, record["fields"].get(member)), expected)
        for sid, errorno in (("999", -10008), ("105", -110)):
            self.assertEqual(self.command("schdel", [("sid", sid)])["errorno"], errorno)

    def test_edit_page(self):
        with self.state.locked():
            store = self.state.schedules()
            schedules_record = next(s for s in store["schedules"] if s["id"] == "101")
            schedules_record["fields"].update({"visit_contact": "佐藤 <営業>", "visit_location": "A&B",
                                               "visit_note": 'say "hi"'})
            self.state.save_schedules(store)
        page = self.command("schmod", [("sid", "101")])["html"]
        self.assertIn('<div id="sch-entry"', page)
        self.assertIn('<input value="佐藤 &lt;営業&gt;" type="hidden" name="visit_contact" '
                      'data-name="佐藤 &lt;営業&gt;" />', page)
        self.assertIn('<input value="A&amp;B" type="hidden" name="visit_location" />', page)
        self.assertIn('<input value="say &quot;hi&quot;" type="hidden" name="visit_note" />', page)
        jiro = self.login("jiro", "jiro-pass")
        for sid, errorno in (("102", -2179), ("105", -110), ("999", -10008)):
            with self.subTest(sid):
                self.assertEqual(self.command("schmod", [("sid", sid)], jiro)["errorno"], errorno)

    def test_lost_answer_after_the_write(self):
        for status in (None, 502):
            with self.subTest(status):
                before = len(store_of(self.state_dir)["schedules"])
                self.add_fault(kind="lost", cmd="schcmdentry", count=1,
                               **({} if status is None else {"status": status}))
                body = form("schcmdentry", [("startdate", "20240401"), ("enddate", "20240401")],
                            self.session)
                reply = self.call("hvtmr.cgi", body, "hvqSid=" + encode_cookie(self.session[0]))
                self.assertEqual((reply.status, reply.body), (status or 200, b""))
                self.assertEqual(self.requests()[-1]["fault"], "lost")
                self.assertEqual(len(store_of(self.state_dir)["schedules"]), before + 1)

    def test_hang_up_after_the_write(self):
        self.add_fault(kind="hangup", cmd="schcmdentry", count=1)
        body = form("schcmdentry", [("startdate", "20240401"), ("enddate", "20240401")], self.session)
        reply = self.call("hvtmr.cgi", body, "hvqSid=" + encode_cookie(self.session[0]))
        self.assertEqual((reply.status, reply.raw, reply.exit_code), (None, b"", 0))
        self.assertEqual((self.requests()[-1]["fault"], self.requests()[-1]["http"]), ("hangup", None))
        self.assertEqual(len(store_of(self.state_dir)["schedules"]), len(SEED["schedules"]) + 1)


class ScheduleSeedTest(LocalTestCase):
    seed_data = SEED

    def test_occurrences_tool_and_ids(self):
        self.assertEqual(self.ids["schedules"]["weekly"], "103")
        data = self.seed_json("occurrences", "--from", "20240401", "--to", "20240430")
        self.assertEqual(data["103"]["rule"], ["20240401", "20240408", "20240415", "20240422",
                                               "20240429"])
        self.assertEqual(data["103"]["listed"], ["20240401", "20240415", "20240422", "20240429"])
        self.assertEqual(data["102"], {"rule": [], "listed": ["20240412"]})

    def test_bad_schedules_are_refused(self):
        cases = [
            {"entry": "nobody", "startdate": "20240101"},
            {"entry": "taro"},
            {"entry": "taro", "startdate": "20240101", "detial": "typo"},
            {"entry": "taro", "startdate": "20240101", "id": "101"},
        ]
        for schedule in cases:
            with self.subTest(schedule):
                done = self.seed("load", "-", input=json.dumps({"schedules": [schedule]}),
                                 check=False)
                self.assertEqual(done.returncode, 1)
                self.assertIn("seed.py:", done.stderr)


if __name__ == "__main__":
    unittest.main()
