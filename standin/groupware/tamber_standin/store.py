"""The stand-in's state: directory, sessions, memos, switches and request log.

Everything lives in one state directory as JSON files, so that every CGI
process, the seeding tool and the tests see the same groupware. Writers hold
an exclusive lock on the directory's lock file and replace files atomically.
"""

import contextlib
import fcntl
import hashlib
import json
import os
import secrets
import time

STATE_DIR_VARIABLE = "TAMBER_STANDIN_DIR"

DIRECTORY_FILE = "directory.json"
SESSIONS_FILE = "sessions.json"
MEMOS_FILE = "memos.json"
SCHEDULES_FILE = "schedules.json"
CONTROL_FILE = "control.json"
REQUEST_LOG_FILE = "requests.log"
LOCK_FILE = ".lock"

PASSWORD_ITERATIONS = 1000

DEFAULT_OPTIONS = {
    # "auto": a list of one entry is sent as a bare object, longer ones as an
    # array; "array": always an array.
    "itemForm": "auto",
    # "hex": session ids and tokens of hexadecimal digits; "base64": ids that
    # carry "+", "/" and "=" and tokens that carry "-" and "_".
    "sessionIdStyle": "hex",
    # Write non-ASCII characters of replies as \\u escapes.
    "asciiJson": False,
    # "forbidden": a request whose session does not check out gets HTTP 403; "empty": HTTP 200
    # with an empty body (the groupware answers a lost session either way).
    "lostSession": "forbidden",
    # "user:password" that HTTP Basic authentication in front of the programs demands of every
    # request; empty: none demanded.
    "basicAuth": "",
}


OPTION_VALUES = {
    "itemForm": ("auto", "array"),
    "sessionIdStyle": ("hex", "base64"),
    "asciiJson": (False, True),
    "lostSession": ("forbidden", "empty"),
    "basicAuth": str,
}


class StateError(Exception):
    """A seeding or control request that the state cannot take."""


def validate_options(options):
    for key, value in options.items():
        if key not in OPTION_VALUES:
            raise StateError("unknown option %s" % key)
        allowed = OPTION_VALUES[key]
        if allowed is str:
            if not isinstance(value, str):
                raise StateError("option %s takes a text" % key)
        elif value not in allowed:
            raise StateError("option %s takes %s" % (key, allowed))
    return options


def state_dir_from_environment():
    path = os.environ.get(STATE_DIR_VARIABLE, "")
    if not path:
        raise StateError("%s is not set" % STATE_DIR_VARIABLE)
    return path


def hash_password(password, salt=None):
    """Returns (salt, digest) as hexadecimal texts for a UTF-8 password."""
    if salt is None:
        salt = secrets.token_hex(8)
    digest = hashlib.pbkdf2_hmac(
        "sha256", password.encode("utf-8"), bytes.fromhex(salt), PASSWORD_ITERATIONS
    )
    return salt, digest.hex()


def password_matches(user, password):
    salt = user.get("salt", "")
    _, digest = hash_password(password, salt)
    return secrets.compare_digest(digest, user.get("passwordHash", ""))


def new_session_pair(style):
    if style == "base64":
        # Ids with the characters that cookies and form values must escape.
        def special(size):
            return secrets.token_urlsafe(size).replace("-", "+").replace("_", "/") + "+/="

        return special(18), "T" + special(9)
    return secrets.token_hex(16), "T" + secrets.token_hex(8)


