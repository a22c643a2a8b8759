#!/usr/bin/python3
"""The OAuth relay stand-in's command line (run by the distribution's Python, which has
python3-cryptography). The state directory is --dir.

  init     new key (or --key-file's), mode success, empty request log, the callback
           origins accepted (--origin, repeated; none: every hand-over is refused)
  origins  replace the callback origins accepted
  serve    serve on 127.0.0.1 (--port, 0 = a free one) in the foreground until SIGTERM;
           prints {"url","host","port","pid"} once listening (also in server.json)
  stop     end the server of the directory
  mode     set the answer mode: success, access_denied, garbage, wrong_key,
           unencoded_plus, missing_members [--omit NAME ...] [--token JSON]
  log      print the request log (one JSON object a line), or --clear it
  encipher / decipher   standard input to standard output with the key of --dir or
           --key-file: the state or token text of the bytes, or the bytes of such a text
"""

import argparse
import json
import os
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.realpath(__file__)))

from relay_standin import state as relay_state  # noqa: E402


def read_key_file(path):
    with open(path, "rb") as handle:
        return handle.read().rstrip(b"\r\n").decode("utf-8")


def key_of(args):
    if args.key_file:
        return read_key_file(args.key_file)
    if args.dir:
        return relay_state.State(args.dir).key()
    raise relay_state.StateError("give --dir or --key-file")


def cmd_init(args):
    key = read_key_file(args.key_file) if args.key_file else None
    relay_state.State(args.dir).init(key, args.origin)
    return 0


def cmd_origins(args):
    relay_state.State(args.dir).set_origins(args.origin)
    return 0


def cmd_serve(args):
    from relay_standin import server

    server.serve(args.dir, args.port)
    return 0


def cmd_stop(args):
    stopped = relay_state.State(args.dir).stop_server()
    print("stopped" if stopped else "not running")
    return 0 if stopped else 1


def cmd_mode(args):
    token = json.loads(args.token) if args.token is not None else None
    relay_state.State(args.dir).set_mode(args.mode, args.omit, token)
    return 0


def cmd_log(args):
    state = relay_state.State(args.dir)
    if args.clear:
        state.clear_log()
        return 0
    for entry in state.requests():
        print(json.dumps(entry, ensure_ascii=False))
    return 0


def cmd_cipher(args):
    from relay_standin import cipher

    data = sys.stdin.buffer.read()
    key = key_of(args)
    if args.command == "encipher":
        sys.stdout.write(cipher.encipher(data, key))
    else:
        sys.stdout.buffer.write(cipher.decipher(data, key))
    sys.stdout.flush()
    return 0


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    commands = parser.add_subparsers(dest="command", required=True)
    init = commands.add_parser("init")
    init.add_argument("--dir", required=True)
    init.add_argument("--key-file", help="file holding the 16-byte key (else a new random one)")
    init.add_argument("--origin", action="append", default=[],
                      help="a callback origin accepted, scheme://host[:port] (repeat for more)")
    init.set_defaults(run=cmd_init)
    origins = commands.add_parser("origins")
    origins.add_argument("--dir", required=True)
    origins.add_argument("origin", nargs="*", help="scheme://host[:port]")
    origins.set_defaults(run=cmd_origins)
    serve = commands.add_parser("serve")
    serve.add_argument("--dir", required=True)
    serve.add_argument("--port", type=int, default=0)
    serve.set_defaults(run=cmd_serve)
    stop = commands.add_parser("stop")
    stop.add_argument("--dir", required=True)
    stop.set_defaults(run=cmd_stop)
    mode = commands.add_parser("mode")
    mode.add_argument("mode", choices=relay_state.MODES)
    mode.add_argument("--dir", required=True)
    mode.add_argument("--omit", nargs="*", choices=relay_state.TOKEN_MEMBERS)
    mode.add_argument("--token", help="JSON object of members that replace the generated ones")
    mode.set_defaults(run=cmd_mode)
    log = commands.add_parser("log")
    log.add_argument("--dir", required=True)
    log.add_argument("--clear", action="store_true")
    log.set_defaults(run=cmd_log)
    for name in ("encipher", "decipher"):
        tool = commands.add_parser(name)
        tool.add_argument("--dir")
        tool.add_argument("--key-file")
        tool.set_defaults(run=cmd_cipher)
    args = parser.parse_args()
    try:
        return args.run(args)
    except (relay_state.StateError, ValueError, OSError) as error:
        print("relay: %s" % error, file=sys.stderr)
        return 1


if __name__ == "__main__":
    sys.exit(main())
