"""Serving the stand-in through lighttpd on the loopback interface.

`Server` writes a lighttpd configuration into a work directory, installs the
programs under the base path of a document root there, and runs lighttpd in
the foreground as a child in a process group of its own. With `https` it
first makes a test certificate authority and a server certificate for
"localhost" and 127.0.0.1 (or for another name alone) with the openssl command; clients trust the
authority's certificate file ("ca.pem" in the work directory), for instance
through SSL_CERT_FILE.
"""

import contextlib
import json
import os
import re
import signal
import socket
import subprocess
import time

from . import install

LIGHTTPD = os.environ.get("TAMBER_STANDIN_LIGHTTPD", "lighttpd")
OPENSSL = "openssl"
DEFAULT_BASE_PATH = "/cgi-bin/hvtm"
HOST = "127.0.0.1"
INFO_FILE = "server.json"
PID_FILE = "lighttpd.pid"
STOP_TIMEOUT = 5.0
PORT_TRIES = 8

CA_CONFIG = """[req]
distinguished_name = dn
prompt = no
[dn]
CN = Groupware stand-in test authority
[ext]
basicConstraints = critical,CA:TRUE
keyUsage = critical,keyCertSign,cRLSign
subjectKeyIdentifier = hash
"""

SERVER_CONFIG = """[req]
distinguished_name = dn
prompt = no
[dn]
CN = {name}
[ext]
basicConstraints = critical,CA:FALSE
keyUsage = critical,digitalSignature,keyEncipherment
extendedKeyUsage = serverAuth
subjectAltName = {names}
subjectKeyIdentifier = hash
authorityKeyIdentifier = keyid
"""
DEFAULT_CERT_NAME = "localhost"

LIGHTTPD_CONFIG = """server.modules = ("mod_cgi", "mod_setenv"{ssl_module})
server.document-root = {docroot}
server.bind = {host}
server.port = {port}
server.errorlog = {errorlog}
static-file.exclude-extensions = (".cgi")
cgi.assign = (".cgi" => "")
setenv.add-environment = ("TAMBER_STANDIN_DIR" => {state})
{ssl}"""

LIGHTTPD_SSL = """ssl.engine = "enable"
ssl.pemfile = {pemfile}
ssl.privkey = {privkey}
"""


class ServerError(Exception):
    """lighttpd could not be prepared, started or stopped."""


def quote(text):
    """A lighttpd configuration string."""
    if '"' in text or "\\" in text:
        raise ServerError("unsupported character in %r" % text)
    return '"%s"' % text


def normalise_base_path(base_path):
    base_path = base_path.rstrip("/")
    if base_path and not re.fullmatch(r"(/[A-Za-z0-9_~-][A-Za-z0-9._~-]*)+", base_path):
        raise ServerError("base path must be empty or /segment/...: %r" % base_path)
    return base_path


def free_port(host=HOST):
    with socket.socket(socket.AF_INET, socket.SOCK_STREAM) as probe:
        probe.bind((host, 0))
        return probe.getsockname()[1]


def make_certificates(work_dir, cert_name=DEFAULT_CERT_NAME):
    """Writes ca.pem, server.pem and server.key into `work_dir`; returns the CA file.

    The server certificate names "localhost" and 127.0.0.1, or `cert_name` alone.
    """
    if not re.fullmatch(r"[A-Za-z0-9.-]+", cert_name):
        raise ServerError("unsupported certificate name %r" % cert_name)
    names = "DNS:localhost,IP:127.0.0.1" if cert_name == DEFAULT_CERT_NAME else "DNS:" + cert_name
    server_config = SERVER_CONFIG.format(name=cert_name, names=names)

    def path(name):
        return os.path.join(work_dir, name)

    def openssl(*args):
        done = subprocess.run(
            [OPENSSL, *args], stdout=subprocess.PIPE, stderr=subprocess.STDOUT, check=False
        )
        if done.returncode != 0:
            raise ServerError("openssl %s failed: %s" % (args[0], done.stdout.decode("utf-8", "replace")))

    for name, text in (("ca.cnf", CA_CONFIG), ("server.cnf", server_config)):
        with open(path(name), "w", encoding="ascii") as handle:
            handle.write(text)
    key = ("-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes")
    openssl("req", "-x509", "-config", path("ca.cnf"), "-extensions", "ext", *key,
            "-keyout", path("ca.key"), "-out", path("ca.pem"), "-days", "2")
    openssl("req", "-new", "-config", path("server.cnf"), *key,
            "-keyout", path("server.key"), "-out", path("server.csr"))
    openssl("x509", "-req", "-in", path("server.csr"), "-CA", path("ca.pem"), "-CAkey", path("ca.key"),
            "-set_serial", str(int.from_bytes(os.urandom(8), "big")), "-days", "2",
            "-extfile", path("server.cnf"), "-extensions", "ext", "-out", path("server.pem"))
    return path("ca.pem")


def _read_from(path, offset):
    try:
        with open(path, "rb") as handle:
            handle.seek(offset)
            return handle.read()
    except FileNotFoundError:
        return b""


def wait_listening(process, errorlog, offset, host, port):
    """Waits until lighttpd `process` notes its start in `errorlog` (read from `offset`) and
    accepts connections on `port`: True; or until it ends: False. lighttpd opens its error log
    and notes its start only once it has bound the port, so a port taken by someone else is
    never mistaken for this server. No time limit: a loaded machine may take long to start
    it, and a start that never comes is ended by the caller's own limit."""
    while process.poll() is None:
        if b"server started" in _read_from(errorlog, offset):
            with contextlib.suppress(OSError), socket.create_connection((host, port), 0.2):
                return True
        time.sleep(0.02)
    return False