class State:
    """Access to one state directory. Reads and writes need `locked()` held."""

    def __init__(self, path):
        self.path = os.path.abspath(path)
        self._schedules = None

    def file(self, name):
        return os.path.join(self.path, name)

    def ensure(self):
        os.makedirs(self.path, exist_ok=True)

    @contextlib.contextmanager
    def locked(self):
        self.ensure()
        with open(self.file(LOCK_FILE), "a+") as handle:
            fcntl.flock(handle.fileno(), fcntl.LOCK_EX)
            try:
                yield self
            finally:
                fcntl.flock(handle.fileno(), fcntl.LOCK_UN)

    # JSON files -----------------------------------------------------------

    def _read(self, name, default):
        try:
            with open(self.file(name), encoding="utf-8") as handle:
                return json.load(handle)
        except FileNotFoundError:
            return default

    def _write(self, name, value):
        self.ensure()
        temporary = self.file(name + ".tmp")
        with open(temporary, "w", encoding="utf-8") as handle:
            json.dump(value, handle, ensure_ascii=False, indent=1, sort_keys=True)
            handle.write("\n")
        os.replace(temporary, self.file(name))

    def directory(self):
        return self._read(
            DIRECTORY_FILE, {"groups": [], "users": [], "nextGroupId": 1, "nextUserId": 1}
        )

    def save_directory(self, value):
        self._write(DIRECTORY_FILE, value)

    def sessions(self):
        return self._read(SESSIONS_FILE, {})

    def save_sessions(self, value):
        self._write(SESSIONS_FILE, value)

    def memos(self):
        return self._read(MEMOS_FILE, {"nextId": 1, "memos": []})

    def save_memos(self, value):
        self._write(MEMOS_FILE, value)

    def schedules(self):
        """The schedule store, read once per State: a multicmd request reads it per command.

        Callers that change it save it with save_schedules."""
        if self._schedules is None:
            self._schedules = self._read(
                SCHEDULES_FILE, {"nextId": 1001, "schedules": [], "settings": {}})
        return self._schedules

    def save_schedules(self, value):
        self._write(SCHEDULES_FILE, value)
        self._schedules = value

    def control(self):
        value = self._read(CONTROL_FILE, {})
        value.setdefault("faults", [])
        options = dict(DEFAULT_OPTIONS)
        options.update(value.get("options", {}))
        value["options"] = options
        return value

    def save_control(self, value):
        self._write(CONTROL_FILE, value)

    def append_request(self, entry):
        self.ensure()
        line = json.dumps(entry, ensure_ascii=False, sort_keys=True) + "\n"
        with open(self.file(REQUEST_LOG_FILE), "a", encoding="utf-8") as handle:
            handle.write(line)

    def requests(self):
        try:
            with open(self.file(REQUEST_LOG_FILE), encoding="utf-8") as handle:
                return [json.loads(line) for line in handle if line.strip()]
        except FileNotFoundError:
            return []

    def reset(self):
        """Removes every state file; the directory itself stays."""
        self._schedules = None
        for name in (DIRECTORY_FILE, SESSIONS_FILE, MEMOS_FILE, SCHEDULES_FILE, CONTROL_FILE,
                     REQUEST_LOG_FILE):
            with contextlib.suppress(FileNotFoundError):
                os.remove(self.file(name))

    def clear_requests(self):
        with contextlib.suppress(FileNotFoundError):
            os.remove(self.file(REQUEST_LOG_FILE))

    # Directory ------------------------------------------------------------

    def add_group(self, name, parent="", tel="", group_id=None, seq=None):
        directory = self.directory()
        group_id = insert_group(directory, name, parent, tel, group_id, seq)
        self.save_directory(directory)
        return group_id

    def add_user(self, login, password, name, admin=False, groups=(), user_id=None, seq=None):
        directory = self.directory()
        user_id = insert_user(directory, login, password, name, admin, groups, user_id, seq)
        self.save_directory(directory)
        return user_id

    # Sessions -------------------------------------------------------------

    def open_session(self, user_id, style):
        sessions = self.sessions()
        sid, token = new_session_pair(style)
        sessions[sid] = {"user": user_id, "token": token, "created": time.time()}
        self.save_sessions(sessions)
        return sid, token

    def expire_sessions(self, user_id=None):
        """Drops every session, or those of one user; returns how many."""
        sessions = self.sessions()
        kept = {
            sid: s for sid, s in sessions.items() if user_id is not None and s["user"] != user_id
        }
        self.save_sessions(kept)
        return len(sessions) - len(kept)


def insert_group(directory, name, parent="", tel="", group_id=None, seq=None):
    """Adds a group to a loaded directory and returns its id."""
    groups = directory["groups"]
    if parent and not any(g["id"] == parent for g in groups):
        raise StateError("unknown parent group %s" % parent)
    group_id = _take_id(directory, "nextGroupId", group_id, groups)
    groups.append(
        {
            "id": group_id,
            "name": name,
            "tel": tel,
            "parent": parent,
            "seq": _next_seq(groups) if seq is None else int(seq),
        }
    )
    return group_id


def insert_user(directory, login, password, name, admin=False, groups=(), user_id=None, seq=None):
    """Adds a user to a loaded directory and returns its id."""
    users = directory["users"]
    if any(u["login"] == login for u in users):
        raise StateError("login id %s is taken" % login)
    known = {g["id"] for g in directory["groups"]}
    for group in groups:
        if group not in known:
            raise StateError("unknown group %s" % group)
    user_id = _take_id(directory, "nextUserId", user_id, users)
    salt, digest = hash_password(password)
    users.append(
        {
            "id": user_id,
            "login": login,
            "salt": salt,
            "passwordHash": digest,
            "name": name,
            "admin": bool(admin),
            "groups": list(groups),
            "seq": _next_seq(users) if seq is None else int(seq),
        }
    )
    return user_id


def _take_id(directory, counter, wanted, rows):
    if wanted is not None:
        wanted = str(wanted)
        if not wanted.lstrip("-").isdigit():
            raise StateError("ids are decimal numbers: %s" % wanted)
        if any(r["id"] == wanted for r in rows):
            raise StateError("id %s is taken" % wanted)
        directory[counter] = max(directory[counter], int(wanted) + 1)
        return wanted
    value = directory[counter]
    while any(r["id"] == str(value) for r in rows):
        value += 1
    directory[counter] = value + 1
    return str(value)


def _next_seq(rows):
    return max((r["seq"] for r in rows), default=0) + 1
