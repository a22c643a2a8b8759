"""The serving helper's command line: daemon with pid file, foreground, stop."""

import http.client
import json
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import unittest

from standin_support import SERVE, form, port_closed, wait_until
from tamber_standin import seeding, server, store


class ServeCommandTest(unittest.TestCase):
    def setUp(self):
        self.temp = tempfile.mkdtemp(prefix="standin-serve-")
        self.addCleanup(shutil.rmtree, self.temp, True)
        self.state_dir = os.path.join(self.temp, "state")
        self.work = os.path.join(self.temp, "work")
        state = store.State(self.state_dir)
        with state.locked():
            seeding.load(state, {"users": [{"login": "u", "password": "p"}]})

    def serve(self, *args):
        return subprocess.run([sys.executable, "-S", SERVE, *args], capture_output=True, text=True, timeout=60,
                              check=False)

    def login_status(self, info):
        connection = http.client.HTTPConnection(info["host"], info["port"], timeout=10)
        try:
            connection.request("POST", info["basePath"] + "/hvtmr.cgi",
                               form("certify", [("UserID", "u"), ("_word", "p")]).encode())
            return json.loads(connection.getresponse().read())["status"]
        finally:
            connection.close()

    def test_daemon_start_and_stop(self):
        done = self.serve("start", "--dir", self.state_dir, "--work", self.work, "--daemon",
                          "--base-path", "/cgi-bin/gw/")
        self.assertEqual(done.returncode, 0, done.stderr)
        info = json.loads(done.stdout)
        self.addCleanup(server.stop_work_dir, self.work)
        with open(os.path.join(self.work, "server.json"), encoding="utf-8") as handle:
            self.assertEqual(json.load(handle), info)
        with open(info["pidFile"], encoding="ascii") as handle:
            self.assertEqual(int(handle.read()), info["pid"])
        self.assertEqual((info["scheme"], info["basePath"], info["caFile"]), ("http", "/cgi-bin/gw", None))
        self.assertEqual(info["url"], "http://127.0.0.1:%d" % info["port"])
        self.assertEqual(self.login_status(info), "ok")

        self.assertEqual(self.serve("stop", "--work", self.work).returncode, 0)
        self.assertTrue(server.process_gone(info["pid"]))
        self.assertTrue(port_closed(info["port"]))
        self.assertFalse(os.path.exists(info["pidFile"]))
        self.assertEqual(self.serve("stop", "--work", self.work).returncode, 1)

    def test_foreground_stops_on_sigterm(self):
        process = subprocess.Popen([sys.executable, "-S", SERVE, "start", "--dir", self.state_dir, "--work",
                                    self.work, "--https"], stdout=subprocess.PIPE, text=True)
        self.addCleanup(process.stdout.close)
        self.addCleanup(lambda: process.poll() is None and process.kill())
        info = json.loads(process.stdout.readline())
        self.assertTrue(os.path.exists(info["caFile"]))
        self.assertEqual(info["scheme"], "https")
        process.send_signal(signal.SIGTERM)
        self.assertEqual(process.wait(10), 0)
        self.assertFalse(os.path.exists(info["pidFile"]))
        self.assertTrue(wait_until(lambda: server.process_gone(info["pid"])))
        self.assertTrue(port_closed(info["port"]))

    def test_fixed_port_in_use_is_an_error(self):
        first = server.Server(self.state_dir, os.path.join(self.temp, "first"))
        first.start()
        self.addCleanup(first.stop)
        done = self.serve("start", "--dir", self.state_dir, "--work", self.work, "--daemon",
                          "--port", str(first.port))
        self.assertEqual(done.returncode, 1)
        self.assertIn("did not start", done.stderr)
        self.assertFalse(os.path.exists(os.path.join(self.work, "lighttpd.pid")))

    def test_bad_base_paths(self):
        for base_path in ("cgi-bin", "/a/../b", '/a"b'):
            with self.subTest(base_path):
                with self.assertRaises(server.ServerError):
                    server.normalise_base_path(base_path)
        self.assertEqual(server.normalise_base_path("/"), "")


if __name__ == "__main__":
    unittest.main()
