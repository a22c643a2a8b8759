"""The harness's own wiring: the browser follows the relay stand-in's answer back to the
console, as the Google authorisation link will; a page is waited for until it is the one
asked for, even when the navigation begins well after the click."""

import unittest
import urllib.parse

from browser_harness import By, ConsoleBrowserTest
from relay_standin import cipher

# What the console shows a browser without a session, whatever it asks.
OPTION_MENU = "認証に失敗しました。オプションメニュー経由で再度遷移してください。"
# A page whose link and button leave it only LATE milliseconds after the click, as a busy
# browser may begin a navigation after the click has returned: the page left is complete
# all that time.
LATE = 1500
LEAVING_LATE = """<!DOCTYPE html><html><head><title>left</title></head><body>
<p id="message">the page being left</p>
<a id="link" href="%(url)s?page=cs"
   onclick="event.preventDefault(); setTimeout(() => location.assign(this.href), %(late)d)">link</a>
<form method="post" action="%(url)s"><input type="hidden" name="page" value="cs">
<button id="button"
   onclick="event.preventDefault(); setTimeout(() => this.form.submit(), %(late)d)">button</button></form>
</body></html>"""


class RelayRoundTripTest(ConsoleBrowserTest):
    def test_the_browser_follows_the_relay_back_to_the_console(self):
        self.login("taro")
        callback = self.console.console_url + "?page=cs&n=harness"
        before = len(self.console.log_text())
        state = urllib.parse.quote(cipher.encipher(callback.encode(), self.relay.key()), safe="")
        self.load(self.console.relay + "/oauth/onpre?state=" + state)

        [request] = self.relay.requests()
        self.assertEqual((302, callback), (request["status"], request["callback"]))
        self.assertTrue(request["location"].startswith(callback + "&token="), request["location"])
        token = urllib.parse.unquote(request["location"].split("&token=")[1])
        self.assertEqual(request["tokenJson"], cipher.decipher(token, self.relay.key()).decode())
        self.assertIn("page: cs", self.console.log_text()[before:])
        # The console took the return (a nonce of its own making it is not) and sent the
        # browser on to the page, so that the token stays in no address bar.
        self.assertEqual(self.console.console_url + "?page=cs", self.browser.current_url)


class NavigateTest(ConsoleBrowserTest):
    register_users = False

    def test_a_navigation_that_begins_late_is_waited_for(self):
        page = LEAVING_LATE % {"url": self.console.console_url, "late": LATE}
        # A link (GET) and a form's button (POST); the page left has a message too.
        for element_id, address in (("link", self.console.console_url + "?page=cs"),
                                    ("button", self.console.console_url)):
            with self.subTest(element_id):
                self.load("data:text/html;charset=utf-8," + urllib.parse.quote(page))
                self.follow(self.browser.find_element(By.ID, element_id))
                self.assertEqual(address, self.browser.current_url)
                self.assertEqual(OPTION_MENU, self.browser.find_element(By.ID, "message").text)


if __name__ == "__main__":
    unittest.main(verbosity=2)
