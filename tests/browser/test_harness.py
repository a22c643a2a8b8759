"""The harness's own wiring: the browser follows the relay stand-in's answer back to the
console, as the Google authorisation link will."""

import unittest
import urllib.parse

from browser_harness import ConsoleBrowserTest
from relay_standin import cipher


class RelayRoundTripTest(ConsoleBrowserTest):
    def test_the_browser_follows_the_relay_back_to_the_console(self):
        self.login("taro")
        callback = self.console.console_url + "?page=cs&n=harness"
        before = len(self.console.log_text())
        state = urllib.parse.quote(cipher.encipher(callback.encode(), self.relay.key()), safe="")
        self.browser.get(self.console.relay + "/oauth/onpre?state=" + state)
        self.wait_for_page()

        self.assertTrue(self.browser.current_url.startswith(callback + "&token="), self.browser.current_url)
        [request] = self.relay.requests()
        self.assertEqual((302, callback, self.browser.current_url),
                         (request["status"], request["callback"], request["location"]))
        token = urllib.parse.unquote(self.browser.current_url.split("&token=")[1])
        self.assertEqual(request["tokenJson"], cipher.decipher(token, self.relay.key()).decode())
        self.assertIn("page: cs", self.console.log_text()[before:])


if __name__ == "__main__":
    unittest.main(verbosity=2)
