"""The seeding and control tool: state, install root, version file, switches."""

import json
import os
import shutil
import stat
import subprocess
import sys
import tempfile
import unittest

from standin_support import SEED, LocalTestCase, form


def run_seed(*args, input=None):
    return subprocess.run([sys.executable, "-S", SEED, *args], input=input, capture_output=True, text=True,
                          check=False)


class InitTest(unittest.TestCase):
    def setUp(self):
        self.temp = tempfile.mkdtemp(prefix="standin-seed-")
        self.addCleanup(shutil.rmtree, self.temp, True)
        self.root = os.path.join(self.temp, "root")

    def init(self, *args, seed_data=None):
        done = run_seed("init", *args, input=json.dumps(seed_data) if seed_data is not None else None)
        self.assertEqual(done.returncode, 0, done.stderr)
        return json.loads(done.stdout)

    def test_install_root_layout(self):
        result = self.init("--root", self.root, "--seed", "-", seed_data={
            "groups": [{"key": "a", "name": "第一部", "children": [{"key": "b", "name": "第一課",
                                                                   "children": [{"key": "c", "name": "係"}]}]}],
            "users": [{"login": "yamada", "password": "pw", "name": "山田 花子", "admin": True,
                       "groups": ["c", "a"]}],
        })
        state_dir = os.path.join(self.root, "data", "standin")
        self.assertEqual(result["stateDir"], state_dir)
        self.assertEqual(result["groups"], {"a": "1", "b": "2", "c": "3"})
        self.assertEqual(result["users"], {"yamada": "1"})
        with open(os.path.join(self.root, "data", "version"), encoding="utf-8") as handle:
            self.assertEqual(handle.read(), "trelxversion=V2.5 R3\n")
        for name in ("hvtmr.cgi", "wmconf.cgi"):
            path = os.path.join(self.root, name)
            self.assertTrue(os.stat(path).st_mode & stat.S_IXUSR)
            with open(path, encoding="utf-8") as handle:
                text = handle.read()
            self.assertIn("TAMBER_STANDIN_DIR=" + state_dir, text)
            self.assertIn("exec ", text)
        with open(os.path.join(state_dir, "directory.json"), encoding="utf-8") as handle:
            directory = json.load(handle)
        self.assertEqual([(g["id"], g["parent"]) for g in directory["groups"]],
                         [("1", ""), ("2", "1"), ("3", "2")])
        user = directory["users"][0]
        self.assertEqual((user["name"], user["admin"], user["groups"]), ("山田 花子", True, ["3", "1"]))
        self.assertNotIn("pw", json.dumps(user))

    def test_version_text_and_no_version(self):
        self.init("--root", self.root, "--version", "V3.0 R12")
        with open(os.path.join(self.root, "data", "version"), encoding="utf-8") as handle:
            self.assertEqual(handle.read(), "trelxversion=V3.0 R12\n")
        other = os.path.join(self.temp, "other")
        self.init("--root", other, "--no-version")
        self.assertFalse(os.path.exists(os.path.join(other, "data", "version")))
        self.assertTrue(os.path.exists(os.path.join(other, "hvtmr.cgi")))

    def test_init_empties_the_state(self):
        state_dir = os.path.join(self.temp, "state")
        self.init("--dir", state_dir, "--seed", "-", seed_data={"users": [{"login": "a", "password": "p"}],
                                                            "faults": [{"kind": "empty"}]})
        result = self.init("--dir", state_dir, "--seed", "-", seed_data={"users": [{"login": "b", "password": "p"}]})
        self.assertEqual(result["users"], {"b": "1"})
        shown = json.loads(run_seed("show", "--dir", state_dir).stdout)
        self.assertEqual([u["login"] for u in shown["directory"]["users"]], ["b"])
        self.assertEqual(shown["control"]["faults"], [])
        self.assertNotIn("passwordHash", json.dumps(shown))

    def test_explicit_ids_and_order(self):
        result = self.init("--dir", os.path.join(self.temp, "s"), "--seed", "-", seed_data={
            "groups": [{"key": "x", "name": "X", "id": "40", "seq": 9}, {"key": "y", "name": "Y"}],
            "users": [{"login": "u", "password": "p", "id": "100", "groups": ["40", "y"]}],
        })
        self.assertEqual(result["groups"], {"x": "40", "y": "41"})
        self.assertEqual(result["users"], {"u": "100"})

    def test_refused_descriptions(self):
        state_dir = os.path.join(self.temp, "s")
        cases = [
            ("taken login", {"users": [{"login": "a", "password": "p"}, {"login": "a", "password": "q"}]}),
            ("unknown group", {"users": [{"login": "a", "password": "p", "groups": ["nope"]}]}),
            ("taken id", {"groups": [{"name": "A", "id": "1"}, {"name": "B", "id": "1"}]}),
            ("bad id", {"groups": [{"name": "A", "id": "x1"}]}),
            ("unknown fault", {"faults": [{"kind": "explode"}]}),
            ("exit with cmd", {"faults": [{"kind": "exit", "cmd": "certify"}]}),
            ("unknown option", {"options": {"colour": "red"}}),
            ("bad option value", {"options": {"itemForm": "list"}}),
        ]
        for name, seed_data in cases:
            with self.subTest(name):
                done = run_seed("init", "--dir", state_dir, "--seed", "-", input=json.dumps(seed_data))
                self.assertEqual(done.returncode, 1)
                self.assertTrue(done.stderr.startswith("seed.py: "), done.stderr)

    def test_state_directory_is_required(self):
        env = {k: v for k, v in os.environ.items() if k != "TAMBER_STANDIN_DIR"}
        done = subprocess.run([sys.executable, "-S", SEED, "show"], env=env, capture_output=True, text=True,
                              check=False)
        self.assertEqual(done.returncode, 1)
        self.assertIn("TAMBER_STANDIN_DIR", done.stderr)


