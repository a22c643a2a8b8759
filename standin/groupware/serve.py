#!/usr/bin/env python3
"""Serves the groupware stand-in through lighttpd on 127.0.0.1.

  serve.py start --dir STATE --work WORK [--base-path /cgi-bin/hvtm] [--port N]
                 [--https] [--daemon]
  serve.py stop --work WORK

"start" prints one JSON line once lighttpd accepts connections, with "url",
"port", "basePath", "caFile" (https), "pid" and "pidFile"; the same object is
written to WORK/server.json. Port 0 (the default) takes a free port. Without
--daemon it stays in the foreground until SIGTERM or SIGINT, then stops
lighttpd; with --daemon it returns and "stop" ends lighttpd through the pid
file WORK/lighttpd.pid.
"""

import argparse
import json
import os
import signal
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.realpath(__file__)))

from tamber_standin import server, store  # noqa: E402


def start(args):
    state_dir = args.dir or os.environ.get(store.STATE_DIR_VARIABLE, "")
    if not state_dir:
        raise server.ServerError("no state directory: give --dir or set %s" % store.STATE_DIR_VARIABLE)
    served = server.Server(state_dir, args.work, args.base_path, args.https, args.port,
                           cert_name=args.cert_name)
    info = served.start()
    if args.daemon:
        print(json.dumps(info), flush=True)
        return 0

    stopping = []

    def finish(signum, frame):
        # Only signal here: the main flow is inside the wait for lighttpd.
        stopping.append(signum)
        server.signal_group(served.process.pid, signal.SIGTERM)

    signal.signal(signal.SIGTERM, finish)
    signal.signal(signal.SIGINT, finish)
    print(json.dumps(info), flush=True)
    code = served.process.wait()
    served.forget()
    return 0 if stopping else code


def stop(args):
    if not server.stop_work_dir(args.work):
        print("serve.py: no lighttpd recorded in %s" % args.work, file=sys.stderr)
        return 1
    return 0


def main(argv=None):
    top = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    sub = top.add_subparsers(dest="command", required=True)
    p = sub.add_parser("start", help="start lighttpd")
    p.add_argument("--dir", help="state directory (default: TAMBER_STANDIN_DIR)")
    p.add_argument("--work", required=True, help="directory for configuration, certificates, logs, pid")
    p.add_argument("--base-path", default=server.DEFAULT_BASE_PATH)
    p.add_argument("--port", type=int, default=0)
    p.add_argument("--https", action="store_true")
    p.add_argument("--cert-name", default=server.DEFAULT_CERT_NAME,
                   help="the one name of the server certificate (default: localhost and 127.0.0.1)")
    p.add_argument("--daemon", action="store_true")
    p.set_defaults(run=start)
    p = sub.add_parser("stop", help="stop the lighttpd of a work directory")
    p.add_argument("--work", required=True)
    p.set_defaults(run=stop)
    args = top.parse_args(argv)
    try:
        return args.run(args)
    except server.ServerError as error:
        print("serve.py: %s" % error, file=sys.stderr)
        return 1


if __name__ == "__main__":
    sys.exit(main())
