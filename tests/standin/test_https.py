"""The stand-in served by lighttpd over HTTPS with a test authority."""

import os
import socket
import ssl
import subprocess
import sys
import unittest

from standin_support import ServedTestCase, form

# A client that trusts only the default authorities of its environment.
PROBE = """
import http.client, ssl, sys
connection = http.client.HTTPSConnection(sys.argv[1], int(sys.argv[2]), timeout=10,
                                         context=ssl.create_default_context())
try:
    connection.request("POST", "/cgi-bin/hvtm/hvtmr.cgi", sys.argv[3].encode())
    print(connection.getresponse().read().decode())
except ssl.SSLCertVerificationError as error:
    print("refused:", error.verify_message)
"""


class HttpsTest(ServedTestCase):
    https = True

    def probe(self, host, ca_file):
        env = {k: v for k, v in os.environ.items() if k not in ("SSL_CERT_FILE", "SSL_CERT_DIR")}
        if ca_file:
            env["SSL_CERT_FILE"] = ca_file
        body = form("certify", [("UserID", "jiro"), ("_word", "jiro-pass")])
        done = subprocess.run([sys.executable, "-S", "-c", PROBE, host, str(self.server.port), body], env=env,
                              capture_output=True, text=True, timeout=30, check=False)
        self.assertEqual(done.returncode, 0, done.stderr)
        return done.stdout

    def test_login_with_the_test_authority(self):
        session = self.login("jiro", "jiro-pass")
        reply = self.session_call("wmconf.cgi", "constructmsetcmduserinfo", [("id", self.user_id("jiro"))],
                                  session)
        self.assertEqual(reply.json()["Name"], "鈴木 次郎")
        self.assertTrue(self.requests()[-1]["https"])

    def test_trust_through_ssl_cert_file(self):
        for host in ("127.0.0.1", "localhost"):
            with self.subTest(host):
                self.assertIn('"status": "ok"', self.probe(host, self.server.ca_file))

    def test_refused_without_the_test_authority(self):
        self.assertTrue(self.probe("127.0.0.1", None).startswith("refused:"))
        with self.assertRaises(ssl.SSLCertVerificationError):
            self.call("hvtmr.cgi", "cmd=certify", connection=self.connection(context=ssl.create_default_context()))

    def test_server_name_is_checked(self):
        context = ssl.create_default_context(cafile=self.server.ca_file)
        for name, trusted in (("localhost", True), ("other.test", False)):
            with self.subTest(name), socket.create_connection(("127.0.0.1", self.server.port), 5) as raw:
                if trusted:
                    context.wrap_socket(raw, server_hostname=name).close()
                    continue
                with self.assertRaises(ssl.SSLCertVerificationError) as caught:
                    context.wrap_socket(raw, server_hostname=name)
                self.assertIn("other.test", caught.exception.verify_message)


if __name__ == "__main__":
    unittest.main()
