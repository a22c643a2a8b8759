"""Two tabs of one browser with two accounts: a form typed for one account never lands in the
other, whichever way the person goes back after the refusal."""

import unittest

from browser_harness import By, ConsoleBrowserTest

REFUSED = "不正なリクエストです。ページを開き直してください。"
TARO_URL = "https://taro.example.test/cal/"


class TwoAccountsTest(ConsoleBrowserTest):
    def setUp(self):
        super().setUp()
        # The administrator's first login registered both disabled; enable them.
        for login in ("taro", "hanako"):
            self.sync.set_status(self.users_row(login)["id"], 10)

    def element(self, element_id):
        return self.browser.find_element(By.ID, element_id)

    def submit(self):
        self.follow(self.element("update"))

    def calendar_url(self, login):
        """The calendar URL stored for `login`; None without an account row."""
        rows = self.database(self.sync.user_file(self.users_row(login)["id"], "user")).execute(
            "SELECT calendar_url FROM user").fetchall()
        return rows[0]["calendar_url"] if rows else None

    def type_taros_calendar(self):
        self.element("target-caldav").click()
        self.element("calendar-url").send_keys(TARO_URL)
        self.element("calendar-id").send_keys("taro-id")

    def refused_in_hanakos_session(self):
        """taro's settings typed in the first tab, hanako logged in in a second, the save
        sent from the first: the refusal is shown there."""
        self.login("taro", via="form")
        self.type_taros_calendar()
        first = self.browser.current_window_handle
        self.browser.switch_to.new_window("tab")
        self.login("hanako", via="link")
        self.browser.switch_to.window(first)
        self.submit()
        self.assertEqual(REFUSED, self.element("message").text)

    def assert_nothing_stored(self):
        self.assertIn(self.calendar_url("hanako"), (None, ""))
        self.assertIn(self.calendar_url("taro"), (None, ""))

    def test_the_way_back_loads_the_page_afresh(self):
        self.refused_in_hanakos_session()
        back = self.element("back")
        self.assertEqual(self.console.console_url + "?page=cs", back.get_attribute("href"))
        self.assertNotEqual("history", back.get_attribute("data-back"))
        self.follow(back)
        # hanako's page as stored: none of taro's typing, her account in the form.
        self.assertEqual(self.console.console_url + "?page=cs", self.browser.current_url)
        self.assertEqual("", self.element("calendar-url").get_attribute("value"))
        self.assertTrue(self.element("target-google").is_selected())
        self.assertEqual(str(self.console.users["hanako"]),
                         self.browser.find_element(By.NAME, "account").get_attribute("value"))
        self.submit()
        self.assertEqual("更新が完了しました。", self.element("message").text)
        self.assert_nothing_stored()

    def test_a_step_back_in_the_history_stores_nothing_in_the_other_account(self):
        self.refused_in_hanakos_session()
        # The browser's own step back loads the page again, now hanako's, and may refill it
        # with taro's typing; the form still carries taro's account, so its save is refused.
        self.navigate(self.browser.back)
        self.assertEqual(str(self.console.users["taro"]),
                         self.browser.find_element(By.NAME, "account").get_attribute("value"))
        self.submit()
        self.assertEqual(REFUSED, self.element("message").text)
        self.assert_nothing_stored()
        # Its way back gives hanako's own page, whose save is hers.
        self.follow(self.element("back"))
        self.element("target-caldav").click()
        self.element("calendar-url").send_keys("https://hanako.example.test/cal/")
        self.submit()
        self.assertEqual("更新が完了しました。", self.element("message").text)
        self.assertEqual("https://hanako.example.test/cal/", self.calendar_url("hanako"))
        self.assertIn(self.calendar_url("taro"), (None, ""))

    def test_a_check_of_the_own_form_goes_back_to_the_typing(self):
        self.login("taro", via="form")
        self.element("status-sync").click()
        self.element("target-caldav").click()
        self.element("calendar-id").send_keys("typed-id")
        self.submit()
        self.assertEqual("カレンダーURLが入力されていません。", self.element("message").text)
        self.assertEqual("history", self.element("back").get_attribute("data-back"))
        self.follow(self.element("back"))
        self.assertEqual("typed-id", self.element("calendar-id").get_attribute("value"))
        # The form keeps the account it was typed for, which is the session's: it saves.
        self.element("calendar-url").send_keys(TARO_URL)
        self.submit()
        self.assertEqual("更新が完了しました。", self.element("message").text)
        self.assertEqual(TARO_URL, self.calendar_url("taro"))


if __name__ == "__main__":
    unittest.main(verbosity=2)
