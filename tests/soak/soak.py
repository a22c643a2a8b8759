#!/usr/bin/python3
"""A bounded concurrency soak of the console under lighttpd beside the synchronisation
program's stand-in (standin/sync).

  soak.py --binary ZEZODA --pages DIR --work DIR
          [--clients 50] [--rounds 3] [--seed N] [--report FILE]

Lays out the console with scripts/console_server.py (the groupware stand-in seeded with an
administrator and a user for every other client), logs the administrator in once (which
registers the users), then runs CLIENTS clients at once, every client as a user of its own: a
login (link or form, in turn) and the page it lands on, then ROUNDS rounds of page views with
the session. In every round the first WRITERS users save their time zone on their calendar
settings page ("cs", POST "update" with the page's form token), and the administrator's
client, with its one session, posts a switch of every writer, one at a time, on the user list
("aul"). Meanwhile the stand-in takes and releases users' lock directories and, under them,
sets the trigger of every user and the status of rows of its own, writes log rows, and holds
write transactions on the users file and the users' settings files. A save or switch refused
because the user's lock is held (the busy texts) counts as refused, not as a failure.

Afterwards it checks that every answer was a whole page (no empty answer, no 500), that every
change answered as saved is in the files and every write of the stand-in too (last values of
status, trigger, time zone; every log row), that each client's last session still logs it in,
that no lock directory is left, and that neither lighttpd's error log nor the console's log
holds a sanitizer report or an unexpected error. Prints the figures as one JSON line (also to
--report); exits 1 on any failed check.
"""

import argparse
import contextlib
import json
import os
import random
import re
import sqlite3
import statistics
import subprocess
import sys
import threading
import time
import urllib.error
import urllib.parse
import urllib.request

sys.dont_write_bytecode = True
TOP = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(TOP, "standin", "sync"))

import sync_standin  # noqa: E402

CONSOLE_SERVER = os.path.join(TOP, "scripts", "console_server.py")
BASE = "/cgi-bin/hvtm"
# Users of the groupware whose switch and time zone their client changes; every client logs in
# as a user of its own (a login replaces the user's earlier session).
WRITERS = 12
ZONES = ("Asia/Bangkok", "Asia/Kuching", "Asia/Kuala_Lumpur", "Asia/Tokyo")
SESSION_INVALID = "オプションメニュー経由で再度遷移してください。"
SAVED = "更新が完了しました。"
BUSY = ("ロックされているため", "設定変更中であるため")
# The hidden fields every form of a page posts back: the session's token and the account.
FORM_FIELDS = {name: re.compile(r'<input type="(?:hidden|text)" name="%s" value="([^"]+)"' % name)
               for name in ("ftoken", "account")}
# The users table's status of a user switched on (and stopped: the settings saves post "stop")
# or off.
SWITCHES = {"active": 10, "deactive": 0}
REPORTS = ("AddressSanitizer", "LeakSanitizer", "runtime error:", "died with signal")
# How long the stand-in holds a write transaction, at most, in seconds.
HOLD_SECONDS = 0.4
REQUEST_TIMEOUT = 300


class KeepRedirects(urllib.request.HTTPRedirectHandler):
    """Redirects are answers of their own: a login's "303 See Other" carries the cookie that
    the request to its Location must send."""

    def redirect_request(self, *args, **kwargs):
        return None


OPENER = urllib.request.build_opener(KeepRedirects)


