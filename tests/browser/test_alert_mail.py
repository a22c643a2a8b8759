"""The alert-mail page in a real browser: settings stored, a test mail captured by a real SMTP
server on this machine."""

import glob
import json
import os
import subprocess
import sys
import time
import unittest

from browser_harness import TOP, By, ConsoleBrowserTest
from selenium.webdriver.support.ui import Select

SMTP_SERVER = os.path.join(TOP, "tests", "support", "smtp_server.py")


class AlertMailTest(ConsoleBrowserTest):
    register_users = False

    def setUp(self):
        super().setUp()
        self.smtp_work = os.path.join(self.work, "smtp")
        os.makedirs(self.smtp_work)
        self.smtp = subprocess.Popen([sys.executable, SMTP_SERVER, "--work", self.smtp_work],
                                     stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        self.addCleanup(self.smtp.wait, 30)
        self.addCleanup(self.smtp.stdout.close)
        self.addCleanup(self.smtp.stdin.close)
        self.smtp_port = json.loads(self.smtp.stdout.readline())["port"]

    def mails(self, count, timeout=30):
        deadline = time.monotonic() + timeout
        while True:
            paths = sorted(glob.glob(os.path.join(self.smtp_work, "mail", "*.json")))
            if len(paths) >= count or time.monotonic() > deadline:
                break
            time.sleep(0.2)
        mails = []
        for path in paths:
            with open(path, encoding="utf-8") as handle:
                mails.append(json.load(handle))
        return mails

    def field(self, element_id, text):
        element = self.browser.find_element(By.ID, element_id)
        element.clear()
        element.send_keys(text)

    def test_settings_are_stored_and_a_test_mail_goes_out(self):
        self.login("admin")
        self.open("aam")
        self.browser.find_element(By.ID, "alert-enable").click()
        self.field("smtp-host", "127.0.0.1")
        self.field("smtp-port", str(self.smtp_port))
        Select(self.browser.find_element(By.ID, "smtp-auth")).select_by_value("NONE")
        self.field("smtp-password", "never-shown")
        self.browser.find_element(By.ID, "smtp-not-use-tls").click()
        self.field("alert-from", "alert@example.com")
        self.field("alert-to", "admin@example.com")
        self.follow(self.browser.find_element(By.ID, "update"))
        self.assertEqual("更新が完了しました。", self.browser.find_element(By.ID, "message").text)

        self.open("aam")
        self.assertEqual(str(self.smtp_port),
                         self.browser.find_element(By.ID, "smtp-port").get_attribute("value"))
        self.assertEqual("", self.browser.find_element(By.ID, "smtp-password").get_attribute("value"))
        self.assertNotIn("never-shown", self.browser.page_source)
        self.assertTrue(self.browser.find_element(By.ID, "alert-enable").is_selected())

        self.follow(self.browser.find_element(By.ID, "send"))
        self.assertEqual("アラートメールをテスト送信しました。",
                         self.browser.find_element(By.ID, "message").text)
        mails = self.mails(1)
        self.assertEqual(1, len(mails))
        self.assertEqual(["admin@example.com"], mails[0]["rcptTos"])
        self.assertEqual("[テスト] Pellisync の同期処理で問題が発生しています", mails[0]["subject"])
        self.assertIn("対象ユーザー: [-1] テスト送信", mails[0]["body"])
        self.assertNotIn("never-shown", self.console.log_text())
        # The notice leads back to the form.
        self.follow(self.browser.find_element(By.LINK_TEXT, "戻る"))
        self.assertEqual(str(self.smtp_port),
                         self.browser.find_element(By.ID, "smtp-port").get_attribute("value"))

    def test_a_refused_form_comes_back_as_it_was_filled_in(self):
        self.login("admin")
        self.open("aam")
        self.field("smtp-host", "typed.example")
        Select(self.browser.find_element(By.ID, "smtp-auth")).select_by_value("LOGIN")
        self.follow(self.browser.find_element(By.ID, "update"))
        self.assertEqual("認証タイプが NONE でない場合、ユーザーを入力してください。",
                         self.browser.find_element(By.ID, "message").text)
        self.follow(self.browser.find_element(By.LINK_TEXT, "戻る"))
        self.assertEqual("typed.example", self.browser.find_element(By.ID, "smtp-host").get_attribute("value"))
        self.assertEqual("LOGIN", Select(self.browser.find_element(By.ID, "smtp-auth"))
                         .first_selected_option.get_attribute("value"))

    def test_a_user_refused_the_page_finds_the_way_back(self):
        self.console.register_users()
        self.login("taro")
        self.open("aam")
        self.assertEqual("管理者でなければ表示できません。", self.browser.find_element(By.ID, "message").text)
        self.follow(self.browser.find_element(By.LINK_TEXT, "戻る"))
        self.assertEqual(self.console.console_url + "?page=cs", self.browser.current_url)
        self.assertTrue(self.browser.find_element(By.ID, "settings").is_displayed())

    def test_a_field_with_a_line_feed_is_refused(self):
        self.login("admin")
        self.open("aam")
        # A text input drops line ends itself; a text area in its place sends them.
        self.browser.execute_script(
            "var field = document.getElementById('alert-from');"
            "var area = document.createElement('textarea');"
            "area.name = field.name;"
            "area.value = 'a@example.com\\r\\nBcc: x@example.com';"
            "field.replaceWith(area);")
        self.follow(self.browser.find_element(By.ID, "update"))
        self.assertEqual("送信元メールアドレスに改行などの制御文字は使用できません。",
                         self.browser.find_element(By.ID, "message").text)


if __name__ == "__main__":
    unittest.main(verbosity=2)
