"""The synchronisation program's stand-in: lock directories, users rows and immediate runs,
log rows in the pages' character set, held write transactions and the seeded history."""

import datetime
import json
import os
import shutil
import sqlite3
import subprocess
import sys
import tempfile
import unittest

sys.dont_write_bytecode = True
SYNC = os.path.join(os.path.dirname(os.path.dirname(os.path.dirname(os.path.dirname(
    os.path.abspath(__file__))))), "standin", "sync")
sys.path.insert(0, SYNC)

import sync_standin  # noqa: E402
from sync_standin import KIND_CONSOLE, KIND_SYNC, NOT_LOCKED, NOT_OURS, RELEASED  # noqa: E402


class SyncTestCase(unittest.TestCase):
    def setUp(self):
        self.root = tempfile.mkdtemp(prefix="sync-")
        self.addCleanup(shutil.rmtree, self.root, True)
        self.sync = sync_standin.SyncProgram(self.root)

    def cli(self, *args):
        return subprocess.run([sys.executable, os.path.join(SYNC, "sync.py"), "--root", self.root, *args],
                              capture_output=True, text=True, timeout=60, check=False)


class LockTest(SyncTestCase):
    def test_locks_follow_the_directory_and_its_kind(self):
        steps = [
            (lambda: self.sync.unlock(1), NOT_LOCKED),
            (lambda: self.sync.lock(1), True),
            (lambda: self.sync.lock(1), False),
            (lambda: self.sync.lock(1, KIND_CONSOLE), False),
            (lambda: (self.sync.is_locked(1), self.sync.is_locked(1, KIND_SYNC),
                      self.sync.is_locked(1, KIND_CONSOLE)), (True, True, False)),
            (lambda: self.sync.unlock(1, KIND_CONSOLE), NOT_OURS),
            (lambda: self.sync.is_locked(1), True),
            (lambda: self.sync.unlock(1), RELEASED),
            (lambda: self.sync.is_locked(1), False),
            (lambda: self.sync.lock(1, KIND_CONSOLE), True),
            (lambda: os.listdir(self.sync.lock_dir(1)), [KIND_CONSOLE]),
        ]
        for number, (step, expected) in enumerate(steps):
            self.assertEqual(expected, step(), "step %d" % number)
        with self.assertRaises(sync_standin.SyncError):
            with self.sync.locked(1):
                pass
        self.assertEqual(RELEASED, self.sync.unlock(1, KIND_CONSOLE))
        with self.sync.locked(1):
            self.assertTrue(self.sync.is_locked(1, KIND_SYNC))
        self.assertFalse(self.sync.is_locked(1))

    def test_command_line(self):
        self.assertEqual(0, self.cli("lock", "4", "--kind", "A").returncode)
        self.assertEqual(1, self.cli("lock", "4").returncode)
        self.assertEqual("102\n", self.cli("unlock", "4").stdout)
        self.assertEqual("100\n", self.cli("unlock", "4", "--kind", "A").stdout)


class RunTest(SyncTestCase):
    def test_a_pass_runs_the_free_users_that_ask_for_it(self):
        asked = self.sync.add_users(101, sync_standin.STATUS_SYNC_ON)
        stopped = self.sync.add_users(102, sync_standin.STATUS_STOPPED)
        quiet = self.sync.add_users(103, sync_standin.STATUS_SYNC_ON)
        busy = self.sync.add_users(104, sync_standin.STATUS_SYNC_ON)
        for users_id in (asked, stopped, busy):
            self.sync.set_trigger(users_id, sync_standin.TRIGGER_SYNC_NOW)
        self.assertEqual([asked, busy], [row["id"] for row in self.sync.sync_requests()])
        self.assertTrue(self.sync.lock(busy, KIND_CONSOLE))

        self.assertEqual([asked], self.sync.run_once())
        triggers = {users_id: self.sync.users(users_id)["trigger"] for users_id in (asked, stopped, quiet, busy)}
        self.assertEqual({asked: 0, stopped: 10, quiet: 0, busy: 10}, triggers)
        self.assertFalse(self.sync.is_locked(asked))
        self.assertTrue(self.sync.is_locked(busy, KIND_CONSOLE))
        month = datetime.datetime.now().strftime("%Y%m")
        own = self.sync.log_rows(asked, month)
        self.assertEqual([sync_standin.STARTED, sync_standin.FINISHED], [row["message"] for row in own])
        self.assertEqual([(asked, 10, 30, 30, "qmsy-sync")] * 2,
                         [(row["user_id"], row["status"], row["type"], row["level"], row["process"]) for row in own])
        self.assertEqual([asked], [row["user_id"] for row in self.sync.log_rows(0, month)])
        self.assertEqual([], self.sync.log_rows(busy, month))
        self.assertEqual("[]\n", self.cli("run").stdout)

    def test_refused_password_and_status_changes(self):
        users_id = int(self.cli("add", "7", "--status", "20").stdout)
        self.assertEqual(users_id, self.sync.find_users(7)["id"])
        self.sync.refuse_password(users_id)
        self.assertEqual(21, json.loads(self.cli("show", str(users_id)).stdout)["status"])
        month = datetime.datetime.now().strftime("%Y%m")
        self.assertEqual([(50, sync_standin.PASSWORD_REFUSED)],
                         [(row["level"], row["message"]) for row in self.sync.log_rows(users_id, month)])
        self.assertEqual(0, self.cli("status", str(users_id), "10").returncode)
        self.assertEqual(10, self.sync.users(users_id)["status"])
        self.assertIsNone(self.sync.users(users_id + 1))
        done = self.cli("trigger", str(users_id + 1), "10")
        self.assertEqual(1, done.returncode)
        self.assertIn("no users row", done.stderr)


