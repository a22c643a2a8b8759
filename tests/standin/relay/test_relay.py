"""The OAuth relay stand-in: its cipher against the openssl command, its answer modes over
HTTP on 127.0.0.1, its refusals and its command line."""

import http.client
import json
import os
import shutil
import subprocess
import sys
import tempfile
import unittest
import urllib.parse

sys.dont_write_bytecode = True
RELAY = os.path.join(os.path.dirname(os.path.dirname(os.path.dirname(os.path.dirname(
    os.path.abspath(__file__))))), "standin", "relay")
sys.path.insert(0, RELAY)

from relay_standin import cipher, server, state as relay_state  # noqa: E402

KEY = "0123456789abcdef"
CALLBACK = "http://127.0.0.1:8080/cgi-bin/hvtm/zezoda.did?page=cs&n=Zx9-_"
# The consoles the relay of the tests serves.
ORIGINS = ["http://127.0.0.1:8080", "https://example.test:8443", "http://[::1]"]


def openssl_ctr(data, key):
    """AES-128-CTR from the openssl command, key and counter block both `key`."""
    hexkey = key.encode().hex()
    done = subprocess.run(["openssl", "enc", "-aes-128-ctr", "-K", hexkey, "-iv", hexkey],
                          input=data, capture_output=True, check=True)
    return done.stdout


def form_value(text):
    """A query value decoded as the console decodes one: "+" is a blank."""
    return urllib.parse.unquote_plus(text, encoding="latin-1")


class CipherTest(unittest.TestCase):
    def test_agrees_with_openssl_both_ways(self):
        for data in (b"", b"p", b"A" * 16, b"B" * 17, CALLBACK.encode(), bytes(range(256)) * 2,
                     b"nul\0inside\xe3\x81\x82"):
            enciphered = cipher.apply_ctr(data, KEY)
            self.assertEqual(openssl_ctr(data, KEY), enciphered, data)
            self.assertEqual(len(data), len(enciphered))
            text = cipher.encipher(data, KEY)
            self.assertNotIn("\n", text)
            self.assertEqual(data, cipher.decipher(text, KEY))
            self.assertEqual(data, cipher.apply_ctr(openssl_ctr(data, KEY), KEY))

    def test_lenient_decoding_skips_what_is_not_base64(self):
        cases = [("QUJD", b"ABC"), ("QUI=", b"AB"), ("QUI", b"AB"), ("QQ==", b"A"), ("Q", b""),
                 ("QU JD\r\n", b"ABC"), ("Q%U*J-D", b"ABC"), ("", b""), ("====", b"")]
        for text, expected in cases:
            self.assertEqual(expected, cipher.decode(text), text)

    def test_a_key_must_be_sixteen_bytes(self):
        for key in ("", "short", KEY + "x"):
            with self.assertRaises(cipher.RelayKeyError):
                cipher.apply_ctr(b"x", key)
            with self.assertRaises(relay_state.StateError):
                relay_state.State(tempfile.mkdtemp()).init(key)


class RelayTestCase(unittest.TestCase):
    def setUp(self):
        self.temp = tempfile.mkdtemp(prefix="relay-")
        self.addCleanup(shutil.rmtree, self.temp, True)
        self.state = relay_state.State(os.path.join(self.temp, "state"))
        self.state.init(KEY, ORIGINS)
        self.relay = server.RelayServer(self.state.path).start()
        self.addCleanup(self.relay.stop)

    def get(self, query):
        connection = http.client.HTTPConnection(self.relay.host, self.relay.port, timeout=10)
        try:
            connection.request("GET", query)
            response = connection.getresponse()
            response.read()
            return response.status, response.getheader("Location")
        finally:
            connection.close()

    def hand_over(self, callback=CALLBACK, key=KEY):
        """The relay's answer to the link a page would show for `callback`."""
        state_text = cipher.encipher(callback.encode(), key)
        return self.get(server.PATH + "?state=" + urllib.parse.quote(state_text, safe=""))

    def token_of(self, location, callback=CALLBACK):
        self.assertTrue(location.startswith(callback + "&token="), location)
        return location[len(callback + "&token="):]


