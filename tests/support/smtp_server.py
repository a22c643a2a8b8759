#!/usr/bin/python3
"""A real SMTP server on 127.0.0.1 for the mail tests (aiosmtpd).

  smtp_server.py --work DIR [--certificate none|localhost|wrong-name]
                 [--refuse-starttls] [--user NAME --password TEXT]

It listens on a free port and prints one JSON line once it accepts
connections: {"port": N, "caFile": "...", "otherCaFile": "..."}. It stops when
its standard input ends or on SIGTERM.

--certificate localhost offers STARTTLS with a certificate for "localhost"
issued by a test authority made at start with the openssl command (DIR/ca.pem);
wrong-name offers one for "wrong.example" from the same authority. DIR/other-ca.pem
is an authority that issued nothing. --refuse-starttls answers STARTTLS with 454.

With --user, every mail needs authentication first (after STARTTLS when a
certificate is offered): LOGIN, PLAIN, CRAM-MD5 and CRAM-SHA1 are the handler's
own. Every connection adds a line to DIR/connections; every accepted message is
written to DIR/mail/NNN.json with the envelope, the authentication used, whether
TLS carried it, its raw text and what Python's email package decodes of it.
"""

import argparse
import asyncio
import base64
import email
import email.header
import hashlib
import hmac
import json
import os
import signal
import subprocess
import sys
import threading
import time
import warnings

sys.dont_write_bytecode = True
warnings.simplefilter("ignore")

from aiosmtpd.smtp import SMTP, AuthResult, LoginPassword  # noqa: E402

HOST = "127.0.0.1"

CA_CONFIG = """[req]
distinguished_name = dn
prompt = no
[dn]
CN = {name}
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
subjectAltName = DNS:{name}
subjectKeyIdentifier = hash
authorityKeyIdentifier = keyid
"""


