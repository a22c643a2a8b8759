"""The console in a real browser: Debian's Chromium, headless, driven through WebDriver
(python3-selenium and chromium-driver), against the console laid out by
scripts/console_server.py under lighttpd on 127.0.0.1 with the groupware stand-in, the OAuth
relay stand-in and the synchronisation program's stand-in.

A scenario derives from ConsoleBrowserTest. One browser serves the test class; every test
gets a fresh install tree and server (the users registered by the administrator's first
login unless `register_users` is False; the groupware's users from scripts/console-seed.json
unless the class sets `seed_file`, or `seed` to a seed dict) and a browser without cookies.
A test has:

  self.browser            the WebDriver (selenium) of the class's Chromium
  self.console            the served tree: url, root, menu, log, users (login -> groupware
                          user number), relay, relay_dir
  self.login(login)       through the option menu: the user's link (via="link"), the user's
                          form (via="form") or the typed login form (via="typed", password=)
  self.open(page, **q)    a console page by its code and query parameters
  self.navigate(action)   runs `action`, which leaves the page shown (a click on a link or on a
                          button that submits, a confirmation accepted, a step in the history,
                          a reload, a `get`), and returns once that page is gone and the one
                          loaded in its place is complete: every page a scenario loads, it
                          loads through this
  self.follow(element)    navigate(element.click): a link, or a button that submits
                          (confirm=True: accepting the confirmation the click asks)
  self.load(url)          navigate(lambda: browser.get(url))
  self.wait_until(condition, what)
                          for what a page's script does while the page stays (a list redrawn,
                          a message shown): waits until `condition()` answers a true value
  self.confirmation()     the confirmation (or alert) the page shows, once it is open
  self.body_text()        the text of the page as the browser reads it (pages are
                          Shift_JIS: self.character_set() is what the browser decoded)
  self.session_cookie()   the value of the "sync_session" cookie, or None
  self.sync               the synchronisation program's stand-in on the tree: users rows,
                          lock directories, log rows, held write transactions
  self.relay              the relay stand-in's state: set_mode(...), requests()
  self.users_row(login)   the login's users row (dict) or None
  self.session_row()      the session row of the browser's cookie, contents as JSON
  self.database(path)     a sqlite3 connection to a file of the tree (closed at the end)
  self.data_file(...)     a path under qmsy/data

The console binary and the page templates come from QMSY_CONSOLE_BINARY and QMSY_PAGE_DIR
(set by ctest). Run one file by hand, in this directory, with
  QMSY_CONSOLE_BINARY=$PWD/../../build-debug/console/zezoda.did \\
  QMSY_PAGE_DIR=$PWD/../../build-debug/page /usr/bin/python3 -m unittest -v test_login
"""

import hashlib
import json
import os
import shutil
import sqlite3
import subprocess
import sys
import tempfile
import unittest
import urllib.parse
import urllib.request
import uuid

sys.dont_write_bytecode = True
TOP = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path[:0] = [os.path.join(TOP, "standin", "relay"), os.path.join(TOP, "standin", "sync")]

import sync_standin  # noqa: E402
from relay_standin import state as relay_state  # noqa: E402
from selenium import webdriver  # noqa: E402
from selenium.common.exceptions import (  # noqa: E402
    JavascriptException, NoSuchElementException, StaleElementReferenceException)
from selenium.webdriver.chrome.service import Service  # noqa: E402
from selenium.webdriver.common.by import By  # noqa: E402
from selenium.webdriver.support import expected_conditions  # noqa: E402
from selenium.webdriver.support.ui import WebDriverWait  # noqa: E402

CONSOLE_SERVER = os.path.join(TOP, "scripts", "console_server.py")
DEFAULT_SEED = os.path.join(TOP, "scripts", "console-seed.json")
CHROMIUM = "/usr/bin/chromium"
CHROMEDRIVER = "/usr/bin/chromedriver"
# This machine's network is closed: nothing may reach out, and no profile is reused.
CHROMIUM_FLAGS = ("--headless", "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
                  "--disable-background-networking", "--disable-component-update", "--disable-sync")
PAGE_TIMEOUT = 30


def start_browser(work):
    """Chromium with a new empty profile under `work`, its driver's log beside it."""
    options = webdriver.ChromeOptions()
    options.binary_location = CHROMIUM
    for flag in CHROMIUM_FLAGS:
        options.add_argument(flag)
    options.add_argument("--user-data-dir=" + os.path.join(work, "profile"))
    service = Service(CHROMEDRIVER, log_path=os.path.join(work, "chromedriver.log"))
    browser = webdriver.Chrome(service=service, options=options)
    browser.set_page_load_timeout(PAGE_TIMEOUT)
    return browser


