"""A stand-in for the separate synchronisation program, as far as the console meets it: the
users rows (status and trigger), the per-user lock directories, the monthly log files, and
write transactions held on the shared SQLite files. Standard library only.

Everything works on an install root: the directory that holds qmsy/ (the console's own
directory), with the data in qmsy/data/ laid out as the console lays it out.
"""

import contextlib
import datetime
import hashlib
import os
import shutil
import sqlite3
import threading

# The tables as the store creates them; a store test compares these with its own statements.
USERS_TABLE = (
    "CREATE TABLE users (  id INTEGER PRIMARY KEY, status INTEGER NOT NULL DEFAULT 0, trigger "
    "INTEGER NOT NULL DEFAULT 0, hv_user_id INTEGER NOT NULL, register_datetime TEXT NOT NULL, "
    "update_datetime TEXT NOT NULL, version_no INTEGER DEFAULT 1)")
LOG_TABLE = (
    "CREATE TABLE log (  id INTEGER PRIMARY KEY, status INTEGER NOT NULL DEFAULT 0, user_id "
    "INTEGER, type INTEGER DEFAULT 0, level INTEGER DEFAULT 0, code TEXT, message TEXT, "
    "register_datetime TEXT NOT NULL, update_datetime TEXT NOT NULL, process TEXT, line "
    "INTEGER, file TEXT, function TEXT, version_no INTEGER DEFAULT 1)")

STATUS_DISABLED = 0
STATUS_STOPPED = 10
STATUS_SYNC_ON = 20
STATUS_AUTH_ERROR = 21
TRIGGER_NONE = 0
TRIGGER_SYNC_NOW = 10

# Subdirectories of a lock directory: the console's and this program's.
KIND_CONSOLE = "A"
KIND_SYNC = "B"
RELEASED, NOT_LOCKED, NOT_OURS = 100, 101, 102

LEVEL_DEBUG, LEVEL_INFO, LEVEL_WARN, LEVEL_ERROR, LEVEL_FATAL = 20, 30, 40, 50, 60
PROCESS = "qmsy-sync"
# Log messages are stored in the pages' character set.
MESSAGE_ENCODING = "cp932"
DATETIME_FORMAT = "%Y-%m-%d %H:%M:%S"
MONTH_FORMAT = "%Y%m"
BUSY_TIMEOUT = 30.0

STARTED = "同期処理を開始しました。"
FINISHED = "同期処理が完了しました。"
PASSWORD_REFUSED = "Halvern's Tamber へのログインに失敗しました。パスワードを確認してください。"


class SyncError(Exception):
    pass


def previous_month(moment):
    first = moment.replace(day=1, hour=0, minute=0, second=0, microsecond=0)
    return first - datetime.timedelta(days=1)