class Soak:
    def __init__(self, args):
        self.args = args
        self.random = random.Random(args.seed)
        self.guard = threading.Lock()
        self.times = []
        self.failures = []
        self.refused = 0
        self.saved = 0
        # users id -> the value the last change answered as saved; the changes of one user
        # come from one client, one after the other.
        self.console_status = {}
        self.console_zone = {}
        # users id -> the value the stand-in wrote last (under the user's lock).
        self.sync_status = {}
        self.sync_trigger = {}
        self.sync_rows = {}
        self.sync_locks = 0
        self.sync_busy = 0
        self.holds = 0
        self.last_cookie = {}
        self.done = threading.Event()

    # Servers ----------------------------------------------------------------

    def start(self):
        work = os.path.abspath(self.args.work)
        os.makedirs(work, exist_ok=True)
        seed = {"users": [{"login": "admin", "password": "admin-pass", "name": "管理 花子",
                           "admin": True}]}
        for number in range(1, self.args.clients):
            seed["users"].append({"login": "user%02d" % number, "password": "pass-%02d" % number,
                                  "name": "利用者 %d" % number})
        seed_file = os.path.join(work, "seed.json")
        with open(seed_file, "w", encoding="utf-8") as handle:
            json.dump(seed, handle, ensure_ascii=False)
        self.logins = [(user["login"], user["password"]) for user in seed["users"]]
        environment = dict(os.environ)
        environment.setdefault("ASAN_OPTIONS", "detect_leaks=1:abort_on_error=1")
        environment.setdefault("UBSAN_OPTIONS", "print_stacktrace=1:halt_on_error=1")
        line = subprocess.run(
            [sys.executable, CONSOLE_SERVER, "start", "--work", os.path.join(work, "srv"),
             "--binary", self.args.binary, "--pages", self.args.pages, "--seed", seed_file,
             "--link", "--log-level", "INFO"],
            env=environment, check=True, stdout=subprocess.PIPE).stdout
        self.info = json.loads(line)
        self.root = self.info["root"]
        self.sync = sync_standin.SyncProgram(self.root)

    def stop(self):
        subprocess.run([sys.executable, CONSOLE_SERVER, "stop", "--work",
                        os.path.join(os.path.abspath(self.args.work), "srv")],
                       check=False, stdout=subprocess.DEVNULL)

    # Requests ---------------------------------------------------------------

    def exchange(self, uri, cookie=None, form=None):
        """One request; returns (status, content type, body text, session cookie or None,
        Location or None)."""
        url = self.info["url"] + uri
        data = urllib.parse.urlencode(form).encode("ascii") if form is not None else None
        request = urllib.request.Request(url, data=data)
        if cookie:
            request.add_header("Cookie", "sync_session=" + cookie)
        began = time.monotonic()
        try:
            with OPENER.open(request, timeout=REQUEST_TIMEOUT) as response:
                status, headers, body = response.status, response.headers, response.read()
        except urllib.error.HTTPError as error:
            status, headers, body = error.code, error.headers, error.read()
        except OSError as error:
            status, headers, body = 0, {}, str(error).encode("cp932", "replace")
        elapsed = time.monotonic() - began
        session = None
        for value in (headers.get_all("Set-Cookie") if status else None) or []:
            match = re.match(r"sync_session=([0-9a-f-]{36});", value)
            if match:
                session = match.group(1)
        with self.guard:
            self.times.append(elapsed)
        return (status, headers.get("Content-Type", ""), body.decode("cp932", "replace"), session,
                headers.get("Location"))

    def fail(self, what, status, body):
        with self.guard:
            self.failures.append("%s: %s %r" % (what, status, body[:200]))

    def page(self, what, uri, cookie=None, form=None, expect=None):
        """A request answered with a whole HTML page (holding `expect`); the fields its forms
        post back (ftoken and account; empty when it has no form)."""
        status, kind, body, _, _ = self.exchange(uri, cookie, form)
        if (status != 200 or not kind.startswith("text/html") or "</html>" not in body
                or SESSION_INVALID in body or (expect and expect not in body)):
            self.fail(what, status, body)
        fields = {name: pattern.search(body) for name, pattern in FORM_FIELDS.items()}
        return {name: match.group(1) for name, match in fields.items() if match}

    def login(self, what, uri, form=None, expect=None):
        """A login by the option menu's link (GET) or its form (POST): answered "303 See
        Other" to the start page with the session cookie and no credentials in its Location,
        which is then loaded with that cookie (holding `expect`). Returns the cookie, None
        when there is none."""
        status, _, body, session, location = self.exchange(uri, None, form)
        if (status != 303 or session is None
                or location not in ("zezoda.did?page=am", "zezoda.did?page=cs")):
            self.fail(what, status, "%s %s %s" % (session, location, body))
            return None
        self.page(what + " landing", BASE + "/" + location, session, expect=expect)
        return session

    def change(self, what, cookie, form):
        """A POST of a page's form; True when the page answers it saved, False when the user
        was busy."""
        status, kind, body, _, _ = self.exchange(BASE + "/zezoda.did", cookie, form)
        whole = status == 200 and kind.startswith("text/html") and "</html>" in body
        if whole and SAVED in body:
            with self.guard:
                self.saved += 1
            return True
        if whole and any(text in body for text in BUSY):
            with self.guard:
                self.refused += 1
            return False
        self.fail(what, status, body)
        return False

    # The clients and the stand-in ----------------------------------------------

    def client(self, index):
        rng = random.Random(self.args.seed * 1000 + index)
        login, password = self.logins[index]
        admin = login == "admin"
        owned = self.users_ids[index - 1] if 1 <= index <= len(self.users_ids) else None
        # One login per client, by the option menu's link or its form: the groupware's
        # stand-in answers each login, which is most of a login's time.
        fields = {"page": "login", "uid": login, "pass": password}
        landing = "zezoda.did?page=aul" if admin else None
        if index % 2:
            cookie = self.login("login form " + login, BASE + "/zezoda.did", form=fields, expect=landing)
        else:
            cookie = self.login("login link " + login,
                                BASE + "/zezoda.did?" + urllib.parse.urlencode(fields), expect=landing)
        if cookie is None:
            self.fail("no session cookie for " + login, 200, "")
            return
        self.last_cookie[index] = cookie
        for _ in range(self.args.rounds):
            tokens = {}
            for view in ("am", "cs", "aul") if admin else ("cs", rng.choice(("uhl", "am"))):
                tokens[view] = self.page("page %s of %s" % (view, login), BASE + "/zezoda.did?page=" + view,
                                         cookie)
            if admin:
                # One session posts every switch, one user at a time: a refusal for a busy
                # user then leaves no other switch of the same post in doubt. The writers,
                # the first users, are on the list's first page (50 rows), which a post
                # without page_no changes.
                for hv, users_id in rng.sample(list(zip(self.hv_ids, self.users_ids)), len(self.hv_ids)):
                    switch = rng.choice(sorted(SWITCHES))
                    form = dict(tokens["aul"], page="aul", **{"status_%d" % hv: switch})
                    if self.change("switch of %d by %s" % (hv, login), cookie, form):
                        self.console_status[users_id] = SWITCHES[switch]
            elif owned is not None:
                zone = rng.choice(ZONES)
                form = dict(tokens["cs"], page="cs", update="1", status="stop", target="caldav", timezone=zone,
                            calendar_url="", calendar_id="")
                if self.change("settings of %s" % login, cookie, form):
                    self.console_zone[owned] = zone

    def sync_program(self):
        rng = random.Random(self.args.seed)
        stamp = 0
        while not self.done.is_set():
            users_id = rng.choice(self.all_ids)
            if rng.random() < 0.2:
                path = rng.choice((self.sync.users_db(), self.sync.user_file(users_id, "user_settings")))
                if os.path.exists(path):
                    with self.sync.hold(path, rng.uniform(0.05, HOLD_SECONDS)) as hold:
                        hold.thread.join()
                    self.holds += 1
                continue
            if not self.sync.lock(users_id):
                self.sync_busy += 1
                time.sleep(0.01)
                continue
            self.sync_locks += 1
            try:
                trigger = rng.choice((0, 10))
                self.sync.set_trigger(users_id, trigger)
                self.sync_trigger[users_id] = trigger
                if users_id in self.program_ids:
                    status = rng.choice((10, 20, 21))
                    self.sync.set_status(users_id, status)
                    self.sync_status[users_id] = status
                stamp += 1
                self.sync.write_log(users_id, sync_standin.LEVEL_INFO, "soak %d" % stamp)
                self.sync_rows[users_id] = self.sync_rows.get(users_id, 0) + 1
                time.sleep(rng.uniform(0, 0.05))
            finally:
                self.sync.unlock(users_id)
            time.sleep(rng.uniform(0, 0.02))

    # The run --------------------------------------------------------------------

    def run(self):
        admin = self.login("first login", BASE + "/zezoda.did?" + urllib.parse.urlencode(
            {"page": "login", "uid": "admin", "pass": "admin-pass"}), expect="zezoda.did?page=aul")
        if admin is None:
            raise SystemExit("the administrator's first login failed: %s" % self.failures)
        users = self.info["users"]
        self.hv_ids = [int(users["user%02d" % number])
                       for number in range(1, min(WRITERS, self.args.clients - 1) + 1)]
        self.users_ids = [self.sync.find_users(hv)["id"] for hv in self.hv_ids]
        # Rows no client switches, whose status only the stand-in changes.
        self.program_ids = [self.sync.add_users(9000 + extra, sync_standin.STATUS_SYNC_ON)
                            for extra in range(3)]
        self.all_ids = self.users_ids + [self.sync.find_users(int(users["admin"]))["id"]] + self.program_ids
        self.times.clear()

        program = threading.Thread(target=self.sync_program)
        program.start()
        began = time.monotonic()
        clients = [threading.Thread(target=self.client, args=(index,)) for index in range(self.args.clients)]
        for thread in clients:
            thread.start()
        for thread in clients:
            thread.join()
        self.elapsed = time.monotonic() - began
        self.done.set()
        program.join()
        for index, cookie in sorted(self.last_cookie.items()):
            self.page("session of client %d" % index, BASE + "/zezoda.did?page=am", cookie)

    def check(self):
        lost = []
        for users_id in self.all_ids:
            row = self.sync.users(users_id)
            expected_status = self.console_status.get(users_id, self.sync_status.get(users_id))
            if expected_status is not None and row["status"] != expected_status:
                lost.append("status of %d: %d, not %d" % (users_id, row["status"], expected_status))
            if users_id in self.sync_trigger and row["trigger"] != self.sync_trigger[users_id]:
                lost.append("trigger of %d: %d, not %d" % (users_id, row["trigger"], self.sync_trigger[users_id]))
            if users_id in self.console_zone:
                with contextlib.closing(sqlite3.connect(self.sync.user_file(users_id, "user_settings"))) as db:
                    settings = [value for (value,) in db.execute("SELECT setting FROM user_settings")]
                zones = [json.loads(value).get("timezone") for value in settings]
                if zones != [self.console_zone[users_id]]:
                    lost.append("time zone of %d: %r, not %s" % (users_id, zones, self.console_zone[users_id]))
            month = time.strftime("%Y%m")
            rows = [row for row in self.sync.log_rows(users_id, month) if row["message"].startswith("soak ")]
            if len(rows) != self.sync_rows.get(users_id, 0):
                lost.append("log rows of %d: %d, not %d" % (users_id, len(rows), self.sync_rows.get(users_id, 0)))
        users_dir = os.path.dirname(self.sync.users_db())
        locks = sorted(name for name in os.listdir(users_dir) if name.endswith(".lock"))
        reports = []
        # The programs' standard error goes to lighttpd's own output.
        for name in ("error.log", "lighttpd.out"):
            with open(os.path.join(self.info["workDir"], "log", name), encoding="utf-8", errors="replace") as handle:
                reports += [line.strip() for line in handle if any(text in line for text in REPORTS)]
        with open(self.info["log"], encoding="utf-8", errors="replace") as handle:
            reports += [line.strip() for line in handle if "unexpected error" in line]
        times = sorted(self.times)
        figures = {
            "clients": self.args.clients,
            "requests": len(times),
            "seconds": round(self.elapsed, 1),
            "failures": len(self.failures),
            "changesSaved": self.saved,
            "changesRefusedBusy": self.refused,
            "p50Ms": round(1000 * statistics.median(times)),
            "p99Ms": round(1000 * times[int(0.99 * (len(times) - 1))]),
            "maxMs": round(1000 * times[-1]),
            "lostWrites": len(lost),
            "syncLocks": self.sync_locks,
            "syncLockBusy": self.sync_busy,
            "syncLogRows": sum(self.sync_rows.values()),
            "heldTransactions": self.holds,
            "locksLeft": len(locks),
            "reports": len(reports),
        }
        print(json.dumps(figures), flush=True)
        if self.args.report:
            with open(self.args.report, "w", encoding="utf-8") as handle:
                json.dump(figures, handle, indent=1)
        problems = self.failures[:20] + lost + ["lock left: " + name for name in locks] + reports[:20]
        for problem in problems:
            print("FAILED: " + problem, file=sys.stderr)
        return 1 if problems else 0


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--binary", required=True)
    parser.add_argument("--pages", required=True)
    parser.add_argument("--work", required=True)
    parser.add_argument("--clients", type=int, default=50)
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--seed", type=int, default=20)
    parser.add_argument("--report")
    args = parser.parse_args()
    soak = Soak(args)
    try:
        soak.start()
        soak.run()
    finally:
        soak.stop()
    return soak.check()


if __name__ == "__main__":
    sys.exit(main())