class Console:
    """One laid-out and served console (scripts/console_server.py start)."""

    def __init__(self, work, seed_file):
        self.work = work
        self.seed_file = seed_file
        with open(seed_file, encoding="utf-8") as handle:
            self.seed = json.load(handle)

    def start(self):
        done = subprocess.run(
            [sys.executable, CONSOLE_SERVER, "start", "--work", self.work, "--binary",
             os.environ["QMSY_CONSOLE_BINARY"], "--pages", os.environ["QMSY_PAGE_DIR"], "--seed",
             self.seed_file, "--link", "--log-level", "DEBUG"],
            capture_output=True, text=True, timeout=120, check=False)
        if done.returncode != 0:
            raise RuntimeError("console_server start failed: " + done.stderr)
        info = json.loads(done.stdout)
        self.url = info["url"]
        self.console_url = info["console"]
        self.menu = info["menu"]
        self.root = info["root"]
        self.log = info["log"]
        self.relay = info["relay"]
        self.relay_dir = info["relayDir"]
        self.users = {login: int(number) for login, number in info["users"].items()}
        return self

    def stop(self):
        subprocess.run([sys.executable, CONSOLE_SERVER, "stop", "--work", self.work],
                       capture_output=True, timeout=120, check=False)

    def password(self, login):
        return next(user["password"] for user in self.seed["users"] if user["login"] == login)

    def administrator(self):
        return next(user["login"] for user in self.seed["users"] if user.get("admin"))

    def login_link(self, login):
        query = urllib.parse.urlencode({"page": "login", "uid": login, "pass": self.password(login)})
        return self.console_url + "?" + query

    def register_users(self):
        """The administrator's first login over plain HTTP: registers every groupware user."""
        with urllib.request.urlopen(self.login_link(self.administrator()), timeout=60) as answer:
            answer.read()

    def log_text(self):
        try:
            with open(self.log, encoding="cp932", errors="replace") as handle:
                return handle.read()
        except FileNotFoundError:
            return ""


