"""Starts wait for what they start, however long it takes: on a machine so loaded that a
minute passes between two looks at the clock, the stand-in's lighttpd and the console's
lighttpd and OAuth relay stand-in still come up, and a server that ends at once is still
reported at once."""

import argparse
import json
import os
import shutil
import sys
import tempfile
import time
import unittest
import urllib.error
import urllib.request
from unittest import mock

from standin_support import REPO, form
from tamber_standin import seeding, server, store

sys.path.insert(0, os.path.join(REPO, "scripts"))
import console_server  # noqa: E402


class LeapingClock:
    """time.monotonic on a loaded machine: each look finds another minute gone."""

    def __init__(self):
        self.now = time.monotonic()

    def __call__(self):
        self.now += 60.0
        return self.now


class StartsTest(unittest.TestCase):
    def setUp(self):
        self.temp = tempfile.mkdtemp(prefix="standin-starts-")
        self.addCleanup(shutil.rmtree, self.temp, True)

    @staticmethod
    def leaping_clock():
        return mock.patch("time.monotonic", LeapingClock())

    def test_standin_server_comes_up(self):
        state_dir = os.path.join(self.temp, "state")
        state = store.State(state_dir)
        with state.locked():
            seeding.load(state, {"users": [{"login": "u", "password": "p"}]})
        served = server.Server(state_dir, os.path.join(self.temp, "work"))
        self.addCleanup(served.stop)
        with self.leaping_clock():
            info = served.start()
        request = urllib.request.Request(
            info["url"] + info["basePath"] + "/hvtmr.cgi",
            data=form("certify", [("UserID", "u"), ("_word", "p")]).encode())
        with urllib.request.urlopen(request, timeout=60) as answer:
            self.assertEqual(json.loads(answer.read())["status"], "ok")

    def console_arguments(self, **changes):
        # The program and its module are only linked into the tree: lighttpd starts without them.
        programs = os.path.join(self.temp, "programs")
        os.makedirs(programs, exist_ok=True)
        pages = os.path.join(self.temp, "pages")
        os.makedirs(pages, exist_ok=True)
        arguments = dict(work=os.path.join(self.temp, "srv"),
                         binary=os.path.join(programs, "zezoda.did"), pages=pages, seed=None,
                         port=0, relay_port=0, access="http", link=True, log_level="DEBUG",
                         cgi_timeout=0)
        arguments.update(changes)
        return argparse.Namespace(**arguments)

    def test_console_server_and_relay_come_up(self):
        arguments = self.console_arguments()
        self.addCleanup(console_server.stop, arguments.work)
        with self.leaping_clock(), mock.patch("sys.stdout"):
            self.assertEqual(console_server.cmd_start(arguments), 0)
        with open(os.path.join(arguments.work, "server.json"), encoding="utf-8") as handle:
            info = json.load(handle)
        with urllib.request.urlopen(info["menu"], timeout=60) as answer:
            self.assertEqual(answer.status, 200)
        with self.assertRaises(urllib.error.HTTPError) as refused:
            urllib.request.urlopen(info["relay"] + "/oauth/onpre?state=x", timeout=60)
        refused.exception.close()
        self.assertEqual(refused.exception.code, 400)

    def test_relay_that_ends_at_once_is_reported(self):
        work = os.path.join(self.temp, "srv")
        console_server.prepare_relay(work)
        self.addCleanup(console_server.stop, work)
        with self.leaping_clock():
            taken = console_server.launch_relay(work, 0)
        port = int(taken.rsplit(":", 1)[1])
        other = os.path.join(self.temp, "other")
        console_server.prepare_relay(other)
        with self.leaping_clock(), self.assertRaisesRegex(console_server.ConsoleServerError,
                                                          "did not start"):
            console_server.launch_relay(other, port)


if __name__ == "__main__":
    unittest.main()