class LogTest(SyncTestCase):
    def test_messages_are_stored_as_text_in_the_pages_character_set(self):
        when = datetime.datetime(2024, 2, 29, 23, 59, 58)
        self.sync.write_log(3, 40, "予定①を同期しました", code="11100021", when=when)
        self.sync.write_log(0, 30, "system", when=when)
        with sqlite3.connect(self.sync.log_db(3, "202402")) as db:
            db.text_factory = bytes
            row = db.execute("SELECT typeof(message), message, register_datetime, update_datetime, user_id, "
                             "line, file, function, version_no FROM log").fetchone()
        self.assertEqual((b"text", "予定①を同期しました".encode("cp932"), b"2024-02-29 23:59:58",
                          b"2024-02-29 23:59:58", 3, None, None, None, 1), row)
        self.assertEqual([None], [row["user_id"] for row in self.sync.log_rows(0, "202402")])

    def test_seeded_history_spans_two_months_and_every_level(self):
        for now, earliest in ((datetime.datetime(2024, 3, 1, 2, 0, 0), "2024-03-01 00:00:00"),
                              (datetime.datetime(2024, 3, 15, 12, 0, 0), "2024-03-14 12:00:00")):
            with self.subTest(now):
                shutil.rmtree(self.sync.data, True)
                self.sync.seed_history((2, 3), now)
                this = self.sync.log_rows(2, "202403")
                self.assertEqual([20, 30, 40, 50, 60], [row["level"] for row in this])
                self.assertTrue(all(earliest <= row["update_datetime"] <= "2024-03-15 12:00:00" for row in this))
                last = self.sync.log_rows(2, "202402")
                self.assertEqual(["2024-02-29 18:00:00", "2024-02-09 18:00:00"],
                                 [last[0]["update_datetime"], last[-1]["update_datetime"]])
                self.assertEqual({3}, {row["user_id"] for row in self.sync.log_rows(3, "202402")})
                system = self.sync.log_rows(0, "202403")
                self.assertEqual({2, 3, None}, {row["user_id"] for row in system})
                self.assertEqual({20, 30}, {row["type"] for row in system})
        self.assertEqual(0, self.cli("seed-history", "--users", "4", "5", "--now", "2024-01-10 10:00:00").returncode)
        self.assertEqual(5, len(self.sync.log_rows(4, "202401")))
        self.assertEqual(5, len([json.loads(line) for line in self.cli("rows", "4", "202401").stdout.splitlines()]))


class HoldTest(SyncTestCase):
    def setUp(self):
        super().setUp()
        self.path = os.path.join(self.root, "db")
        with sqlite3.connect(self.path) as db:
            db.execute("CREATE TABLE t(x)")

    def attempt(self, sql):
        """None when `sql` runs at once on another connection, else SQLite's message."""
        db = sqlite3.connect(self.path, timeout=0.05, isolation_level=None)
        try:
            db.execute(sql)
            return None
        except sqlite3.OperationalError as error:
            return str(error)
        finally:
            db.close()

    def test_held_transactions_keep_writers_and_with_exclusive_readers_out(self):
        for exclusive, reading in ((False, None), (True, "database is locked")):
            with self.subTest(exclusive=exclusive):
                with self.sync.hold(self.path, 30, exclusive):
                    self.assertEqual("database is locked", self.attempt("INSERT INTO t VALUES(1)"))
                    self.assertEqual(reading, self.attempt("SELECT * FROM t"))
                self.assertIsNone(self.attempt("INSERT INTO t VALUES(1)"))

    def test_a_hold_ends_by_itself_and_from_another_process(self):
        held = self.sync.hold(self.path, 0.2)
        held.thread.join(10)
        self.assertFalse(held.thread.is_alive())
        self.assertIsNone(self.attempt("INSERT INTO t VALUES(1)"))

        process = subprocess.Popen([sys.executable, os.path.join(SYNC, "sync.py"), "--root", self.root, "hold",
                                    self.path, "30"], stdout=subprocess.PIPE, text=True)
        self.addCleanup(lambda: process.poll() is None and process.kill())
        self.assertEqual("held\n", process.stdout.readline())
        self.assertEqual("database is locked", self.attempt("INSERT INTO t VALUES(2)"))
        process.terminate()
        process.wait(10)
        process.stdout.close()
        self.assertIsNone(self.attempt("INSERT INTO t VALUES(2)"))


if __name__ == "__main__":
    unittest.main()
