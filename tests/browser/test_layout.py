"""Every page of the console on a phone's width (390 CSS pixels): none scrolls sideways, and
the shared stylesheet gives buttons and labels their form."""

import unittest

from browser_harness import By, ConsoleBrowserTest

PHONE = (390, 844)


class NarrowScreenTest(ConsoleBrowserTest):
    def setUp(self):
        super().setUp()
        self.taro = self.users_row("taro")["id"]
        self.sync.set_status(self.taro, 20)
        # A history row with a long word of the kind a peer's error text may hold.
        self.sync.write_log(self.taro, 50, "https://dav.example.test/" + "x" * 120 + "/calendar/")
        self.browser.set_window_size(*PHONE)
        self.addCleanup(self.browser.set_window_size, 1280, 900)

    def assert_fits(self, label):
        width, inner, scroll = self.browser.execute_script(
            "return [window.innerWidth, document.documentElement.clientWidth,"
            " document.documentElement.scrollWidth];")
        self.assertLessEqual(width, PHONE[0], label)
        self.assertLessEqual(scroll, inner, "%s scrolls sideways (%d > %d)" % (label, scroll, inner))

    def visit(self, label, page="", **query):
        self.open(page, **query)
        self.assert_fits(label)

    def test_no_page_scrolls_sideways(self):
        self.login("taro")
        self.assert_fits("the user's landing page")
        self.visit("the user's history", "uhl")
        self.visit("an administrator's page refused", "am")
        self.open("cs")
        self.element_click("update")
        self.assert_fits("a refused save")

        self.login("admin")
        self.assert_fits("the menu")
        taro = self.console.users["taro"]
        for label, page, query in (("the user list", "aul", {}), ("all histories", "ahl", {}),
                                   ("one user's history", "auhl", {"uid": taro}),
                                   ("the alert mail", "aam", {}), ("a user's settings", "acs", {"uid": taro}),
                                   ("the administrator's own settings", "cs", {}),
                                   ("an error view", "acs", {"uid": "x"}), ("the error page", "xyz", {})):
            self.visit(label, page, **query)
        self.open("acs", uid=taro)
        self.browser.find_element(By.ID, "target-caldav").click()
        self.browser.find_element(By.ID, "calendar-url").send_keys("not a URL")
        self.element_click("update")
        self.assert_fits("a refused form")
        self.open("aam")
        self.element_click("update")
        self.assert_fits("a notice")

        # The history's level labels stay on one line; buttons and links look alike.
        self.open("auhl", uid=taro)
        lines = self.browser.execute_script(
            "return Array.from(document.querySelectorAll('td.type'), cell => {"
            " const range = document.createRange(); range.selectNodeContents(cell);"
            " return range.getClientRects().length; })")
        self.assertTrue(lines and all(count == 1 for count in lines), lines)
        self.open("cs")
        styles = self.browser.execute_script(
            "return ['update', 'history'].map(id => {"
            " const s = getComputedStyle(document.getElementById(id));"
            " return [s.borderTopStyle, s.paddingLeft, s.borderRadius]; })")
        self.assertEqual(styles[0][1:], styles[1][1:])
        self.assertEqual("solid", styles[0][0])

    def element_click(self, element_id):
        self.follow(self.browser.find_element(By.ID, element_id))


if __name__ == "__main__":
    unittest.main(verbosity=2)