class ModesTest(RelayTestCase):
    def test_each_mode_shapes_the_token(self):
        members = {"access_token": "ya29.standin-access-1", "expires_in": 3600, "token_type": "Bearer",
                   "refresh_token": "1//standin-refresh-1"}
        for mode, expected in (("success", members),
                               ("access_denied", {"error": "access_denied"}),
                               ("missing_members", {k: v for k, v in members.items() if k != "refresh_token"})):
            with self.subTest(mode):
                self.state.clear_log()
                self.state.set_mode(mode)
                status, location = self.hand_over()
                self.assertEqual(302, status)
                token = form_value(self.token_of(location))
                self.assertEqual(expected, json.loads(cipher.decipher(token, KEY)))
                self.assertEqual(json.loads(self.state.requests()[0]["tokenJson"]), expected)

    def test_garbage_and_wrong_key_do_not_decipher_into_json(self):
        for mode in ("garbage", "wrong_key"):
            with self.subTest(mode):
                self.state.set_mode(mode)
                status, location = self.hand_over()
                self.assertEqual(302, status)
                plain = cipher.decipher(form_value(self.token_of(location)), KEY)
                with self.assertRaises(ValueError):
                    json.loads(plain.decode("utf-8"))
        # The wrong key's token is a good token under another key.
        self.assertEqual("ya29.standin-access-2", json.loads(self.state.requests()[-1]["tokenJson"])["access_token"])

    def test_unencoded_plus_reaches_the_console_as_blanks(self):
        self.state.set_mode("unencoded_plus")
        location = self.hand_over()[1]
        raw = self.token_of(location)
        self.assertIn("+", raw)
        self.assertNotIn("%2B", raw)
        kept = json.loads(cipher.decipher(urllib.parse.unquote(raw), KEY))
        self.assertEqual(json.loads(self.state.requests()[0]["tokenJson"]), kept)
        with self.assertRaises(ValueError):
            json.loads(cipher.decipher(form_value(raw), KEY).decode("utf-8", "replace"))

    def test_success_encodes_every_reserved_character_and_numbers_hand_overs(self):
        for number in (1, 2):
            raw = self.token_of(self.hand_over()[1])
            self.assertRegex(raw, r"^[A-Za-z0-9%]+$")
            self.assertEqual("ya29.standin-access-%d" % number,
                             json.loads(cipher.decipher(urllib.parse.unquote(raw), KEY))["access_token"])

    def test_members_can_be_replaced_and_omitted(self):
        self.state.set_mode("missing_members", omit=["access_token", "expires_in"],
                            token={"token_type": "<b>&amp;", "expires_in": 3599.5, "scope": "x"})
        token = form_value(self.token_of(self.hand_over()[1]))
        self.assertEqual({"token_type": "<b>&amp;", "refresh_token": "1//standin-refresh-1", "scope": "x"},
                         json.loads(cipher.decipher(token, KEY)))
        with self.assertRaises(relay_state.StateError):
            self.state.set_mode("nonsense")

    def test_the_callback_comes_back_as_it_was(self):
        for callback in ("https://example.test:8443/cgi-bin/hvtm/zezoda.did?page=acs&uid=12&n=q",
                         "http://[::1]/x?page=cs"):
            with self.subTest(callback):
                location = self.hand_over(callback)[1]
                self.token_of(location, callback)


