"""The stand-in's answers per action: directory, profiles, schedule reads and
writes, messages."""

import unittest
import xml.etree.ElementTree as ET

import support
from support import soap

BASE = soap.namespace("PApiBase")
SCHEDULE = soap.namespace("PApiSchedule")
MESSAGE = soap.namespace("PApiMessage")
PERIOD = 'start="2024-04-01T00:00:00Z" end="2024-05-31T00:00:00Z"'


class DirectoryTest(support.StandinTest):
    def test_users_by_login_name_and_by_id(self):
        returns = self.call("BaseGetUsersByLoginName",
                            parameters="<login_name>taro</login_name><login_name>none</login_name>"
                            ).returns("BaseGetUsersByLoginName", BASE)
        self.assertEqual([("2", "taro", "山田 太郎")],
                         [(u.get("key"), u.get("login_name"), u.get("name")) for u in returns])
        self.assertEqual(["10", "11"], [o.get("key") for o in returns[0].findall("organization")])

        returns = self.call("BaseGetUsersById",
                            parameters="<user_id>3</user_id><user_id>1</user_id><user_id>99</user_id>"
                            ).returns("BaseGetUsersById", BASE)
        self.assertEqual(["3", "1"], [u.get("key") for u in returns])
        self.assertEqual([0, 1], [len(u.findall("organization")) for u in returns])

    def test_versions_and_organisations_with_members(self):
        users = self.call("BaseGetUserVersions").returns("BaseGetUserVersions", BASE)
        self.assertEqual(["1", "2", "3"], [i.get("id") for i in users.findall("user_item")])
        orgs = self.call("BaseGetOrganizationVersions").returns("BaseGetOrganizationVersions",
                                                                BASE)
        self.assertEqual(["10", "11", "12"], [i.get("id") for i in orgs])

        returns = self.call("BaseGetOrganizationsById",
                            parameters="<organization_id>10</organization_id>"
                                       "<organization_id>12</organization_id>"
                            ).returns("BaseGetOrganizationsById", BASE)
        self.assertEqual([("10", "営業部"), ("12", "空の組織")],
                         [(o.get("key"), o.get("name")) for o in returns])
        self.assertEqual(["1", "2"], [u.get("id") for u in returns[0].findall("members/user")])
        self.assertIsNone(returns[1].find("members"))

    def test_profiles_with_and_without_the_system_profile(self):
        returns = self.call("ScheduleGetProfiles", "PApiSchedule",
                            attributes='include_system_profile="true"'
                            ).returns("ScheduleGetProfiles", SCHEDULE)
        personal, system = returns
        self.assertEqual(("personal_profile", "0", "会議", "8"),
                         (personal.tag, personal.get("show_sunday"), personal.get("plan_menu"),
                          personal.get("start_time_in_dayview")))
        self.assertEqual(("system_profile", "15"), (system.tag, system.get("event_reserve_unit")))
        returns = self.call("ScheduleGetProfiles", "PApiSchedule", username="admin",
                            password="admin-pass", attributes='include_system_profile="false"'
                            ).returns("ScheduleGetProfiles", SCHEDULE)
        self.assertEqual(["personal_profile"], [p.tag for p in returns])
        self.assertEqual("1", returns[0].get("show_sunday"))


