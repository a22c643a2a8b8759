"""The administrator's user list in a real browser: the group picker, the script's pages and
the switches."""

import os
import subprocess
import sys
import unittest

from browser_harness import PAGE_TIMEOUT, TOP, By, ConsoleBrowserTest
from selenium.webdriver.support.ui import Select

BUSY = ("他のユーザーが設定変更中であるため利用状態を無効にすることができません。"
        "時間を置いて再操作を行ってください。")
OPTION_MENU = "認証に失敗しました。オプションメニュー経由で再度遷移してください。"
SEED_TOOL = os.path.join(TOP, "standin", "groupware", "seed.py")


class UserListTest(ConsoleBrowserTest):
    def setUp(self):
        super().setUp()
        # Two users a page, so that the six seeded users take three.
        ini = os.path.join(self.console.root, "qmsy", "bin", "qmsy.ini")
        with open(ini, "a", encoding="utf-8") as handle:
            handle.write("ADMIN_USER_LIST_PAGE_SHOW_NUM=2\n")
        self.login("admin")
        self.open("aul")

    def names(self):
        return self.texts("#users td.name")

    def wait_for_names(self, names):
        """Waits for the list the script draws to show `names`."""
        self.wait_until(lambda: self.names() == names, "the names %s in the list" % names)

    def switch(self, login, value):
        number = self.console.users[login]
        self.browser.find_element(
            By.CSS_SELECTOR, "input[name='status_%d'][value='%s']" % (number, value)).click()
        self.follow(self.browser.find_element(By.ID, "update"))
        return self.browser.find_element(By.ID, "message").text

    def test_the_picker_and_the_pager_load_pages_through_the_script(self):
        self.assertEqual(["管理 花子", "山田 太郎"], self.names())
        self.assertEqual("6", self.browser.find_element(By.ID, "user-count").text)
        picker = Select(self.browser.find_element(By.ID, "group"))
        # The tree's levels in order, sub-groups indented under their parent.
        self.assertEqual(["全員", "グループ未所属", "本社", "\u3000営業部", "\u3000開発部"],
                         [option.get_attribute("textContent") for option in picker.options])

        self.browser.find_element(By.LINK_TEXT, "3").click()
        self.wait_for_names(["高橋 美咲", "John Smith"])
        self.assertEqual("3", self.browser.find_element(By.ID, "page-no").get_attribute("value"))
        self.assertIn("1", self.texts("#pager a.pager_link"))

        picker.select_by_visible_text("\u3000営業部")
        self.wait_for_names(["山田 太郎", "佐藤 花子"])
        self.assertEqual("2", self.browser.find_element(By.ID, "user-count").text)
        self.assertEqual([], self.browser.find_elements(By.CSS_SELECTOR, "#pager a"))
        picker.select_by_visible_text("グループ未所属")
        self.wait_for_names(["高橋 美咲"])

    def test_an_answer_overtaken_by_a_newer_request_is_dropped(self):
        # Page 3 of everyone is asked first but answered last, after the group picked later.
        picker = Select(self.browser.find_element(By.ID, "group"))
        everyone = picker.first_selected_option.get_attribute("value")
        sales = next(option.get_attribute("value") for option in picker.options
                     if option.get_attribute("textContent") == "\u3000営業部")
        self.browser.set_script_timeout(PAGE_TIMEOUT)
        self.browser.execute_async_script("""
            var done = arguments[arguments.length - 1];
            var fetchNow = window.fetch;
            window.fetch = function (url, options) {
              var answer = fetchNow(url, options);
              if (url.indexOf("page_no=3") < 0) {
                return answer;
              }
              return new Promise(function (resolve) { setTimeout(resolve, 1000); })
                .then(function () { return answer; });
            };
            var slow = window.showUsers(arguments[0], 3);
            var fast = window.showUsers(arguments[1], 1);
            Promise.all([slow, fast]).then(function () { done(); });
            """, everyone, sales)
        self.assertEqual(["山田 太郎", "佐藤 花子"], self.names())
        self.assertEqual(sales, self.browser.find_element(By.ID, "gid").get_attribute("value"))
        self.assertIsNone(self.browser.find_element(By.TAG_NAME, "body").get_attribute("data-loading"))

    def picker(self):
        return Select(self.browser.find_element(By.ID, "group"))

    def pick(self, text):
        self.picker().select_by_visible_text(text)

    def list_message(self):
        """The list's message, once the script shows it."""
        self.wait_until(lambda: self.browser.find_element(By.ID, "list-message").is_displayed(),
                        "the list's message")
        return self.browser.find_element(By.ID, "list-message").text

    def picked(self):
        return self.picker().first_selected_option.get_attribute("textContent")

    def test_a_list_that_cannot_be_loaded_says_why_and_stays_as_it_was(self):
        # The groupware dropped the session of the login: the option menu's way back.
        subprocess.run([sys.executable, SEED_TOOL, "expire", "--dir",
                        os.path.join(self.console.root, "data", "standin")], check=True,
                       capture_output=True)
        self.pick("\u3000営業部")
        self.assertEqual(OPTION_MENU, self.list_message())
        self.assertEqual(("全員", "all", "1"), (self.picked(), self.browser.find_element(
            By.ID, "gid").get_attribute("value"), self.browser.find_element(By.ID, "page-no").get_attribute("value")))
        self.assertEqual(["管理 花子", "山田 太郎"], self.names())
        self.assertIsNone(self.browser.find_element(By.TAG_NAME, "body").get_attribute("data-loading"))

        # Logged in again, the list loads; a console session ended meanwhile (a later login
        # of the same person) is told the same way through the pager.
        self.login("admin")
        self.open("aul")
        self.console.register_users()
        self.browser.find_element(By.LINK_TEXT, "3").click()
        self.assertEqual(OPTION_MENU, self.list_message())
        self.assertEqual(["管理 花子", "山田 太郎"], self.names())
        self.assertEqual("1", self.browser.find_element(By.ID, "page-no").get_attribute("value"))

    def test_unsaved_switches_are_dropped_only_when_agreed(self):
        number = self.console.users["taro"]
        self.browser.find_element(By.CSS_SELECTOR, "input[name='status_%d'][value='active']" % number).click()
        self.pick("\u3000営業部")
        self.confirmation().dismiss()
        self.assertEqual("全員", self.picked())
        self.assertEqual(["管理 花子", "山田 太郎"], self.names())
        self.assertTrue(self.browser.find_element(
            By.CSS_SELECTOR, "input[name='status_%d'][value='active']" % number).is_selected())
        self.pick("\u3000営業部")
        self.confirmation().accept()
        self.wait_for_names(["山田 太郎", "佐藤 花子"])
        self.assertEqual(0, self.users_row("taro")["status"])

    def settings_link(self, login):
        return self.browser.find_element(
            By.CSS_SELECTOR, "tr[data-hv-user-id='%d'] a" % self.console.users[login])

    def test_links_out_ask_before_dropping_switches(self):
        number = self.console.users["taro"]
        switch = "input[name='status_%d'][value='active']" % number
        self.browser.find_element(By.CSS_SELECTOR, switch).click()
        for link in (lambda: self.settings_link("taro"), lambda: self.browser.find_element(By.ID, "back")):
            link().click()
            self.confirmation().dismiss()
            self.assertIn("page=aul", self.browser.current_url)
            self.assertTrue(self.browser.find_element(By.CSS_SELECTOR, switch).is_selected())
        self.follow(self.settings_link("taro"), confirm=True)
        self.assertIn("page=acs", self.browser.current_url)
        self.assertEqual(0, self.users_row("taro")["status"])

    def test_a_step_back_from_a_users_settings_shows_the_group_picked(self):
        self.pick("\u3000営業部")
        self.wait_for_names(["山田 太郎", "佐藤 花子"])
        # Nothing changed: the link leaves without asking.
        self.follow(self.settings_link("taro"))
        self.assertIn("page=acs", self.browser.current_url)
        self.navigate(self.browser.back)
        self.assertIn("page=aul", self.browser.current_url)
        self.assertEqual("\u3000営業部", self.picked())
        self.assertEqual(["山田 太郎", "佐藤 花子"], self.names())
        self.assertEqual("2", self.browser.find_element(By.ID, "user-count").text)

    def test_the_way_back_after_an_update_returns_to_the_group_and_page(self):
        self.browser.find_element(By.LINK_TEXT, "3").click()
        self.wait_for_names(["高橋 美咲", "John Smith"])
        self.browser.find_element(By.CSS_SELECTOR, "#users input[value='active']").click()
        self.follow(self.browser.find_element(By.ID, "update"))
        self.assertEqual("更新が完了しました。", self.browser.find_element(By.ID, "message").text)
        self.follow(self.browser.find_element(By.LINK_TEXT, "戻る"))
        self.assertEqual(["高橋 美咲", "John Smith"], self.names())
        self.assertEqual("3", self.browser.find_element(By.ID, "page-no").get_attribute("value"))

        self.pick("\u3000営業部")
        self.wait_for_names(["山田 太郎", "佐藤 花子"])
        with self.sync.locked(self.users_row("taro")["id"]):
            self.assertEqual(BUSY, self.switch("taro", "active"))
        self.follow(self.browser.find_element(By.LINK_TEXT, "戻る"))
        self.assertEqual("\u3000営業部", self.picked())
        self.assertEqual(["山田 太郎", "佐藤 花子"], self.names())

    def test_a_user_is_switched_on_and_off_under_the_lock(self):
        self.assertEqual(0, self.users_row("taro")["status"])
        self.assertEqual("更新が完了しました。", self.switch("taro", "active"))
        self.assertEqual(10, self.users_row("taro")["status"])
        self.open("aul")
        row = self.browser.find_element(
            By.CSS_SELECTOR, "tr[data-hv-user-id='%d'] td.status" % self.console.users["taro"])
        self.assertEqual("有効（停止中）", row.text)
        self.assertEqual("更新が完了しました。", self.switch("taro", "deactive"))
        self.assertEqual(0, self.users_row("taro")["status"])

        # While the synchronisation holds taro's lock directory the switch is refused.
        self.open("aul")
        with self.sync.locked(self.users_row("taro")["id"]):
            self.assertEqual(BUSY, self.switch("taro", "active"))
        self.assertEqual(0, self.users_row("taro")["status"])


if __name__ == "__main__":
    unittest.main(verbosity=2)
