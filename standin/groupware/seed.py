#!/usr/bin/env python3
"""Seeding and control tool of the groupware stand-in.

The state directory is --dir, else TAMBER_STANDIN_DIR, else (for the commands
that take --root) "data/standin" under the install root. Run a command with
--help for its options.

  init     empty the state, optionally load a seed file and install the
           programs and the version file into an install root
  install  install the programs and the version file into an install root
  load     add the groups, users, faults and options of a seed file
  group    add a group                  (prints its id)
  user     add a user                   (prints its id)
  fault    add a fault rule             (see tamber_standin/faults.py)
  faults   show the fault rules, or --clear them
  option   set an option (itemForm, sessionIdStyle, asciiJson, lostSession, basicAuth)
  expire   drop every session, or those of one login id
  log      print the request log (one JSON object a line), or --clear it
  memos    print the entered memos
  occurrences  print each schedule's occurrence dates within --from .. --to
  show     print the directory (without password digests) and the sessions
"""

import argparse
import json
import os
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.realpath(__file__)))

from tamber_standin import faults, install, repeat, schedules, seeding, store  # noqa: E402


def state_of(args):
    path = args.dir or os.environ.get(store.STATE_DIR_VARIABLE, "")
    if not path and getattr(args, "root", None):
        path = install.default_state_dir(args.root)
    if not path:
        raise store.StateError("no state directory: give --dir or set %s" % store.STATE_DIR_VARIABLE)
    return store.State(path)


def print_json(value):
    json.dump(value, sys.stdout, ensure_ascii=False, indent=1, sort_keys=True)
    sys.stdout.write("\n")


def read_seed(path):
    if path == "-":
        return json.load(sys.stdin)
    with open(path, encoding="utf-8") as handle:
        return json.load(handle)


def place(args, state):
    """Installs programs and version file when an install root is given."""
    if not args.root:
        return {}
    result = {"programs": install.install_programs(args.root, state.path, args.python)}
    if not args.no_version:
        result["versionFile"] = install.write_version(args.root, args.version)
    return result


def cmd_init(args):
    state = state_of(args)
    seed_data = read_seed(args.seed) if args.seed else {}
    with state.locked():
        state.reset()
        ids = seeding.load(state, seed_data)
    result = {"stateDir": state.path, **ids, **place(args, state)}
    print_json(result)


def cmd_install(args):
    state = state_of(args)
    state.ensure()
    print_json({"stateDir": state.path, **place(args, state)})


def cmd_load(args):
    state = state_of(args)
    with state.locked():
        print_json(seeding.load(state, read_seed(args.seed)))


def cmd_group(args):
    state = state_of(args)
    with state.locked():
        print(state.add_group(args.name, args.parent, args.tel, args.id, args.seq))


def cmd_user(args):
    state = state_of(args)
    with state.locked():
        print(
            state.add_user(
                args.login, args.password, args.name or args.login, args.admin, args.group, args.id, args.seq
            )
        )


def number_or_text(text):
    try:
        return int(text)
    except ValueError:
        return text


def cmd_fault(args):
    rule = {"kind": args.kind}
    for key in ("cgi", "cmd", "login", "sid", "skip", "count", "delay", "seconds", "reason", "body"):
        value = getattr(args, key)
        if value is not None:
            rule[key] = value
    if args.errorno is not None:
        rule["errorno"] = number_or_text(args.errorno)
    if args.errormessage is not None:
        rule["errormessage"] = args.errormessage
    if args.status is not None:
        rule["status"] = args.status
    if args.content_type is not None:
        rule["contentType"] = args.content_type
    if args.bytes is not None:
        rule["bytes"] = args.bytes
    if args.exit_code is not None:
        rule["exitCode"] = args.exit_code
    rule = faults.validate(rule)
    state = state_of(args)
    with state.locked():
        control = state.control()
        control["faults"].append(rule)
        state.save_control(control)
    print_json(rule)


def cmd_faults(args):
    state = state_of(args)
    with state.locked():
        control = state.control()
        if args.clear:
            control["faults"] = []
            state.save_control(control)
        print_json(control["faults"])


def cmd_option(args):
    value = args.value
    if args.key == "asciiJson":
        value = value.lower() in ("1", "true", "yes", "on")
    state = state_of(args)
    with state.locked():
        control = state.control()
        control["options"].update(store.validate_options({args.key: value}))
        state.save_control(control)
        print_json(control["options"])


def cmd_expire(args):
    state = state_of(args)
    with state.locked():
        user_id = None
        if args.login:
            user = next((u for u in state.directory()["users"] if u["login"] == args.login), None)
            if user is None:
                raise store.StateError("unknown login id %s" % args.login)
            user_id = user["id"]
        print(state.expire_sessions(user_id))


def cmd_log(args):
    state = state_of(args)
    with state.locked():
        if args.clear:
            state.clear_requests()
            return
        for entry in state.requests():
            print(json.dumps(entry, ensure_ascii=False, sort_keys=True))


def cmd_memos(args):
    state = state_of(args)
    with state.locked():
        print_json(state.memos()["memos"])