class RefusalTest(RelayTestCase):
    def test_bad_requests_are_refused_and_logged(self):
        good = urllib.parse.quote(cipher.encipher(CALLBACK.encode(), KEY), safe="")
        cases = [
            ("/oauth/other?state=" + good, 404, "unknown path"),
            (server.PATH, 400, "state missing or repeated"),
            (server.PATH + "?state=" + good + "&state=" + good, 400, "state missing or repeated"),
            (server.PATH + "?state=" + urllib.parse.quote(cipher.encipher(CALLBACK.encode(), "fedcba9876543210"),
                                                         safe=""), 400, "state does not decipher into a callback URL"),
        ]
        for callback in ("javascript:alert(1)//?x", "http://h/x?a\r\nSet-Cookie: x=1", "http:///nohost?x",
                         "http://h/\xe3?x", "ftp://h/x?y"):
            state_text = cipher.encipher(callback.encode("utf-8"), KEY)
            cases.append((server.PATH + "?state=" + urllib.parse.quote(state_text, safe=""), 400,
                          "state does not decipher into a callback URL"))
        for query, status, error in cases:
            with self.subTest(query):
                self.state.clear_log()
                answer = self.get(query)
                self.assertEqual((status, None), answer)
                entry = self.state.requests()[0]
                self.assertEqual((status, error, None), (entry["status"], entry["error"], entry["tokenJson"]))

    def test_only_the_consoles_it_serves_get_a_token(self):
        # A state enciphered with the key whose callback leads elsewhere: a console of another
        # origin, or a page of someone who learnt the key.
        for callback in ("http://127.0.0.1:8081/cgi-bin/hvtm/zezoda.did?page=cs",
                         "https://127.0.0.1:8080/cgi-bin/hvtm/zezoda.did?page=cs",
                         "http://evil.test/steal?page=cs", "https://example.test/x?page=cs",
                         "http://user@127.0.0.1:8080/x?page=cs", "http://127.0.0.1.evil.test:8080/x?a"):
            with self.subTest(callback):
                self.state.clear_log()
                self.assertEqual((400, None), self.hand_over(callback))
                entry = self.state.requests()[0]
                self.assertEqual(("callback origin not accepted", None),
                                 (entry["error"], entry["tokenJson"]))
        # Origins compare without regard to case; without any, nothing is handed over.
        self.assertEqual(302, self.hand_over("HTTPS://EXAMPLE.test:8443/x?page=cs")[0])
        self.state.set_origins([])
        self.assertEqual(400, self.hand_over()[0])
        for bad in ("http://h/", "http://h/x", "ftp://h", "h:80", "http://u@h"):
            with self.assertRaises(relay_state.StateError):
                self.state.set_origins([bad])

    def test_no_log_line_holds_the_key(self):
        self.hand_over()
        self.get(server.PATH)
        with open(self.state.file(relay_state.LOG_FILE), encoding="utf-8") as handle:
            self.assertNotIn(KEY, handle.read())


class CommandLineTest(unittest.TestCase):
    def setUp(self):
        self.temp = tempfile.mkdtemp(prefix="relay-cli-")
        self.addCleanup(shutil.rmtree, self.temp, True)
        self.dir = os.path.join(self.temp, "state")

    def relay(self, *args, input=b""):
        return subprocess.run([sys.executable, os.path.join(RELAY, "relay.py"), *args], input=input,
                              capture_output=True, timeout=60, check=False)

    def test_serve_mode_log_and_stop(self):
        key_file = os.path.join(self.temp, "key")
        with open(key_file, "w", encoding="ascii") as handle:
            handle.write(KEY + "\n")
        self.assertEqual(0, self.relay("init", "--dir", self.dir, "--key-file", key_file,
                                       "--origin", "http://elsewhere.test").returncode)
        self.assertEqual(["http://elsewhere.test"], relay_state.State(self.dir).origins())
        self.assertEqual(0, self.relay("origins", "--dir", self.dir, "http://127.0.0.1:8080").returncode)
        self.assertEqual(0o600, os.stat(os.path.join(self.dir, relay_state.CONTROL_FILE)).st_mode & 0o777)
        self.assertEqual(0, self.relay("mode", "access_denied", "--dir", self.dir).returncode)

        process = subprocess.Popen([sys.executable, os.path.join(RELAY, "relay.py"), "serve", "--dir", self.dir],
                                   stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        self.addCleanup(lambda: process.poll() is None and process.kill())
        info = json.loads(process.stdout.readline())
        process.stdout.close()
        self.assertEqual(info, relay_state.State(self.dir).info())
        state_text = self.relay("encipher", "--key-file", key_file, input=CALLBACK.encode()).stdout.decode()
        connection = http.client.HTTPConnection("127.0.0.1", info["port"], timeout=10)
        connection.request("GET", server.PATH + "?state=" + urllib.parse.quote(state_text, safe=""))
        location = connection.getresponse().getheader("Location")
        connection.close()
        token = urllib.parse.unquote(location.split("&token=")[1])
        self.assertEqual(b'{"error":"access_denied"}', self.relay("decipher", "--dir", self.dir,
                                                                   input=token.encode()).stdout)
        logged = [json.loads(line) for line in self.relay("log", "--dir", self.dir).stdout.splitlines()]
        self.assertEqual(["access_denied"], [entry["mode"] for entry in logged])

        stopped = self.relay("stop", "--dir", self.dir)
        self.assertEqual((0, b"stopped\n"), (stopped.returncode, stopped.stdout))
        self.assertEqual(0, process.wait(10))
        self.assertIsNone(relay_state.State(self.dir).info())
        self.assertEqual(1, self.relay("stop", "--dir", self.dir).returncode)


if __name__ == "__main__":
    unittest.main()
