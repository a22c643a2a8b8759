"""Logging in through the groupware's option menu in a real browser."""

import unittest

from browser_harness import By, ConsoleBrowserTest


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

    def test_a_typed_login_with_a_wrong_password_is_refused(self):
        self.login("hanako", via="typed", password="wrong")
        self.assertEqual("Shift_JIS", self.character_set())
        self.assertEqual("認証に失敗しました。", self.browser.find_element(By.ID, "message").text)
        self.assertIsNone(self.session_cookie())


if __name__ == "__main__":
    unittest.main(verbosity=2)