class ScheduleTest(support.StandinTest):
    def events(self, action, **options):
        reply = self.call(action, "PApiSchedule", **options)
        self.assertIsNone(reply.fault(), reply.body)
        return reply.returns(action, SCHEDULE)

    def test_period_read_gives_the_users_events_in_the_period(self):
        self.assertEqual(["9", "10"], [e.get("id") for e in
                                       self.events("ScheduleGetEvents", attributes=PERIOD)])
        self.assertEqual(["9", "20"], [e.get("id") for e in self.events(
            "ScheduleGetEvents", username="admin", password="admin-pass",
            attributes='start="2024-06-01T00:00:00Z" end="2024-07-31T00:00:00Z"')])
        fault = self.call("ScheduleGetEvents", "PApiSchedule", attributes='start="x"').fault()
        self.assertEqual("20002", fault[0])

    def test_read_by_id_keeps_the_stored_element(self):
        events = self.events("ScheduleGetEventsById",
                             parameters="<event_id>10</event_id><event_id>77</event_id>")
        self.assertEqual(["10"], [e.get("id") for e in events])
        self.assertEqual("2024-05-01T00:30:00Z", events[0].find("when/datetime").get("start"))

    def test_add_modify_and_remove(self):
        added = self.events("ScheduleAddEvents", parameters=(
            '<schedule_event id="-1" event_type="normal" version="-1" plan="新規" allday="false"'
            ' start_only="false"><when><date start="2024-05-02" end="2024-05-02"/></when>'
            "</schedule_event>"))[0]
        self.assertEqual(("21", "1", "新規"), (added.get("id"), added.get("version"), added.get("plan")))
        modified = self.events("ScheduleModifyEvents", parameters=(
            '<schedule_event id="21" event_type="normal" plan="変更" allday="true"'
            ' start_only="false"/>'))[0]
        self.assertEqual(("21", "2", "変更"),
                         (modified.get("id"), modified.get("version"), modified.get("plan")))
        self.events("ScheduleRemoveEvents", parameters="<event_id>21</event_id>")
        self.assertNotIn("21", self.state(support.store.SCHEDULE_FILE)["events"])
        self.assertEqual("20003", self.call("ScheduleRemoveEvents", "PApiSchedule",
                                            parameters="<event_id>21</event_id>").fault()[0])

    def test_repeat_changes_answer_original_and_modified(self):
        change = ('<operation type="%s" date="2024-05-06"><schedule_event id="9"'
                  ' event_type="repeat" plan="変更" allday="false" start_only="false">'
                  '<repeat_info><condition type="week" start_date="2024-04-01"/></repeat_info>'
                  "</schedule_event></operation>")
        result = self.events("ScheduleModifyRepeatEvents", parameters=change % "this")[0]
        original, modified = result
        self.assertEqual(("original", "9", "modified", "21", "normal"),
                         (original.tag, original.get("id"), modified.tag, modified.get("id"),
                          modified.get("event_type")))
        self.assertEqual([("2024-05-06T00:00:00", "2024-05-07T00:00:00")],
                         [(x.get("start"), x.get("end")) for x in
                          original.findall("repeat_info/exclusive_datetimes/exclusive_datetime")])
        result = self.events("ScheduleModifyRepeatEvents", parameters=change % "all")[0]
        self.assertEqual(["9", "9"], [e.get("id") for e in result])
        self.assertEqual("2", result[1].get("version"))

    def test_removing_and_leaving_occurrences(self):
        self.events("ScheduleRemoveEventsFromRepeatEvent",
                    parameters='<operation event_id="9" type="after" date="2024-05-06"/>')
        stored = ET.fromstring(self.state(support.store.SCHEDULE_FILE)["events"]["9"])
        self.assertEqual("2024-05-05", stored.find("repeat_info/condition").get("end_date"))
        self.events("ScheduleLeaveEventsFromRepeatEvent",
                    parameters='<operation event_id="9" type="all" date=""/>')
        stored = ET.fromstring(self.state(support.store.SCHEDULE_FILE)["events"]["9"])
        self.assertEqual(["1"], [u.get("id") for u in stored.findall("members/member/user")])
        self.events("ScheduleLeaveEvents", username="admin", password="admin-pass",
                    parameters="<event_id>9</event_id>")
        self.assertNotIn("9", self.state(support.store.SCHEDULE_FILE)["events"])

    def test_a_failed_write_changes_nothing(self):
        before = self.state(support.store.SCHEDULE_FILE)
        fault = self.call("ScheduleModifyEvents", "PApiSchedule",
                          parameters='<schedule_event id="404" allday="false"/>').fault()
        self.assertEqual("20003", fault[0])
        self.assertEqual(before, self.state(support.store.SCHEDULE_FILE))


class MessageTest(support.StandinTest):
    def test_created_thread_is_kept_with_addressees_and_content(self):
        thread = ('<create_thread><thread id="-1" version="-1" subject="件名 &amp; &lt;b&gt;"'
                  ' confirm="false" snapshot="false" is_draft="false">'
                  '<addressee user_id="2" name="山田 太郎" deleted="false" confirmed="false"/>'
                  '<content body="一行目&#xA;二行目" html_body=""/></thread></create_thread>')
        reply = self.call("MessageCreateThreads", "PApiMessage", username="admin",
                          password="admin-pass", parameters=thread)
        self.assertEqual("1", reply.returns("MessageCreateThreads", MESSAGE)[0].get("id"))
        kept = self.state(support.store.MESSAGES_FILE)["threads"][0]
        self.assertEqual(("1", "件名 & <b>", "一行目\n二行目"),
                         (kept["sender"], kept["attributes"]["subject"], kept["content"]["body"]))
        self.assertEqual(["2"], [a["user_id"] for a in kept["addressees"]])

    def test_unknown_action_is_a_fault(self):
        self.assertEqual("20001", self.call("MessageGetThreads", "PApiMessage").fault()[0])


if __name__ == "__main__":
    unittest.main()
