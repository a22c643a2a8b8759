"""Logging in through the groupware's option menu in a real browser."""

import json
import os
import subprocess
import sys
import unittest

from browser_harness import TOP, By, ConsoleBrowserTest

SEED_TOOL = os.path.join(TOP, "standin", "groupware", "seed.py")
# What the page of a refused login by link shows when the groupware fails: the console's
# general text (the refusal cookie names one of the console's own texts, never the groupware's).
OUTAGE = "システムエラーが発生しました。時間を置いて再度お試しください。"
OPTION_MENU = "認証に失敗しました。オプションメニュー経由で再度遷移してください。"


class LoginTest(ConsoleBrowserTest):
    def test_the_administrator_lands_on_the_menu(self):
        self.login("admin", via="link")
        self.assertEqual("Shift_JIS", self.character_set())
        self.assertEqual("カレンダー同期", self.browser.title)
        self.assertEqual("管理者メニュー", self.browser.find_element(By.TAG_NAME, "h2").text)
        links = {link.text: link.get_attribute("href")
                 for link in self.browser.find_elements(By.CSS_SELECTOR, "ul.menu a")}
        self.assertEqual(self.console.console_url + "?page=aul", links["利用者の一覧と利用設定"])
        self.assertEqual({"利用者の一覧と利用設定", "全利用者の同期履歴", "アラートメールの設定"}, set(links))

    def test_a_user_lands_on_the_calendar_settings_page(self):
        self.login("taro", via="form")
        # What a user who is not an administrator lands on: the calendar settings form.
        self.assertEqual("settings", self.browser.find_element(By.TAG_NAME, "form").get_attribute("id"))
        self.assertIn("page: cs", self.console.log_text())
        # The browser's cookie names taro's session in the session file.
        session = self.session_row()
        self.assertEqual(self.users_row("taro")["id"], session["users_id"])
        self.assertIn("loginTime", session["contents"])

    def session_history(self):
        """The addresses of the tab's history, the current one last."""
        history = self.browser.execute_cdp_cmd("Page.getNavigationHistory", {})
        return [entry["url"] for entry in history["entries"][:history["currentIndex"] + 1]]

    def history_page(self):
        """The addresses the browser's history page (chrome://history) lists."""
        self.load("chrome://history")
        return self.wait_until(lambda: self.browser.execute_script("""
            const app = document.querySelector("history-app");
            const list = app && app.shadowRoot.querySelector("history-list");
            const items = list ? Array.from(list.shadowRoot.querySelectorAll("history-item")) : [];
            return items.length ? items.map(item => item.item.url) : null;"""), "the history page's list")

    def assert_no_login_in_the_history(self, login):
        password = self.console.password(login)
        self.assertEqual(self.console.console_url + "?page=cs", self.browser.current_url)
        for url in self.session_history():
            self.assertNotIn(password, url)
            self.assertNotIn("page=login", url)

    def test_a_login_by_link_leaves_no_password_in_the_address_bar_or_the_history(self):
        self.login("taro", via="link")
        self.assert_no_login_in_the_history("taro")
        cookie = self.session_cookie()
        # A reload shows the page again and logs in no more (a login renews the cookie).
        self.navigate(self.browser.refresh)
        self.assertEqual("settings", self.browser.find_element(By.TAG_NAME, "form").get_attribute("id"))
        self.assertEqual(cookie, self.session_cookie())
        # Away and a step back: the page again, without a new login.
        self.follow(self.browser.find_element(By.ID, "history"))
        self.navigate(self.browser.back)
        self.assert_no_login_in_the_history("taro")
        self.assertEqual("settings", self.browser.find_element(By.TAG_NAME, "form").get_attribute("id"))
        self.assertEqual(cookie, self.session_cookie())
        # One more step back leaves the console for the option menu, not for the login, and
        # forward again is the page, still without a new login.
        self.navigate(self.browser.back)
        self.assertEqual(self.console.menu, self.browser.current_url)
        self.navigate(self.browser.forward)
        self.assertEqual(self.console.console_url + "?page=cs", self.browser.current_url)
        self.assertEqual(cookie, self.session_cookie())
        # The browser's history page lists the console's page, never the login's address.
        listed = self.history_page()
        self.assertIn(self.console.console_url + "?page=cs", listed)
        self.assertEqual([], [url for url in listed if "page=login" in url or "taro-pass" in url])

    def refuse_by_link(self, login):
        """Follows the login's link of the option menu to the page that shows the refusal."""
        self.load(self.console.menu)
        row = "//tr[td[2][normalize-space()=%s]]" % json.dumps(login)
        self.follow(self.browser.find_element(By.XPATH, row + "//a"))
        self.assertEqual(self.console.console_url + "?page=lr", self.browser.current_url)
        return self.browser.find_element(By.ID, "message").text

    def test_a_refused_login_by_link_leaves_no_password_behind(self):
        taro = self.console.users["taro"]
        standin = os.path.join(self.console.root, "data", "standin")

        def seed_tool(*arguments):
            subprocess.run([sys.executable, SEED_TOOL] + list(arguments) + ["--dir", standin],
                           check=True, capture_output=True)

        def unregistered():
            with self.database(self.sync.users_db()) as db:
                db.execute("DELETE FROM users WHERE hv_user_id=?", (taro,))

        # A user the administrator has not registered yet, a refused password, and a groupware
        # that fails: the link's password, the right one in the first and the last, is kept
        # nowhere.
        for message, prepare in (
                ("管理者の認証が完了していません。", unregistered),
                ("認証に失敗しました。", lambda: seed_tool("fault", "refuse", "--login", "taro", "--count", "1")),
                (OUTAGE, lambda: seed_tool("fault", "status", "--status", "503"))):
            prepare()
            self.assertEqual(message, self.refuse_by_link("taro"))
            self.assertIsNone(self.session_cookie())
            self.assertEqual([self.console.menu, self.console.console_url + "?page=lr"],
                             self.session_history()[-2:])
            for url in self.session_history():
                self.assertNotIn("taro-pass", url)
                self.assertNotIn("page=login", url)
            if prepare is unregistered:
                self.console.register_users()
        # A reload shows the refusal again and logs in no more.
        self.navigate(self.browser.refresh)
        self.assertEqual(OUTAGE, self.browser.find_element(By.ID, "message").text)
        listed = self.history_page()
        self.assertIn(self.console.console_url + "?page=lr", listed)
        self.assertEqual([], [url for url in listed if "page=login" in url or "taro-pass" in url])

        # The login that succeeds leaves the refusal behind too.
        seed_tool("faults", "--clear")
        self.login("taro", via="link")
        self.assert_no_login_in_the_history("taro")
        self.assertIsNone(self.browser.get_cookie("sync_login_refusal"))

    def test_a_refused_login_ends_the_browsers_session_and_keeps_the_stored_one(self):
        """In a shared browser taro is logged in; someone follows another account's link with a
        wrong password, or types a login that is refused: the browser drops taro's session
        cookie, and the next page asks for a login instead of opening taro's page. Taro's
        session row stays, with its contents, for his next login."""
        standin = os.path.join(self.console.root, "data", "standin")
        for refuse in ("link", "typed"):
            self.login("taro", via="link")
            held = self.session_row()
            self.assertIsNotNone(held)
            if refuse == "link":
                subprocess.run([sys.executable, SEED_TOOL, "fault", "refuse", "--login", "hanako",
                                "--count", "1", "--dir", standin], check=True, capture_output=True)
                self.assertEqual("認証に失敗しました。", self.refuse_by_link("hanako"))
            else:
                self.login("hanako", via="typed", password="wrong")
                self.assertEqual("認証に失敗しました。", self.browser.find_element(By.ID, "message").text)
            self.assertIsNone(self.session_cookie(), refuse)
            with self.database(self.data_file("users", "session")) as db:
                kept = db.execute("SELECT session_id, contents FROM session WHERE id=?",
                                  (held["id"],)).fetchone()
            self.assertIsNotNone(kept, refuse)
            self.assertEqual(held["contents"], json.loads(kept["contents"]), refuse)
            self.open("cs")
            self.assertEqual(OPTION_MENU, self.browser.find_element(By.ID, "message").text, refuse)
            self.assertEqual([], self.browser.find_elements(By.ID, "settings"), refuse)
        # Taro's next login finds his row.
        self.login("taro", via="link")
        self.assertEqual(held["id"], self.session_row()["id"])

    def test_a_login_by_form_leaves_no_post_in_the_history(self):
        self.login("taro", via="form")
        self.assert_no_login_in_the_history("taro")
        cookie = self.session_cookie()
        typed = self.browser.find_element(By.ID, "google-calendar-id")
        typed.send_keys("taro@example.com")
        self.follow(self.browser.find_element(By.ID, "history"))
        # A step back shows the form (no page asking to send the login again), with what was
        # typed, and logs in no more.
        self.navigate(self.browser.back)
        self.assert_no_login_in_the_history("taro")
        self.assertEqual("taro@example.com",
                         self.browser.find_element(By.ID, "google-calendar-id").get_attribute("value"))
        self.assertEqual(cookie, self.session_cookie())

    def test_a_typed_login_with_a_wrong_password_is_refused(self):
        self.login("hanako", via="typed", password="wrong")
        self.assertEqual("Shift_JIS", self.character_set())
        self.assertEqual("認証に失敗しました。", self.browser.find_element(By.ID, "message").text)
        self.assertIsNone(self.session_cookie())


if __name__ == "__main__":
    unittest.main(verbosity=2)