class SyncProgram:
    """The synchronisation program's side of one install tree."""

    def __init__(self, root, process=PROCESS):
        self.root = os.path.abspath(root)
        self.data = os.path.join(self.root, "qmsy", "data")
        self.process = process

    # Paths -----------------------------------------------------------------

    def users_db(self):
        return os.path.join(self.data, "users", "users")

    def user_file(self, users_id, name):
        """A per-user database file (user, user_settings, auth, calendar, ...)."""
        return os.path.join(self.data, "users", str(users_id), name)

    def lock_dir(self, users_id):
        return os.path.join(self.data, "users", "%d.lock" % users_id)

    def log_db(self, users_id, month):
        """The log file of a user (users id above 0) or the system file (0) of `month`
        ("YYYYMM")."""
        return os.path.join(self.data, "log", month, str(users_id) if users_id > 0 else "system")

    def connect(self, path):
        return sqlite3.connect(path, timeout=BUSY_TIMEOUT, isolation_level=None)

    def session_users_id(self, cookie):
        """The users id of the console's session whose cookie holds `cookie` (the session
        table keeps the id's SHA-256). Raises LookupError when no session has it."""
        with contextlib.closing(self.connect(os.path.join(self.data, "users", "session"))) as db:
            row = db.execute("SELECT users_id FROM session WHERE session_id=?",
                             (hashlib.sha256(cookie.encode()).hexdigest(),)).fetchone()
        if row is None:
            raise LookupError("no session of the cookie")
        return row[0]

    # Users rows --------------------------------------------------------------

    def _users(self, where, args):
        if not os.path.exists(self.users_db()):
            return []
        with contextlib.closing(self.connect(self.users_db())) as db:
            db.row_factory = sqlite3.Row
            return [dict(row) for row in db.execute("SELECT * FROM users WHERE " + where, args)]

    def users(self, users_id):
        """The users row of `users_id` as a dict, or None."""
        rows = self._users("id=?", (users_id,))
        return rows[0] if rows else None

    def find_users(self, hv_user_id):
        """The first users row of a groupware user number, or None."""
        rows = self._users("hv_user_id=? ORDER BY id ASC", (hv_user_id,))
        return rows[0] if rows else None

    def sync_requests(self):
        """The rows whose synchronisation is on and that ask for an immediate run, oldest
        change first."""
        return self._users("status=? AND trigger=? ORDER BY update_datetime ASC",
                           (STATUS_SYNC_ON, TRIGGER_SYNC_NOW))

    def add_users(self, hv_user_id, status=STATUS_DISABLED):
        """Inserts a users row (the console registers users; this is for tests without it);
        returns its id."""
        os.makedirs(os.path.dirname(self.users_db()), exist_ok=True)
        with contextlib.closing(self.connect(self.users_db())) as db:
            db.execute(USERS_TABLE.replace("CREATE TABLE", "CREATE TABLE IF NOT EXISTS", 1))
            cursor = db.execute(
                "INSERT INTO users(status,hv_user_id,register_datetime,update_datetime) "
                "VALUES(?,?,datetime('now','localtime'),datetime('now','localtime'))", (status, hv_user_id))
            return cursor.lastrowid

    def _update_users(self, column, value, users_id):
        with contextlib.closing(self.connect(self.users_db())) as db:
            changed = db.execute("UPDATE users SET %s=?,update_datetime=datetime('now','localtime') WHERE id=?"
                                 % column, (value, users_id)).rowcount
        if changed != 1:
            raise SyncError("no users row %d" % users_id)

    def set_status(self, users_id, status):
        self._update_users("status", status, users_id)

    def set_trigger(self, users_id, trigger):
        self._update_users("trigger", trigger, users_id)

    # Lock directories ----------------------------------------------------------

    def is_locked(self, users_id, kind=None):
        """Whether the user's lock directory exists (kind None), or its subdirectory `kind`."""
        path = self.lock_dir(users_id)
        return os.path.isdir(os.path.join(path, kind) if kind else path)

    def lock(self, users_id, kind=KIND_SYNC):
        """Takes the user's lock (the exclusive creation of the lock directory, then its
        subdirectory `kind`); False when the directory exists already."""
        os.makedirs(os.path.dirname(self.lock_dir(users_id)), exist_ok=True)
        try:
            os.mkdir(self.lock_dir(users_id))
        except FileExistsError:
            return False
        os.mkdir(os.path.join(self.lock_dir(users_id), kind))
        return True

    def unlock(self, users_id, kind=KIND_SYNC):
        """Releases the lock when its subdirectory `kind` is there: RELEASED, NOT_LOCKED (no
        lock directory) or NOT_OURS (the directory lacks `kind`; nothing removed)."""
        path = self.lock_dir(users_id)
        if not os.path.isdir(path):
            return NOT_LOCKED
        if not os.path.isdir(os.path.join(path, kind)):
            return NOT_OURS
        shutil.rmtree(path)
        return RELEASED

    @contextlib.contextmanager
    def locked(self, users_id, kind=KIND_SYNC):
        """Holds the user's lock for the block; SyncError when it is taken."""
        if not self.lock(users_id, kind):
            raise SyncError("user %d is locked" % users_id)
        try:
            yield
        finally:
            self.unlock(users_id, kind)

    # Log rows -----------------------------------------------------------------

    def write_log(self, users_id, level, message, code="11000011", type=30, when=None, user_id=None):
        """Adds a row to the month of `when` (default now, local time) of the user's log file
        (users id 0: the system file). user_id defaults to users_id (NULL for 0)."""
        when = when or datetime.datetime.now()
        path = self.log_db(users_id, when.strftime(MONTH_FORMAT))
        os.makedirs(os.path.dirname(path), exist_ok=True)
        stamp = when.strftime(DATETIME_FORMAT)
        user_id = users_id if user_id is None else user_id
        with contextlib.closing(self.connect(path)) as db:
            db.execute(LOG_TABLE.replace("CREATE TABLE", "CREATE TABLE IF NOT EXISTS", 1))
            db.execute("INSERT INTO log(status,user_id,type,level,code,message,register_datetime,"
                       "update_datetime,process) VALUES(10,?,?,?,?,CAST(? AS TEXT),?,?,?)",
                       (user_id if user_id > 0 else None, type, level, code,
                        message.encode(MESSAGE_ENCODING), stamp, stamp, self.process))

    def log_rows(self, users_id, month):
        """The rows of a month's log file as dicts, messages decoded; [] without the file."""
        path = self.log_db(users_id, month)
        if not os.path.exists(path):
            return []
        with contextlib.closing(self.connect(path)) as db:
            db.row_factory = sqlite3.Row
            db.text_factory = bytes
            rows = []
            for row in db.execute("SELECT * FROM log ORDER BY id"):
                row = {name: (value.decode(MESSAGE_ENCODING) if isinstance(value, bytes) else value)
                       for name, value in dict(row).items()}
                rows.append(row)
            return rows

    # Runs -----------------------------------------------------------------------

    def run_once(self):
        """One pass over the immediate-run requests: each user whose lock is free is locked,
        logged as started and finished (own file and system file), has the trigger reset and
        is unlocked. Returns the users ids that ran."""
        ran = []
        for row in self.sync_requests():
            users_id = row["id"]
            if not self.lock(users_id):
                continue
            try:
                self.write_log(users_id, LEVEL_INFO, STARTED, code="11000010")
                self.set_trigger(users_id, TRIGGER_NONE)
                self.write_log(users_id, LEVEL_INFO, FINISHED, code="11000011")
                self.write_log(0, LEVEL_INFO, FINISHED, code="11000011", user_id=users_id)
            finally:
                self.unlock(users_id)
            ran.append(users_id)
        return ran

    def refuse_password(self, users_id):
        """What a run does when the groupware refuses the stored password: status 21 and an
        error row."""
        self.set_status(users_id, STATUS_AUTH_ERROR)
        self.write_log(users_id, LEVEL_ERROR, PASSWORD_REFUSED, code="12100012")

    # Held transactions -------------------------------------------------------------

    def hold(self, path, seconds, exclusive=False):
        """Starts a write transaction on the SQLite file `path` (BEGIN IMMEDIATE: others may
        read but not write; `exclusive`: BEGIN EXCLUSIVE, others may not read either) and holds
        it for `seconds` from a thread. Returns the Hold once the transaction is taken."""
        return Hold(lambda: self.connect(path), seconds, exclusive).start()

    # Seeding --------------------------------------------------------------------

    def seed_history(self, users_ids=(2, 3), now=None):
        """A few rows in this month's and last month's log files: the first user's own rows at
        levels 20 to 60, the second user's, and the system file's (both users and an event of
        no user). This month's rows lie within the last day (not before the month's start);
        last month's on its last day and twenty days earlier."""
        now = (now or datetime.datetime.now()).replace(microsecond=0)
        month_start = now.replace(day=1, hour=0, minute=0, second=0)
        last_day = previous_month(now).replace(hour=18, minute=0, second=0, microsecond=0)
        own, other = users_ids
        rows = [
            (own, LEVEL_DEBUG, "予定を 12 件取得しました。", "11000010", 30),
            (own, LEVEL_INFO, FINISHED + "（追加 3 件、更新 1 件、削除 0 件）", "11000011", 30),
            (own, LEVEL_WARN, "繰り返し予定の一部を同期できませんでした。", "11100021", 30),
            (own, LEVEL_ERROR, "Google カレンダーへの接続に失敗しました。", "12100031", 30),
            (own, LEVEL_FATAL, "同期処理を中断しました。", "20000041", 30),
            (other, LEVEL_INFO, FINISHED + "（追加 1 件、更新 0 件、削除 2 件）", "11000011", 30),
            (other, LEVEL_ERROR, PASSWORD_REFUSED, "12100012", 30),
        ]
        for month_end, earliest in ((now, month_start), (last_day, last_day.replace(hour=0))):
            def at(hours):
                return max(month_end - datetime.timedelta(hours=hours), earliest)

            for hours, (users_id, level, message, code, type_) in enumerate(rows):
                self.write_log(users_id, level, message, code=code, type=type_, when=at(hours))
                self.write_log(0, level, message, code=code, type=type_, when=at(hours), user_id=users_id)
            self.write_log(0, LEVEL_INFO, "同期サービスを開始しました。", code="10000001", type=20, when=at(8))
        old = last_day - datetime.timedelta(days=20)
        self.write_log(own, LEVEL_INFO, FINISHED, when=old)
        self.write_log(0, LEVEL_INFO, FINISHED, when=old, user_id=own)


class Hold:
    """A write transaction held on one connection from a thread."""

    def __init__(self, connect, seconds, exclusive):
        self.connect = connect
        self.seconds = seconds
        self.exclusive = exclusive
        self.taken = threading.Event()
        self.released = threading.Event()
        self.error = None
        self.thread = threading.Thread(target=self._run, daemon=True)

    def _run(self):
        with contextlib.closing(self.connect()) as connection:
            try:
                connection.execute("BEGIN EXCLUSIVE" if self.exclusive else "BEGIN IMMEDIATE")
            except sqlite3.Error as error:
                self.error = error
                self.taken.set()
                return
            self.taken.set()
            self.released.wait(self.seconds)
            connection.execute("ROLLBACK")

    def start(self):
        self.thread.start()
        self.taken.wait()
        if self.error is not None:
            raise SyncError("could not take the write transaction: %s" % self.error)
        return self

    def release(self):
        """Ends the transaction now (it ends by itself when the time is over)."""
        self.released.set()
        self.thread.join()

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.release()