def openssl(*args):
    done = subprocess.run(["openssl", *args], stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    if done.returncode != 0:
        raise RuntimeError("openssl %s failed: %s" % (args[0], done.stdout.decode("utf-8", "replace")))


def make_authority(work, stem, name):
    config = os.path.join(work, stem + ".cnf")
    with open(config, "w", encoding="ascii") as handle:
        handle.write(CA_CONFIG.format(name=name))
    openssl("req", "-x509", "-config", config, "-extensions", "ext", "-newkey", "ec",
            "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
            "-keyout", os.path.join(work, stem + ".key"), "-out", os.path.join(work, stem + ".pem"),
            "-days", "2")
    return os.path.join(work, stem + ".pem")


def make_server_certificate(work, name):
    path = lambda file: os.path.join(work, file)  # noqa: E731
    with open(path("server.cnf"), "w", encoding="ascii") as handle:
        handle.write(SERVER_CONFIG.format(name=name))
    openssl("req", "-new", "-config", path("server.cnf"), "-newkey", "ec",
            "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
            "-keyout", path("server.key"), "-out", path("server.csr"))
    openssl("x509", "-req", "-in", path("server.csr"), "-CA", path("ca.pem"), "-CAkey", path("ca.key"),
            "-set_serial", str(int.from_bytes(os.urandom(8), "big")), "-days", "2",
            "-extfile", path("server.cnf"), "-extensions", "ext", "-out", path("server.pem"))
    return path("server.pem"), path("server.key")


class Account:
    """The one user the server accepts, with what each mechanism of ours checks."""

    def __init__(self, user, password):
        self.user = user.encode("utf-8")
        self.password = password.encode("utf-8")

    def result(self, mechanism, login, accepted):
        if not accepted:
            return AuthResult(success=False, handled=False)
        return AuthResult(success=True, auth_data={"mechanism": mechanism, "login": login.decode("utf-8")})


class Handler:
    def __init__(self, work, account):
        self.work = work
        self.account = account
        self.count = 0
        os.makedirs(os.path.join(work, "mail"), exist_ok=True)

    async def auth_LOGIN(self, server, args):
        if len(args) == 2:
            login = decode(args[1])
        else:
            login = await server.challenge_auth("Username:")
        if login is None or not isinstance(login, bytes):
            return AuthResult(success=False, handled=False)
        password = await server.challenge_auth("Password:")
        if not isinstance(password, bytes):
            return AuthResult(success=False, handled=False)
        return self.account.result("LOGIN", login, (login, password) == (self.account.user, self.account.password))

    async def auth_PLAIN(self, server, args):
        blob = decode(args[1]) if len(args) == 2 else await server.challenge_auth("")
        if not isinstance(blob, bytes) or blob.count(b"\0") != 2:
            return AuthResult(success=False, handled=False)
        _, login, password = blob.split(b"\0")
        return self.account.result("PLAIN", login, (login, password) == (self.account.user, self.account.password))

    async def cram(self, server, mechanism, digest):
        challenge = ("<%d.%d@localhost>" % (os.getpid(), time.time_ns())).encode("ascii")
        answer = await server.challenge_auth(challenge)
        if not isinstance(answer, bytes) or b" " not in answer:
            return AuthResult(success=False, handled=False)
        login, _, mac = answer.rpartition(b" ")
        expected = hmac.new(self.account.password, challenge, digest).hexdigest().encode("ascii")
        return self.account.result(mechanism, login,
                                   login == self.account.user and hmac.compare_digest(mac.lower(), expected))

    async def auth_CRAM__MD5(self, server, args):
        return await self.cram(server, "CRAM-MD5", hashlib.md5)

    async def auth_CRAM__SHA1(self, server, args):
        return await self.cram(server, "CRAM-SHA1", hashlib.sha1)

    async def handle_DATA(self, server, session, envelope):
        self.count += 1
        raw = envelope.original_content or envelope.content
        message = email.message_from_bytes(raw)
        subject = message.get("Subject")
        record = {
            "mailFrom": envelope.mail_from,
            "rcptTos": envelope.rcpt_tos,
            "auth": session.auth_data if session.authenticated else None,
            "tls": server._tls_protocol is not None,
            "raw": raw.decode("latin-1"),
            "from": message.get("From"),
            "to": message.get("To"),
            "subject": str(email.header.make_header(email.header.decode_header(subject)))
            if subject is not None else None,
            "contentType": message.get_content_type(),
            "charset": message.get_content_charset(),
            "transferEncoding": message.get("Content-Transfer-Encoding"),
            "body": message.get_payload(decode=True).decode(message.get_content_charset() or "latin-1"),
        }
        path = os.path.join(self.work, "mail", "%03d.json" % self.count)
        with open(path + ".tmp", "w", encoding="utf-8") as handle:
            json.dump(record, handle, ensure_ascii=False)
        os.replace(path + ".tmp", path)
        return "250 OK"


def decode(text):
    try:
        return base64.b64decode(text.encode("ascii"), validate=True)
    except ValueError:
        return None


class Session(SMTP):
    """One connection: counted, and STARTTLS refused when asked."""

    refuse_starttls = False
    work = ""

    def connection_made(self, transport):
        # Called again on the TLS transport after STARTTLS: count the first call only.
        if self._original_transport is None:
            with open(os.path.join(self.work, "connections"), "a", encoding="ascii") as handle:
                handle.write("connection\n")
        super().connection_made(transport)

    async def smtp_STARTTLS(self, arg):
        if self.refuse_starttls:
            await self.push("454 4.7.0 TLS not available")
            return
        await super().smtp_STARTTLS(arg)


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--work", required=True)
    parser.add_argument("--certificate", choices=("none", "localhost", "wrong-name"), default="none")
    parser.add_argument("--refuse-starttls", action="store_true")
    parser.add_argument("--user")
    parser.add_argument("--password", default="")
    args = parser.parse_args(argv)
    os.makedirs(args.work, exist_ok=True)

    tls_context = None
    ca_file = other_ca_file = ""
    if args.certificate != "none":
        import ssl
        ca_file = make_authority(args.work, "ca", "Mail test authority")
        other_ca_file = make_authority(args.work, "other-ca", "Unrelated test authority")
        name = "localhost" if args.certificate == "localhost" else "wrong.example"
        certificate, key = make_server_certificate(args.work, name)
        tls_context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        tls_context.load_cert_chain(certificate, key)

    account = Account(args.user or "", args.password)
    handler = Handler(args.work, account)
    Session.refuse_starttls = args.refuse_starttls
    Session.work = args.work

    loop = asyncio.new_event_loop()
    asyncio.set_event_loop(loop)

    def session():
        return Session(handler, hostname="localhost", tls_context=tls_context,
                       auth_required=bool(args.user),
                       auth_require_tls=tls_context is not None and not args.refuse_starttls,
                       loop=loop)

    server = loop.run_until_complete(loop.create_server(session, host=HOST, port=0))
    port = server.sockets[0].getsockname()[1]

    def watch_input():
        sys.stdin.buffer.read()
        loop.call_soon_threadsafe(loop.stop)

    threading.Thread(target=watch_input, daemon=True).start()
    loop.add_signal_handler(signal.SIGTERM, loop.stop)
    print(json.dumps({"port": port, "caFile": ca_file, "otherCaFile": other_ca_file}), flush=True)
    try:
        loop.run_forever()
    finally:
        server.close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