def process_gone(pid):
    try:
        os.kill(pid, 0)
    except ProcessLookupError:
        return True
    except PermissionError:
        return False
    try:
        with open("/proc/%d/stat" % pid, encoding="ascii") as handle:
            return handle.read().rsplit(")", 1)[1].split()[0] == "Z"
    except (OSError, IndexError):
        return True


def signal_group(pid, sig):
    """Signals lighttpd `pid` and its process group (its CGI children)."""
    with contextlib.suppress(ProcessLookupError):
        os.killpg(pid, sig)


def stop_pid(pid, timeout=STOP_TIMEOUT):
    """Ends lighttpd `pid` and its process group."""
    for sig in (signal.SIGTERM, signal.SIGKILL):
        signal_group(pid, sig)
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if process_gone(pid):
                return
            time.sleep(0.02)
    raise ServerError("lighttpd %d did not end" % pid)


class Server:
    """One lighttpd serving the stand-in's state directory."""

    def __init__(self, state_dir, work_dir, base_path=DEFAULT_BASE_PATH, https=False, port=0,
                 host=HOST, python=None, cert_name=DEFAULT_CERT_NAME):
        self.state_dir = os.path.abspath(state_dir)
        self.work_dir = os.path.abspath(work_dir)
        self.base_path = normalise_base_path(base_path)
        self.https = https
        self.wanted_port = port
        self.host = host
        self.python = python
        self.cert_name = cert_name
        self.port = None
        self.ca_file = None
        self.process = None

    def file(self, name):
        return os.path.join(self.work_dir, name)

    @property
    def url(self):
        return "%s://%s:%d" % ("https" if self.https else "http", self.host, self.port)

    def info(self):
        return {
            "url": self.url,
            "host": self.host,
            "port": self.port,
            "basePath": self.base_path,
            "scheme": "https" if self.https else "http",
            "caFile": self.ca_file,
            "pid": self.process.pid if self.process else None,
            "pidFile": self.file(PID_FILE),
            "workDir": self.work_dir,
            "stateDir": self.state_dir,
            "errorLog": self.file("error.log"),
        }

    def prepare(self):
        os.makedirs(self.work_dir, exist_ok=True)
        os.makedirs(self.state_dir, exist_ok=True)
        docroot = self.file("docroot")
        install.install_programs(docroot + self.base_path, self.state_dir, self.python)
        if self.https and self.ca_file is None:
            self.ca_file = make_certificates(self.work_dir, self.cert_name)

    def write_config(self, port):
        ssl = ""
        if self.https:
            ssl = LIGHTTPD_SSL.format(pemfile=quote(self.file("server.pem")),
                                      privkey=quote(self.file("server.key")))
        text = LIGHTTPD_CONFIG.format(
            ssl_module=', "mod_openssl"' if self.https else "",
            docroot=quote(self.file("docroot")),
            host=quote(self.host),
            port=port,
            errorlog=quote(self.file("error.log")),
            state=quote(self.state_dir),
            ssl=ssl,
        )
        with open(self.file("lighttpd.conf"), "w", encoding="utf-8") as handle:
            handle.write(text)

    def start(self):
        """Starts lighttpd and waits until it accepts connections; returns `info()`."""
        self.prepare()
        tries = PORT_TRIES if self.wanted_port == 0 else 1
        for _ in range(tries):
            port = self.wanted_port or free_port(self.host)
            self.write_config(port)
            if self._launch(port):
                self.port = port
                with open(self.file(PID_FILE), "w", encoding="ascii") as handle:
                    handle.write("%d\n" % self.process.pid)
                with open(self.file(INFO_FILE), "w", encoding="utf-8") as handle:
                    json.dump(self.info(), handle, indent=1)
                return self.info()
        raise ServerError("lighttpd did not start; see %s" % self.file("error.log"))

    def _launch(self, port):
        errorlog = self.file("error.log")
        offset = os.path.getsize(errorlog) if os.path.exists(errorlog) else 0
        with open(self.file("lighttpd.out"), "ab") as out:
            self.process = subprocess.Popen(
                [LIGHTTPD, "-D", "-f", self.file("lighttpd.conf")],
                stdin=subprocess.DEVNULL, stdout=out, stderr=out, start_new_session=True,
            )
        if wait_listening(self.process, errorlog, offset, self.host, port):
            return True
        self.process = None
        return False

    def stop(self):
        if self.process is None:
            return
        signal_group(self.process.pid, signal.SIGTERM)
        try:
            self.process.wait(STOP_TIMEOUT)
        except subprocess.TimeoutExpired:
            signal_group(self.process.pid, signal.SIGKILL)
            self.process.wait()
        self.forget()

    def forget(self):
        """Drops the ended lighttpd and its pid file."""
        self.process = None
        with contextlib.suppress(FileNotFoundError):
            os.remove(self.file(PID_FILE))

    def __enter__(self):
        self.start()
        return self

    def __exit__(self, *exc):
        self.stop()


def stop_work_dir(work_dir):
    """Stops the lighttpd whose pid file lies in `work_dir`; False when none ran."""
    pid_file = os.path.join(work_dir, PID_FILE)
    try:
        with open(pid_file, encoding="ascii") as handle:
            pid = int(handle.read().strip())
    except (FileNotFoundError, ValueError):
        return False
    stop_pid(pid)
    with contextlib.suppress(FileNotFoundError):
        os.remove(pid_file)
    return True
