#!/usr/bin/env python3
"""Command line of the synchronisation program's stand-in, on the install root --root
(the directory that holds qmsy/). Run a command with --help for its options.

  add HV_ID          add a users row for a groupware user number ([--status N]; the console
                     registers users itself, this is for tests without it); prints its id
  show ID            print the users row of users id ID (JSON)
  requests           print the rows that ask for an immediate run
  status ID N        set the status      trigger ID N   set the trigger
  lock ID            take the user's lock (--kind B, this program's; A, the console's);
                     exit 1 when it is taken
  unlock ID          release it; prints 100 released, 101 not locked, 102 not ours
  run                one pass over the immediate-run requests; prints the users ids run
  refuse ID          the groupware refused the stored password: status 21 and an error row
  log ID LEVEL TEXT  add a log row (ID 0: the system file) [--code --type]
  rows ID MONTH      print a month's log rows (JSON lines)
  hold FILE SECONDS  hold a write transaction on a SQLite file ([--exclusive]); prints
                     "held" once it is taken and ends when the time is over
  seed-history       a few rows in this month's and last month's log files [--users 2 3]
"""

import argparse
import datetime
import json
import os
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.realpath(__file__)))

import sync_standin  # noqa: E402


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--root", required=True)
    commands = parser.add_subparsers(dest="command", required=True)
    for name in ("show", "refuse"):
        commands.add_parser(name).add_argument("id", type=int)
    add = commands.add_parser("add")
    add.add_argument("hv_user_id", type=int)
    add.add_argument("--status", type=int, default=sync_standin.STATUS_DISABLED)
    commands.add_parser("requests")
    commands.add_parser("run")
    for name in ("status", "trigger"):
        command = commands.add_parser(name)
        command.add_argument("id", type=int)
        command.add_argument("value", type=int)
    for name in ("lock", "unlock"):
        command = commands.add_parser(name)
        command.add_argument("id", type=int)
        command.add_argument("--kind", choices=(sync_standin.KIND_SYNC, sync_standin.KIND_CONSOLE),
                             default=sync_standin.KIND_SYNC)
    log = commands.add_parser("log")
    log.add_argument("id", type=int)
    log.add_argument("level", type=int)
    log.add_argument("text")
    log.add_argument("--code", default="11000011")
    log.add_argument("--type", type=int, default=30)
    rows = commands.add_parser("rows")
    rows.add_argument("id", type=int)
    rows.add_argument("month")
    hold = commands.add_parser("hold")
    hold.add_argument("file")
    hold.add_argument("seconds", type=float)
    hold.add_argument("--exclusive", action="store_true")
    seed = commands.add_parser("seed-history")
    seed.add_argument("--users", type=int, nargs=2, default=(2, 3))
    seed.add_argument("--now", help='the time to seed around, "YYYY-MM-DD HH:MM:SS" (default now)')
    args = parser.parse_args()

    program = sync_standin.SyncProgram(args.root)
    try:
        if args.command == "add":
            print(program.add_users(args.hv_user_id, args.status))
        elif args.command == "show":
            print(json.dumps(program.users(args.id)))
        elif args.command == "requests":
            print(json.dumps(program.sync_requests()))
        elif args.command == "status":
            program.set_status(args.id, args.value)
        elif args.command == "trigger":
            program.set_trigger(args.id, args.value)
        elif args.command == "lock":
            return 0 if program.lock(args.id, args.kind) else 1
        elif args.command == "unlock":
            print(program.unlock(args.id, args.kind))
        elif args.command == "run":
            print(json.dumps(program.run_once()))
        elif args.command == "refuse":
            program.refuse_password(args.id)
        elif args.command == "log":
            program.write_log(args.id, args.level, args.text, code=args.code, type=args.type)
        elif args.command == "rows":
            for row in program.log_rows(args.id, args.month):
                print(json.dumps(row, ensure_ascii=False))
        elif args.command == "hold":
            held = program.hold(args.file, args.seconds, args.exclusive)
            print("held", flush=True)
            held.thread.join()
        elif args.command == "seed-history":
            now = datetime.datetime.strptime(args.now, sync_standin.DATETIME_FORMAT) if args.now else None
            program.seed_history(tuple(args.users), now)
    except sync_standin.SyncError as error:
        print("sync: %s" % error, file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
