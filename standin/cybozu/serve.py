#!/usr/bin/env python3
"""Serves the Cybozu Office stand-in over HTTP on 127.0.0.1.

    serve.py --dir STATE [--base-path /cgi-bin/cbag] [--port 0]

Prints one JSON line once it listens ({"url", "host", "port", "basePath",
"pid"}) and serves until SIGTERM or SIGINT.
"""

import argparse
import json
import os
import signal
import sys
import threading

sys.path.insert(0, os.path.dirname(os.path.realpath(__file__)))

from cybozu_standin import server, store  # noqa: E402


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--dir", required=True, help="state directory")
    parser.add_argument("--base-path", default=server.DEFAULT_BASE_PATH)
    parser.add_argument("--port", type=int, default=0)
    args = parser.parse_args()

    httpd = server.make_server(store.State(args.dir), args.base_path, port=args.port)
    host, port = httpd.server_address[:2]

    def stop(signum, frame):
        threading.Thread(target=httpd.shutdown, daemon=True).start()

    signal.signal(signal.SIGTERM, stop)
    signal.signal(signal.SIGINT, stop)
    print(json.dumps({"url": "http://%s:%d" % (host, port), "host": host, "port": port,
                      "basePath": args.base_path, "pid": os.getpid()}), flush=True)
    httpd.serve_forever()
    httpd.server_close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