def cmd_occurrences(args):
    first = repeat.parse_date(args.first)
    last = repeat.parse_date(args.last)
    if first is None or last is None:
        raise store.StateError("--from and --to take yyyymmdd")
    state = state_of(args)
    with state.locked():
        result = {}
        for record in state.schedules()["schedules"]:
            rule = repeat.rule_dates(record["fields"], first, last)
            listed = schedules.occurrences(record, first, last)
            result[record["id"]] = {
                "rule": [repeat.date_text(d) for d in rule],
                "listed": [repeat.date_text(start) for start, _ in listed],
            }
        print_json(result)


def cmd_show(args):
    state = state_of(args)
    with state.locked():
        directory = state.directory()
        for user in directory["users"]:
            user.pop("salt", None)
            user.pop("passwordHash", None)
        print_json({"directory": directory, "sessions": state.sessions(), "control": state.control()})


def parser():
    top = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    common = argparse.ArgumentParser(add_help=False)
    common.add_argument("--dir", help="state directory")
    sub = top.add_subparsers(dest="command", required=True)
    add_parser = sub.add_parser

    def subparser(name, **kwargs):
        return add_parser(name, parents=[common], **kwargs)

    sub.add_parser = subparser

    def with_root(p):
        p.add_argument("--root", help="install root for the programs and data/version")
        p.add_argument("--version", default=install.DEFAULT_VERSION, help="version text (default %(default)s)")
        p.add_argument("--no-version", action="store_true", help="write no version file")
        p.add_argument("--python", help="interpreter the entry points run (default: this one)")

    p = sub.add_parser("init", help="empty the state and seed it")
    p.add_argument("--seed", help="seed file (JSON; - for standard input)")
    with_root(p)
    p.set_defaults(run=cmd_init)

    p = sub.add_parser("install", help="install programs and version file")
    with_root(p)
    p.set_defaults(run=cmd_install)

    p = sub.add_parser("load", help="add a seed file")
    p.add_argument("seed", help="seed file (JSON; - for standard input)")
    p.set_defaults(run=cmd_load)

    p = sub.add_parser("group", help="add a group")
    p.add_argument("--name", required=True)
    p.add_argument("--parent", default="", help="parent group id (empty: top level)")
    p.add_argument("--tel", default="")
    p.add_argument("--id")
    p.add_argument("--seq", type=int)
    p.set_defaults(run=cmd_group)

    p = sub.add_parser("user", help="add a user")
    p.add_argument("--login", required=True)
    p.add_argument("--password", required=True)
    p.add_argument("--name")
    p.add_argument("--admin", action="store_true")
    p.add_argument("--group", action="append", default=[], help="group id (repeatable)")
    p.add_argument("--id")
    p.add_argument("--seq", type=int)
    p.set_defaults(run=cmd_user)

    p = sub.add_parser("fault", help="add a fault rule")
    p.add_argument("kind", choices=faults.KINDS)
    p.add_argument("--cgi")
    p.add_argument("--cmd")
    p.add_argument("--login")
    p.add_argument("--sid", help="schedule id (schref and multicmd commands)")
    p.add_argument("--skip", type=int)
    p.add_argument("--count", type=int)
    p.add_argument("--delay", type=float)
    p.add_argument("--seconds", type=float)
    p.add_argument("--errorno", help="sent as a JSON number when it is one")
    p.add_argument("--errormessage")
    p.add_argument("--status", type=int)
    p.add_argument("--reason")
    p.add_argument("--body")
    p.add_argument("--content-type")
    p.add_argument("--bytes", type=int)
    p.add_argument("--exit-code", type=int)
    p.set_defaults(run=cmd_fault)

    p = sub.add_parser("faults", help="show or clear the fault rules")
    p.add_argument("--clear", action="store_true")
    p.set_defaults(run=cmd_faults)

    p = sub.add_parser("option", help="set an option")
    p.add_argument("key", choices=sorted(store.OPTION_VALUES))
    p.add_argument("value")
    p.set_defaults(run=cmd_option)

    p = sub.add_parser("expire", help="drop sessions")
    p.add_argument("--login")
    p.set_defaults(run=cmd_expire)

    p = sub.add_parser("log", help="print or clear the request log")
    p.add_argument("--clear", action="store_true")
    p.set_defaults(run=cmd_log)

    p = sub.add_parser("memos", help="print the entered memos")
    p.set_defaults(run=cmd_memos)

    p = sub.add_parser("occurrences", help="print the schedules' occurrence dates")
    p.add_argument("--from", dest="first", required=True, help="first day, yyyymmdd")
    p.add_argument("--to", dest="last", required=True, help="last day, yyyymmdd")
    p.set_defaults(run=cmd_occurrences)

    p = sub.add_parser("show", help="print directory, sessions and control")
    p.set_defaults(run=cmd_show)
    return top


def main(argv=None):
    args = parser().parse_args(argv)
    try:
        args.run(args)
    except (store.StateError, faults.FaultError, KeyError, ValueError, OSError) as error:
        print("seed.py: %s" % error, file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
