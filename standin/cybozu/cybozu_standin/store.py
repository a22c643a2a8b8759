"""The stand-in's state, JSON files in one directory shared by the HTTP
server, the local program, the control tool and the tests. Writers hold an
exclusive lock on the directory's lock file and replace files atomically."""

import contextlib
import fcntl
import hashlib
import hmac
import json
import os
import secrets

STATE_DIR_VARIABLE = "CYBOZU_STANDIN_DIR"

DIRECTORY_FILE = "directory.json"
SCHEDULE_FILE = "schedule.json"
MESSAGES_FILE = "messages.json"
CONTROL_FILE = "control.json"
REQUEST_LOG_FILE = "requests.log"
LOCK_FILE = ".lock"

# Options and the values they take.
OPTION_VALUES = {
    # "user:password" that every request must carry as HTTP Basic
    # authorization (401 otherwise); null for none.
    "basicAuth": None,
    # Reply lines end in CR LF instead of LF.
    "crlf": (False, True),
}

DEFAULTS = {
    DIRECTORY_FILE: {"users": [], "organizations": []},
    SCHEDULE_FILE: {"events": {}, "nextEventId": 1, "profiles": {"system": {}, "personal": {}}},
    MESSAGES_FILE: {"threads": [], "nextThreadId": 1},
    CONTROL_FILE: {"faults": [], "options": {}},
}


class StateError(Exception):
    """A seeding or control request that the state cannot take."""


def validate_option(key, value):
    if key not in OPTION_VALUES:
        raise StateError("unknown option %s" % key)
    allowed = OPTION_VALUES[key]
    if allowed is None:
        if value is not None and (not isinstance(value, str) or ":" not in value):
            raise StateError("option %s takes user:password or null" % key)
    elif value not in allowed:
        raise StateError("option %s takes %s" % (key, allowed))
    return value


def hash_password(password, salt=None):
    salt = secrets.token_hex(8) if salt is None else salt
    digest = hashlib.pbkdf2_hmac("sha256", password.encode("utf-8"), bytes.fromhex(salt), 1000)
    return salt, digest.hex()


def password_matches(user, password):
    _, digest = hash_password(password, user["salt"])
    return hmac.compare_digest(digest, user["passwordHash"])


class State:
    """One state directory. Reads and writes happen with `locked()` held."""

    def __init__(self, path):
        self.path = os.path.abspath(path)

    @classmethod
    def from_environment(cls):
        path = os.environ.get(STATE_DIR_VARIABLE, "")
        if not path:
            raise StateError("%s is not set" % STATE_DIR_VARIABLE)
        return cls(path)

    def file(self, name):
        return os.path.join(self.path, name)

    @contextlib.contextmanager
    def locked(self):
        os.makedirs(self.path, exist_ok=True)
        with open(self.file(LOCK_FILE), "a+") as handle:
            fcntl.flock(handle.fileno(), fcntl.LOCK_EX)
            try:
                yield self
            finally:
                fcntl.flock(handle.fileno(), fcntl.LOCK_UN)

    def read(self, name):
        try:
            with open(self.file(name), encoding="utf-8") as handle:
                return json.load(handle)
        except FileNotFoundError:
            return json.loads(json.dumps(DEFAULTS[name]))

    def write(self, name, value):
        temporary = self.file(name + ".tmp")
        with open(temporary, "w", encoding="utf-8") as handle:
            json.dump(value, handle, ensure_ascii=False, indent=1)
        os.replace(temporary, self.file(name))

    def reset(self):
        for name in list(DEFAULTS) + [REQUEST_LOG_FILE]:
            with contextlib.suppress(FileNotFoundError):
                os.remove(self.file(name))

    def append_log(self, entry):
        with open(self.file(REQUEST_LOG_FILE), "a", encoding="utf-8") as handle:
            handle.write(json.dumps(entry, ensure_ascii=False) + "\n")

    def read_log(self):
        try:
            with open(self.file(REQUEST_LOG_FILE), encoding="utf-8") as handle:
                return [json.loads(line) for line in handle if line.strip()]
        except FileNotFoundError:
            return []

    def clear_log(self):
        with contextlib.suppress(FileNotFoundError):
            os.remove(self.file(REQUEST_LOG_FILE))