class ConsoleBrowserTest(unittest.TestCase):
    # The groupware stand-in's seed: a file, or a dict (`seed`) that wins over it.
    seed_file = DEFAULT_SEED
    seed = None
    register_users = True

    @classmethod
    def setUpClass(cls):
        cls.class_work = tempfile.mkdtemp(prefix="browser-")
        try:
            cls.browser = start_browser(cls.class_work)
        except Exception:
            shutil.rmtree(cls.class_work, True)
            raise

    @classmethod
    def tearDownClass(cls):
        cls.browser.quit()
        shutil.rmtree(cls.class_work, True)

    def setUp(self):
        self.work = tempfile.mkdtemp(prefix="browser-console-")
        self.addCleanup(shutil.rmtree, self.work, True)
        seed_file = self.seed_file
        if self.seed is not None:
            seed_file = os.path.join(self.work, "seed.json")
            with open(seed_file, "w", encoding="utf-8") as handle:
                json.dump(self.seed, handle, ensure_ascii=False)
        self.console = Console(os.path.join(self.work, "srv"), seed_file)
        self.addCleanup(self.console.stop)
        self.console.start()
        self.sync = sync_standin.SyncProgram(self.console.root)
        self.relay = relay_state.State(self.console.relay_dir)
        if self.register_users:
            self.console.register_users()
        # Every cookie of the browser, whatever page it shows (the console's cookie is not the
        # option menu's, and cookies do not tell ports apart).
        self.browser.execute_cdp_cmd("Network.clearBrowserCookies", {})

    # Navigation -------------------------------------------------------------------

    def navigate(self, action):
        """Runs `action`, which makes the browser leave the page it shows, and returns once
        that page is gone and the one loaded in its place has loaded (readyState "complete").
        The page being left is complete too, and a click or a submit may return before its
        navigation has begun, so the document left carries a mark of this call, and the wait
        is for a complete document without it (a new one, or one the history brings back).
        An action that opens a confirmation accepts it itself. Raises TimeoutException when
        no other page is complete within PAGE_TIMEOUT seconds."""
        address = self.browser.current_url
        # A mark on the document, not the staleness of an element of it: while the next page
        # commits, ChromeDriver at times answers a look at an element of the page left with an
        # inspector error ("Node with given id does not belong to the document").
        mark = uuid.uuid4().hex
        self.browser.execute_script("document.harnessLeaving = arguments[0]", mark)
        action()
        # A look cut off by the document's unloading is a look again.
        WebDriverWait(self.browser, PAGE_TIMEOUT, ignored_exceptions=(JavascriptException,)).until(
            lambda browser: browser.execute_script(
                "return document.harnessLeaving !== arguments[0] && document.readyState === 'complete'", mark),
            "no page loaded in place of " + address)

    def follow(self, element, confirm=False):
        """Clicks a link, or a button that submits its form, and waits for the page it loads
        (see navigate). With `confirm` the click asks a confirmation first, which is accepted."""
        def click():
            element.click()
            if confirm:
                self.confirmation().accept()
        self.navigate(click)

    def wait_until(self, condition, what):
        """Waits until `condition()` answers a true value and returns that value: for what a
        script of the page does while the page stays (a list redrawn, a message shown). An
        element not found or gone stale meanwhile counts as "not yet". Raises
        TimeoutException naming `what` after PAGE_TIMEOUT seconds."""
        return WebDriverWait(self.browser, PAGE_TIMEOUT,
                             ignored_exceptions=(NoSuchElementException, StaleElementReferenceException)).until(
            lambda browser: condition(), "not seen within %d seconds: %s" % (PAGE_TIMEOUT, what))

    def confirmation(self):
        """The confirmation (window.confirm) or alert the page shows, once it is open."""
        return WebDriverWait(self.browser, PAGE_TIMEOUT).until(
            expected_conditions.alert_is_present(), "no confirmation was asked")

    def open(self, page="", **query):
        """Opens the console with the page code and query parameters."""
        parameters = urllib.parse.urlencode(dict({"page": page} if page else {}, **query))
        self.load(self.console.console_url + ("?" + parameters if parameters else ""))

    def load(self, url):
        """Loads `url` in the browser (see navigate)."""
        self.navigate(lambda: self.browser.get(url))

    def login(self, login, via="link", password=None):
        """Logs in through the option menu: the user's link (GET), the user's form (POST), or
        the typed form (POST) with `password` (the seeded one when None)."""
        self.load(self.console.menu)
        row = "//tr[td[2][normalize-space()=%s]]" % json.dumps(login)
        if via == "link":
            self.follow(self.browser.find_element(By.XPATH, row + "//a"))
        elif via == "form":
            self.follow(self.browser.find_element(By.XPATH, row + "//button"))
        elif via == "typed":
            form = "//form[.//input[@name='uid' and not(@type='hidden')]]"
            self.browser.find_element(By.XPATH, form + "//input[@name='uid']").send_keys(login)
            self.browser.find_element(By.XPATH, form + "//input[@name='pass']").send_keys(
                self.console.password(login) if password is None else password)
            self.follow(self.browser.find_element(By.XPATH, form + "//button"))
        else:
            raise ValueError(via)
        self.assertTrue(self.browser.current_url.startswith(self.console.console_url), self.browser.current_url)

    def body_text(self):
        return self.browser.find_element(By.TAG_NAME, "body").text

    def texts(self, selector):
        """The rendered texts of the elements matching `selector`, read in one step, so that a
        script redrawing them in between cannot leave a stale element behind."""
        return self.browser.execute_script(
            "return Array.from(document.querySelectorAll(arguments[0]), e => e.innerText.trim())",
            selector)

    def character_set(self):
        return self.browser.execute_script("return document.characterSet")

    def session_cookie(self):
        cookie = self.browser.get_cookie("sync_session")
        return cookie["value"] if cookie else None

    # Files of the tree ----------------------------------------------------------------

    def data_file(self, *parts):
        return os.path.join(self.sync.data, *parts)

    def database(self, path):
        """A connection to a SQLite file of the tree (rows as dicts), closed at the end."""
        connection = sqlite3.connect(path, timeout=sync_standin.BUSY_TIMEOUT)
        connection.row_factory = sqlite3.Row
        self.addCleanup(connection.close)
        return connection

    def users_row(self, login):
        return self.sync.find_users(self.console.users[login])

    def session_row(self):
        """The session row of the browser's cookie (the table keeps the id's SHA-256), its
        contents read as JSON; None without cookie or row."""
        cookie = self.session_cookie()
        if cookie is None:
            return None
        row = self.database(self.data_file("users", "session")).execute(
            "SELECT * FROM session WHERE session_id=?", (hashlib.sha256(cookie.encode()).hexdigest(),)).fetchone()
        if row is None:
            return None
        row = dict(row)
        row["contents"] = json.loads(row["contents"] or "{}")
        return row

