"""The history pages and the administrator's calendar settings page in a real browser: the
administrator pages through the history of all users, a user through his own, and the
administrator saves a user's settings and reads that user's history."""

import datetime
import os
import unittest

from browser_harness import By, ConsoleBrowserTest

MARKUP = '<img src="x" id="markup"> 予定'


class HistoryTest(ConsoleBrowserTest):

    def setUp(self):
        super().setUp()
        self.taro = self.users_row("taro")["id"]
        self.hanako = self.users_row("hanako")["id"]
        self.sync.set_status(self.taro, 10)
        self.now = datetime.datetime.now().replace(microsecond=0)

    def settings(self, text):
        """Lines added to the section SETTINGS of the served qmsy.ini (read on every request)."""
        with open(os.path.join(self.console.root, "qmsy", "bin", "qmsy.ini"), "a", encoding="ascii") as ini:
            ini.write(text)

    def events(self, users_id, name, count, user_id=None):
        """`count` rows newer than the seeded ones, "<name> 1" the oldest."""
        for n in range(1, count + 1):
            self.sync.write_log(users_id, 30, "%s %d" % (name, n), code="1100", type=30,
                                when=self.now + datetime.timedelta(minutes=n), user_id=user_id)

    def details(self):
        return [cell.text for cell in self.browser.find_elements(By.CSS_SELECTOR, "#history td.detail")]

    def pager(self):
        return self.browser.find_element(By.ID, "pager").text

    def click_link(self, text):
        self.follow(self.browser.find_element(By.LINK_TEXT, text))

    def test_the_administrator_pages_through_the_history_of_all_users(self):
        self.settings("ADMIN_HISTORY_LIST_PAGE_SHOW_NUM=4\n")
        self.events(0, "event", 9, user_id=self.hanako)
        self.sync.write_log(0, 50, MARKUP, code="<b>", type=20,
                            when=self.now + datetime.timedelta(minutes=10))
        self.login("admin")
        self.click_link("全利用者の同期履歴")
        self.assertEqual([MARKUP, "event 9", "event 8", "event 7"], self.details())
        self.assertEqual([], self.browser.find_elements(By.ID, "markup"))
        first = self.browser.find_element(By.CSS_SELECTOR, "#history tr.log-row")
        self.assertIn("error", first.get_attribute("class"))
        self.assertEqual("エラー", first.find_element(By.CSS_SELECTOR, "td.type").text)
        self.assertEqual("<b>", first.find_element(By.CSS_SELECTOR, "td.code").text)
        self.assertTrue(self.pager().startswith("| 1 | 2 | 3 |"), self.pager())

        self.click_link("2")
        self.assertIn("page=ahl&page_no=2", self.browser.current_url)
        self.assertEqual(["event 6", "event 5", "event 4", "event 3"], self.details())
        self.click_link("管理者メニューへ")
        self.assertIn("全利用者の同期履歴", self.body_text())

    def test_a_user_pages_through_his_own_history(self):
        self.settings("USER_HISTORY_LIST_PAGE_SHOW_NUM=3\n")
        self.events(self.taro, "taro", 5)
        self.events(self.hanako, "hanako", 8)
        self.events(0, "system", 8)
        self.login("taro")
        self.click_link("同期履歴")
        self.assertEqual(["taro 5", "taro 4", "taro 3"], self.details())
        self.click_link("2")
        self.assertEqual(["taro 2", "taro 1"], self.details()[:2])
        self.assertTrue(all(not text.startswith(("hanako", "system")) for text in self.details()))
        # Another user's history is the administrator's page.
        self.open("auhl", uid=self.console.users["hanako"])
        self.assertEqual("管理者でなければ表示できません。", self.browser.find_element(By.ID, "message").text)
        self.open("uhl")
        self.click_link("戻る")
        self.assertEqual("同期停止中", self.browser.find_element(By.ID, "status").text)

    def test_the_administrator_saves_a_users_settings_and_reads_his_history(self):
        self.events(self.taro, "taro", 2)
        uid = self.console.users["taro"]
        self.login("admin")
        self.open("acs", uid=uid)
        self.assertEqual("山田 太郎", self.browser.find_element(By.ID, "user-name").text)
        self.browser.find_element(By.ID, "status-sync").click()
        self.browser.find_element(By.ID, "target-caldav").click()
        self.browser.find_element(By.ID, "calendar-url").send_keys("https://dav.example.test/taro/")
        self.follow(self.browser.find_element(By.ID, "update"))
        self.assertEqual("更新が完了しました。", self.browser.find_element(By.ID, "message").text)
        account = self.database(self.sync.user_file(self.taro, "user")).execute(
            "SELECT calendar_url, calendar_id, calendar_auth_type FROM user").fetchone()
        self.assertEqual(("https://dav.example.test/taro/", "", 0), tuple(account))
        self.assertEqual(20, self.users_row("taro")["status"])

        self.click_link("戻る")
        self.assertIn("page=acs&uid=%d" % uid, self.browser.current_url)
        self.assertEqual("https://dav.example.test/taro/",
                         self.browser.find_element(By.ID, "calendar-url").get_attribute("value"))
        self.click_link("同期履歴")
        self.assertEqual(["taro 2", "taro 1"], self.details()[:2])
        self.click_link("戻る")
        self.assertEqual("山田 太郎", self.browser.find_element(By.ID, "user-name").text)

        # A uid that names nobody leads back to the user list.
        self.open("acs", uid=999)
        self.assertEqual("ユーザが指定されていません。", self.browser.find_element(By.ID, "message").text)
        self.assertTrue(self.browser.find_element(By.LINK_TEXT, "戻る").get_attribute("href").endswith(
            "?page=aul"))


if __name__ == "__main__":
    unittest.main()
