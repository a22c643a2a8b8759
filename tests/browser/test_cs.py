"""The user's calendar settings page "cs" in a real browser: the form, a CalDAV save, the
Google authorisation through the relay stand-in, a held lock, markup kept as text and a
cross-site POST."""

import json
import os
import unittest

from browser_harness import DEFAULT_SEED, By, ConsoleBrowserTest
from selenium.webdriver.support.ui import Select

NAME_MARKUP = '<b id="name-markup">山田</b> 太郎'
URL_MARKUP = 'https://dav.example.test/"><script>document.title="injected"</script>'


def seed_with_markup():
    with open(DEFAULT_SEED, encoding="utf-8") as handle:
        seed = json.load(handle)
    for user in seed["users"]:
        if user["login"] == "taro":
            user["name"] = NAME_MARKUP
    return seed


class CalendarSettingsTest(ConsoleBrowserTest):
    # taro's groupware name holds markup; the pages never take it for theirs.
    seed = seed_with_markup()

    def setUp(self):
        super().setUp()
        self.taro = self.users_row("taro")["id"]
        # The administrator's first login registered taro disabled; enable him.
        self.sync.set_status(self.taro, 10)

    def element(self, element_id):
        return self.browser.find_element(By.ID, element_id)

    def submit(self, button="update"):
        self.follow(self.element(button))

    def fill_caldav(self, url, calendar_id="dav-user", password="dav-pass"):
        self.element("status-sync").click()
        self.element("target-caldav").click()
        for field, value in (("calendar-url", url), ("calendar-id", calendar_id),
                             ("calendar-password", password)):
            self.element(field).clear()
            self.element(field).send_keys(value)

    def account(self):
        rows = self.database(self.sync.user_file(self.taro, "user")).execute("SELECT * FROM user").fetchall()
        return dict(rows[0]) if rows else None

    def auth(self):
        path = self.sync.user_file(self.taro, "auth")
        if not os.path.exists(path):
            return None
        row = self.database(path).execute("SELECT * FROM auth").fetchone()
        return dict(row) if row else None

    def test_the_login_lands_on_the_form_and_a_caldav_save_is_stored(self):
        self.login("taro", via="form")
        self.assertEqual("Shift_JIS", self.character_set())
        self.assertEqual("同期停止中", self.element("status").text)
        self.assertTrue(self.element("target-google").is_selected())
        self.assertEqual([], self.browser.find_elements(By.ID, "name-markup"))

        self.fill_caldav("https://dav.example.test/cal/")
        self.browser.find_element(By.CSS_SELECTOR, "#timezone option[value='Asia/Bangkok']").click()
        self.submit()
        self.assertEqual("更新が完了しました。", self.element("message").text)

        account = self.account()
        self.assertEqual(("https://dav.example.test/cal/", "dav-user", "dav-pass", 1),
                         (account["calendar_url"], account["calendar_id"], account["calendar_password"],
                          account["calendar_auth_type"]))
        self.assertEqual((20, 0), (self.users_row("taro")["status"], self.users_row("taro")["trigger"]))
        settings = self.database(self.sync.user_file(self.taro, "user_settings")).execute(
            "SELECT setting FROM user_settings").fetchone()
        self.assertEqual({"timezone": "Asia/Bangkok"}, json.loads(settings["setting"]))

        # Back to the form: the CalDAV target, the password never sent back; an immediate run.
        self.follow(self.browser.find_element(By.LINK_TEXT, "戻る"))
        self.assertTrue(self.element("target-caldav").is_selected())
        self.assertEqual("https://dav.example.test/cal/", self.element("calendar-url").get_attribute("value"))
        self.assertEqual("", self.element("calendar-password").get_attribute("value"))
        self.submit("sync")
        self.assertEqual("同期処理を開始しました。", self.element("message").text)
        self.assertEqual(10, self.users_row("taro")["trigger"])

    def test_the_google_link_goes_through_the_relay_and_back_with_the_token(self):
        self.login("taro")
        self.element("google-calendar-id").send_keys("taro@example.com")
        self.submit()
        self.assertEqual("更新が完了しました。", self.element("message").text)
        self.open("cs")
        self.assertEqual("", self.element("oauth-state").get_attribute("data-state"))

        # A refusal at the relay stores nothing.
        self.relay.set_mode("access_denied")
        self.follow(self.element("auth-link"))
        self.assertEqual("Google認証に失敗しました。", self.element("message").text)
        self.assertIsNone(self.auth())

        self.relay.set_mode("success")
        self.open("cs")
        self.follow(self.element("auth-link"))
        # The return is taken and the browser sent on: neither nonce nor token stays in the
        # address bar, and a reload takes nothing again.
        self.assertEqual(self.console.console_url + "?page=cs", self.browser.current_url)
        self.assertEqual("enabled", self.element("oauth-state").get_attribute("data-state"))
        self.assertEqual("Google 認証が完了しました。", self.element("notice").text)
        self.navigate(self.browser.refresh)
        self.assertEqual([], self.browser.find_elements(By.ID, "notice"))
        self.assertEqual("enabled", self.element("oauth-state").get_attribute("data-state"))
        auth = self.auth()
        self.assertEqual(("ya29.standin-access-2", "3600", "Bearer", "1//standin-refresh-2"),
                         (auth["access_token"], auth["expires_in"], auth["token_type"], auth["refresh_token"]))
        self.assertEqual(5, self.account()["calendar_auth_type"])
        self.assertIn("taro@example.com", self.account()["calendar_url"])
        log = self.console.log_text()
        for secret in ("ya29.standin-access", "1//standin-refresh", self.relay.key()):
            self.assertNotIn(secret, log)

    def test_an_authorisation_survives_the_save_that_follows_it(self):
        self.login("taro")
        self.fill_caldav("https://dav.example.test/cal/")
        self.submit()
        self.open("cs")
        # A form that shows the stored CalDAV target offers no authorisation, whichever target
        # is chosen: the Google target is to be saved first, it says.
        self.assertTrue(self.element("auth-note").is_displayed())
        self.element("target-google").click()
        self.element("google-calendar-id").send_keys("taro@example.com")
        self.assertEqual([], self.browser.find_elements(By.ID, "auth-link"))
        self.assertTrue(self.element("auth-note").is_displayed())
        self.submit()
        self.assertEqual("更新が完了しました。", self.element("message").text)

        # With the Google target stored, the link, and no note to save Google first: not once
        # CalDAV is chosen either.
        self.open("cs")
        self.assertTrue(self.element("auth-link").is_displayed())
        self.assertEqual([], self.browser.find_elements(By.ID, "auth-note"))
        self.element("target-caldav").click()
        self.assertFalse(self.element("auth-link").is_displayed())
        self.assertEqual([], self.browser.find_elements(By.ID, "auth-note"))
        self.element("target-google").click()
        self.follow(self.element("auth-link"))
        self.assertEqual("認証済み", self.element("oauth-state").text)
        self.element("target-caldav").click()
        self.assertEqual("認証済み", self.element("oauth-state").text)
        self.assertEqual([], self.browser.find_elements(By.ID, "auth-note"))
        self.element("target-google").click()

        # The next click, 更新, keeps the authorisation.
        self.submit()
        self.assertEqual("更新が完了しました。", self.element("message").text)
        self.assertEqual("ya29.standin-access-1", self.auth()["access_token"])
        self.assertEqual(5, self.account()["calendar_auth_type"])

        # A CalDAV save would delete it: only when confirmed.
        self.open("cs")
        self.fill_caldav("https://dav.example.test/other/")
        self.element("update").click()
        alert = self.confirmation()
        self.assertIn("Google の認証情報は削除されます", alert.text)
        alert.dismiss()
        self.assertEqual("認証済み", self.element("oauth-state").text)
        self.assertIsNotNone(self.auth())
        self.assertIn("taro@example.com", self.account()["calendar_url"])
        self.follow(self.element("update"), confirm=True)
        self.assertEqual("更新が完了しました。", self.element("message").text)
        self.assertIsNone(self.auth())
        self.assertEqual("https://dav.example.test/other/", self.account()["calendar_url"])

    def test_the_google_link_asks_before_dropping_changes_not_saved(self):
        self.login("taro")
        self.element("google-calendar-id").send_keys("taro@example.com")
        self.submit()
        self.open("cs")

        # Each kind of change not saved: a typed text, a choice, another zone. Kept, the page
        # and what was typed stay and nothing goes to the relay.
        changes = (
            lambda: self.element("google-calendar-id").send_keys(".typed"),
            lambda: self.element("status-sync").click(),
            lambda: Select(self.element("timezone")).select_by_value("Asia/Bangkok"),
        )
        for change in changes:
            self.open("cs")
            change()
            self.element("auth-link").click()
            alert = self.confirmation()
            self.assertEqual("保存していない設定の変更があります。変更を破棄して Google の認証に進みますか？",
                             alert.text)
            alert.dismiss()
            self.assertEqual(self.console.console_url + "?page=cs", self.browser.current_url)
        self.assertEqual("Asia/Bangkok", self.element("timezone").get_attribute("value"))
        self.assertEqual([], self.relay.requests())

        # Dropped when agreed: through the relay and back, the stored settings shown.
        self.element("google-calendar-id").send_keys(".typed")
        self.follow(self.element("auth-link"), confirm=True)
        self.assertEqual("Google 認証が完了しました。", self.element("notice").text)
        self.assertEqual("taro@example.com", self.element("google-calendar-id").get_attribute("value"))
        self.assertEqual("Asia/Tokyo", self.element("timezone").get_attribute("value"))
        self.assertIsNotNone(self.auth())

        # Without changes the link asks nothing.
        self.open("cs")
        self.follow(self.element("auth-link"))
        self.assertEqual("Google 認証が完了しました。", self.element("notice").text)
        self.assertEqual(2, len(self.relay.requests()))

    def test_the_administrators_form_offers_the_link_only_for_a_stored_google_target(self):
        self.login("admin")
        self.open("acs", uid=self.console.users["taro"])
        self.element("target-caldav").click()
        self.element("calendar-url").send_keys("https://dav.example.test/cal/")
        self.submit()
        self.open("acs", uid=self.console.users["taro"])
        self.assertEqual([], self.browser.find_elements(By.ID, "auth-link"))
        self.element("target-google").click()
        self.element("google-calendar-id").send_keys("taro@example.com")
        self.submit()
        self.open("acs", uid=self.console.users["taro"])
        self.follow(self.element("auth-link"))
        self.assertEqual(self.console.console_url + "?page=acs&uid=%d" % self.console.users["taro"],
                         self.browser.current_url)
        self.assertEqual("認証済み", self.element("oauth-state").text)
        self.element("target-caldav").click()
        self.element("update").click()
        self.confirmation().dismiss()
        self.assertIsNotNone(self.auth())

    def test_a_refused_form_comes_back_as_it_was_filled_in(self):
        self.login("taro")
        self.element("status-sync").click()
        self.element("target-caldav").click()
        self.element("calendar-id").send_keys("typed-id")
        self.browser.find_element(By.CSS_SELECTOR, "#timezone option[value='Asia/Bangkok']").click()
        self.submit()
        self.assertEqual("カレンダーURLが入力されていません。", self.element("message").text)
        self.follow(self.browser.find_element(By.LINK_TEXT, "戻る"))
        self.assertTrue(self.element("target-caldav").is_selected())
        self.assertTrue(self.element("status-sync").is_selected())
        self.assertEqual("typed-id", self.element("calendar-id").get_attribute("value"))
        self.assertEqual("Asia/Bangkok", self.element("timezone").get_attribute("value"))
        self.assertEqual("", self.account()["calendar_url"])

    def test_a_held_lock_refuses_the_save_and_loses_nothing(self):
        self.login("taro")
        self.fill_caldav("https://dav.example.test/cal/")
        self.submit()
        self.open("cs")
        self.sync.lock(self.taro)
        self.fill_caldav("https://other.example.test/cal/", "other", "other-pass")
        self.submit()
        self.assertEqual("ユーザがロックされているため更新できません。", self.element("message").text)
        self.assertEqual("https://dav.example.test/cal/", self.account()["calendar_url"])
        self.assertTrue(self.sync.is_locked(self.taro))
        self.open("cs")
        self.assertEqual("同期処理実行中", self.element("status").text)
        # Why: not that the calendar is not synchronised, but that a run or change is under way.
        self.assertEqual("同期処理または設定の変更が実行中です。終わるまで設定は保存できません。",
                         self.element("status-warning").text)

    def test_markup_in_the_url_renders_as_text(self):
        self.login("taro")
        self.fill_caldav(URL_MARKUP)
        self.submit()
        self.assertEqual(URL_MARKUP, self.account()["calendar_url"])
        self.open("cs")
        self.assertEqual(URL_MARKUP, self.element("calendar-url").get_attribute("value"))
        self.assertEqual("カレンダー同期", self.browser.title)
        self.assertEqual([], self.browser.find_elements(By.CSS_SELECTOR, "section script"))

    def test_a_cross_site_post_without_the_token_is_refused(self):
        self.login("taro")
        self.fill_caldav("https://dav.example.test/cal/")
        self.submit()
        # Another origin of the same site (the relay's port), so the browser sends the cookie.
        self.load(self.console.relay + "/elsewhere")
        self.navigate(lambda: self.browser.execute_script("""
            const form = document.createElement("form");
            form.method = "post";
            form.action = arguments[0];
            for (const [name, value] of Object.entries({page: "cs", update: "1", status: "sync",
                    target: "caldav", calendar_url: "https://evil.example.test/", calendar_id: "x"})) {
                const input = document.createElement("input");
                input.name = name;
                input.value = value;
                form.appendChild(input);
            }
            document.body.appendChild(form);
            form.submit();""", self.console.console_url))
        self.assertTrue(self.browser.current_url.startswith(self.console.console_url), self.browser.current_url)
        self.assertEqual("不正なリクエストです。ページを開き直してください。", self.element("message").text)
        self.assertEqual("https://dav.example.test/cal/", self.account()["calendar_url"])


if __name__ == "__main__":
    unittest.main(verbosity=2)
