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

        [request] = self.relay.requests()
        self.assertEqual((302, callback), (request["status"], request["callback"]))
        self.assertTrue(request["location"].startswith(callback + "&token="), request["location"])
        token = urllib.parse.unquote(request["location"].split("&token=")[1])
        self.assertEqual(request["tokenJson"], cipher.decipher(token, self.relay.key()).decode())
        self.assertIn("page: cs", self.console.log_text()[before:])
        # The console took the return (a nonce of its own making it is not) and sent the
        # browser on to the page, so that the token stays in no address bar.
        self.assertEqual(self.console.console_url + "?page=cs", self.browser.current_url)


if __name__ == "__main__":
    unittest.main(verbosity=2)
