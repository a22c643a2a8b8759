"""The relay stand-in's state directory: the shared key and the answer mode (control.json),
the request log (requests.log) and the running server's address (server.json).
Standard library only, so the console's run command can prepare a directory with any Python.
"""

import contextlib
import fcntl
import json
import os
import secrets
import signal
import string
import time
import urllib.parse

CONTROL_FILE = "control.json"
LOG_FILE = "requests.log"
INFO_FILE = "server.json"
LOCK_FILE = ".lock"

KEY_LENGTH = 16
KEY_ALPHABET = string.ascii_letters + string.digits

# How the relay answers a hand-over:
#   success          the token of a granted consent
#   access_denied    the refusal {"error":"access_denied"}
#   garbage          Base64 of random bytes instead of an enciphered token
#   wrong_key        the token enciphered with another key
#   unencoded_plus   the token with its "+" signs left unencoded in the query
#   missing_members  the token without the members named by "omit"
MODES = ("success", "access_denied", "garbage", "wrong_key", "unencoded_plus", "missing_members")
DEFAULT_OMIT = ["refresh_token"]
TOKEN_MEMBERS = ("access_token", "expires_in", "token_type", "refresh_token")


class StateError(Exception):
    pass


def origin_of(url):
    """The origin ("scheme://host[:port]", scheme and host in lower case) of an http or https
    URL, or None for any other text, a URL with user information among them."""
    parts = urllib.parse.urlsplit(url)
    if parts.scheme.lower() not in ("http", "https") or not parts.netloc or "@" in parts.netloc:
        return None
    return parts.scheme.lower() + "://" + parts.netloc.lower()


def check_origins(origins):
    """The origins as the relay keeps them; raises StateError for one that is not an origin."""
    kept = []
    for origin in origins:
        if origin_of(origin) != origin.lower() or origin.endswith("/"):
            raise StateError("not an origin (scheme://host[:port]): %r" % origin)
        kept.append(origin.lower())
    return kept


def new_key():
    """A random relay key of 16 letters and digits (the operating system's random source)."""
    return "".join(secrets.choice(KEY_ALPHABET) for _ in range(KEY_LENGTH))


def check_mode(mode):
    if mode not in MODES:
        raise StateError("unknown mode %r (one of %s)" % (mode, ", ".join(MODES)))
    return mode


class State:
    """One state directory. Writers of control.json hold `locked()`."""

    def __init__(self, path):
        self.path = os.path.abspath(path)

    def file(self, name):
        return os.path.join(self.path, name)

    @contextlib.contextmanager
    def locked(self):
        os.makedirs(self.path, mode=0o700, exist_ok=True)
        with open(self.file(LOCK_FILE), "a+") as handle:
            fcntl.flock(handle.fileno(), fcntl.LOCK_EX)
            try:
                yield self
            finally:
                fcntl.flock(handle.fileno(), fcntl.LOCK_UN)

    def _write(self, name, value, mode=0o600):
        temporary = self.file(name + ".tmp")
        descriptor = os.open(temporary, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, mode)
        with open(descriptor, "w", encoding="utf-8") as handle:
            json.dump(value, handle, ensure_ascii=False, indent=1, sort_keys=True)
            handle.write("\n")
        os.replace(temporary, self.file(name))

    def init(self, key=None, origins=()):
        """Empties the directory's control and log; keeps `key` (a new one when None) and the
        callback `origins` the relay accepts (none: every hand-over is refused). Returns the
        key."""
        key = new_key() if key is None else key
        if len(key.encode("utf-8")) != KEY_LENGTH:
            raise StateError("the relay key must be exactly %d bytes" % KEY_LENGTH)
        origins = check_origins(origins)
        with self.locked():
            self._write(CONTROL_FILE, {"key": key, "mode": "success", "omit": DEFAULT_OMIT, "token": {},
                                       "origins": origins})
            with contextlib.suppress(FileNotFoundError):
                os.remove(self.file(LOG_FILE))
        return key

    def control(self):
        try:
            with open(self.file(CONTROL_FILE), encoding="utf-8") as handle:
                return json.load(handle)
        except FileNotFoundError:
            raise StateError("no relay state in %s: run init first" % self.path) from None

    def key(self):
        return self.control()["key"]

    def set_mode(self, mode, omit=None, token=None):
        """Sets the answer mode; `omit` (member names) and `token` (members that replace the
        generated ones) when given."""
        check_mode(mode)
        if omit is not None and not set(omit) <= set(TOKEN_MEMBERS):
            raise StateError("omit names members other than %s" % ", ".join(TOKEN_MEMBERS))
        with self.locked():
            control = self.control()
            control["mode"] = mode
            if omit is not None:
                control["omit"] = list(omit)
            if token is not None:
                control["token"] = dict(token)
            self._write(CONTROL_FILE, control)

    def set_origins(self, origins):
        """Replaces the callback origins the relay accepts ("scheme://host[:port]")."""
        origins = check_origins(origins)
        with self.locked():
            control = self.control()
            control["origins"] = origins
            self._write(CONTROL_FILE, control)

    def origins(self):
        return self.control().get("origins", [])

    def append_log(self, entry):
        entry = dict(entry, time=time.strftime("%Y-%m-%dT%H:%M:%S"))
        with self.locked():
            with open(self.file(LOG_FILE), "a", encoding="utf-8") as handle:
                handle.write(json.dumps(entry, ensure_ascii=False) + "\n")

    def requests(self):
        try:
            with open(self.file(LOG_FILE), encoding="utf-8") as handle:
                return [json.loads(line) for line in handle if line.strip()]
        except FileNotFoundError:
            return []

    def clear_log(self):
        with self.locked(), contextlib.suppress(FileNotFoundError):
            os.remove(self.file(LOG_FILE))

    def write_info(self, info):
        with self.locked():
            self._write(INFO_FILE, info, 0o644)

    def info(self):
        """The running server's address, or None."""
        try:
            with open(self.file(INFO_FILE), encoding="utf-8") as handle:
                return json.load(handle)
        except FileNotFoundError:
            return None

    def remove_info(self):
        with contextlib.suppress(FileNotFoundError):
            os.remove(self.file(INFO_FILE))

    def stop_server(self, timeout=10.0):
        """Ends the server that serves this directory; False when none runs. A server.json
        whose process is gone, or is no relay stand-in, is only removed."""
        info = self.info()
        if info is None:
            return False
        pid = info["pid"]
        try:
            with open("/proc/%d/cmdline" % pid, "rb") as handle:
                words = handle.read().split(b"\0")
        except OSError:
            words = []
        if b"serve" not in words or not any(word.endswith(b"relay.py") for word in words):
            self.remove_info()
            return False
        with contextlib.suppress(ProcessLookupError):
            os.kill(pid, signal.SIGTERM)
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            try:
                with open("/proc/%d/stat" % pid, encoding="ascii") as handle:
                    if handle.read().rsplit(")", 1)[1].split()[0] == "Z":
                        break
            except OSError:
                break
            time.sleep(0.02)
        else:
            with contextlib.suppress(ProcessLookupError):
                os.kill(pid, signal.SIGKILL)
        self.remove_info()
        return True