class CommandLineTest(LocalTestCase):
    seed_data = {}

    def test_groups_and_users_from_the_command_line(self):
        top = self.seed("group", "--name", "本社").stdout.strip()
        child = self.seed("group", "--name", "営業部", "--parent", top, "--tel", "03").stdout.strip()
        user = self.seed("user", "--login", "hanako", "--password", "p w", "--name", "花子", "--admin",
                         "--group", top, "--group", child).stdout.strip()
        self.assertEqual((top, child, user), ("1", "2", "1"))
        session = self.login("hanako", "p w")
        data = self.session_call("wmconf.cgi", "constructmsetcmduserinfo", [("id", user)], session).json()
        self.assertEqual((data["Name"], data["level"]), ("花子", "1"))
        done = self.seed("user", "--login", "hanako", "--password", "x", check=False)
        self.assertEqual(done.returncode, 1)
        done = self.seed("group", "--name", "迷子", "--parent", "99", check=False)
        self.assertEqual(done.returncode, 1)

    def test_load_adds_to_the_state(self):
        self.seed("user", "--login", "first", "--password", "p")
        result = self.seed_json("load", "-", input=json.dumps({"bulkUsers": [{"count": 3, "prefix": "b"}]}))
        self.assertEqual(result["users"], {"b1": "2", "b2": "3", "b3": "4"})
        self.login("b2", "password")

    def test_fault_command_line(self):
        rule = self.seed_json("fault", "ng", "--cmd", "certify", "--errorno", "-110", "--errormessage", "x",
                         "--skip", "1", "--count", "2", "--delay", "0")
        self.assertEqual(rule, {"kind": "ng", "cmd": "certify", "errorno": -110, "errormessage": "x", "skip": 1,
                                "count": 2, "delay": 0.0})
        self.assertEqual(self.seed_json("faults"), [rule])
        for args in (["explode"], ["exit", "--cmd", "certify"], ["refuse", "--cmd", "setcmdusers"],
                     ["ng", "--count", "0"]):
            with self.subTest(args):
                self.assertNotEqual(self.seed("fault", *args, check=False).returncode, 0)
        self.assertEqual(self.seed_json("faults", "--clear"), [])

    def test_log_command(self):
        self.seed("user", "--login", "a", "--password", "secret")
        self.call("hvtmr.cgi", form("certify", [("UserID", "a"), ("_word", "secret")]))
        lines = self.seed("log").stdout.splitlines()
        self.assertEqual(len(lines), 1)
        self.assertEqual(json.loads(lines[0])["fields"]["_word"], "********")
        self.assertNotIn("secret", lines[0])


if __name__ == "__main__":
    unittest.main()
