#!/usr/bin/env python3
"""Serves the Cybozu Office stand-in over HTTP or HTTPS on 127.0.0.1.

    serve.py --dir STATE [--base-path /cgi-bin/cbag] [--port 0]
             [--https --work WORK [--cert-name NAME]] [--stop-on-eof]

Prints one JSON line once it listens ({"url", "host", "port", "basePath",
"pid", and "caFile" over HTTPS}) and serves until SIGTERM or SIGINT. With
--https it first makes a test certificate authority and a certificate for
"localhost" and 127.0.0.1 (or for NAME alone) in WORK (the groupware
stand-in's, made with the openssl command); clients trust WORK/ca.pem. With --stop-on-eof it also
stops when its standard input ends, so that it goes with a test that holds
the other end and dies.
"""

import argparse
import json
import os
import signal
import sys
import threading

sys.path.insert(0, os.path.dirname(os.path.realpath(__file__)))

from cybozu_standin import server, store  # noqa: E402

GROUPWARE_STANDIN = os.path.join(os.path.dirname(os.path.dirname(os.path.realpath(__file__))),
                                 "groupware")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--dir", required=True, help="state directory")
    parser.add_argument("--base-path", default=server.DEFAULT_BASE_PATH)
    parser.add_argument("--port", type=int, default=0)
    parser.add_argument("--https", action="store_true")
    parser.add_argument("--work", help="directory of the certificates (with --https)")
    parser.add_argument("--cert-name", default="localhost",
                        help="the one name of the server certificate (with --https)")
    parser.add_argument("--stop-on-eof", action="store_true")
    args = parser.parse_args()
    if args.https and not args.work:
        parser.error("--https needs --work")

    certificate = ca_file = None
    if args.https:
        sys.path.insert(0, GROUPWARE_STANDIN)
        from tamber_standin.server import make_certificates  # noqa: E402

        os.makedirs(args.work, exist_ok=True)
        ca_file = make_certificates(args.work, args.cert_name)
        certificate = (os.path.join(args.work, "server.pem"), os.path.join(args.work, "server.key"))
    httpd = server.make_server(store.State(args.dir), args.base_path, port=args.port,
                               certificate=certificate)
    host, port = httpd.server_address[:2]

    def stop(signum, frame):
        threading.Thread(target=httpd.shutdown, daemon=True).start()

    signal.signal(signal.SIGTERM, stop)
    signal.signal(signal.SIGINT, stop)
    if args.stop_on_eof:
        def watch_input():
            sys.stdin.buffer.read()
            httpd.shutdown()

        threading.Thread(target=watch_input, daemon=True).start()
    info = {"url": "%s://%s:%d" % ("https" if args.https else "http", host, port), "host": host,
            "port": port, "basePath": args.base_path, "pid": os.getpid()}
    if ca_file:
        info["caFile"] = ca_file
    print(json.dumps(info), flush=True)
    httpd.serve_forever()
    httpd.server_close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
