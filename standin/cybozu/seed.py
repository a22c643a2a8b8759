#!/usr/bin/env python3
"""Seeding and control tool of the Cybozu Office stand-in.

    seed.py init --dir STATE [--seed FILE|-] [--root ROOT]   empty, load, install
    seed.py load FILE --dir STATE                           add to the state
    seed.py fault KIND [filters] [members] --dir STATE      add a fault rule
    seed.py faults [--clear] --dir STATE
    seed.py option KEY VALUE --dir STATE                    VALUE is JSON or a text
    seed.py log [--clear] --dir STATE                       the request log
    seed.py show --dir STATE                                the whole state
"""

import argparse
import json
import os
import shlex
import stat
import sys

HERE = os.path.dirname(os.path.realpath(__file__))
sys.path.insert(0, HERE)

from cybozu_standin import faults, seeding, store  # noqa: E402

FAULT_MEMBERS = {
    # option -> (rule member, type)
    "--action": ("action", str), "--page": ("page", str), "--login": ("login", str),
    "--skip": ("skip", int), "--count": ("count", int), "--delay": ("delay", float),
    "--code": ("code", str), "--diagnosis": ("diagnosis", str), "--prefix": ("prefix", str),
    "--envelope-prefix": ("envelopePrefix", str),
    "--envelope-namespace": ("envelopeNamespace", str), "--part": ("part", str),
    "--status": ("status", int), "--reason": ("reason", str), "--body": ("body", str),
    "--content-type": ("contentType", str), "--seconds": ("seconds", float),
    "--shape": ("shape", str), "--size": ("size", int), "--event-id": ("eventId", str),
}


def install(root, state):
    """Writes ROOT/ag.cgi, a shell entry point that fixes the state directory
    and runs this stand-in's program with this interpreter."""
    os.makedirs(root, exist_ok=True)
    path = os.path.join(root, "ag.cgi")
    with open(path, "w", encoding="utf-8") as handle:
        handle.write("#!/bin/sh\n%s=%s\nexport %s\nexec %s %s \"$@\"\n" % (
            store.STATE_DIR_VARIABLE, shlex.quote(state.path), store.STATE_DIR_VARIABLE,
            shlex.quote(sys.executable), shlex.quote(os.path.join(HERE, "ag.cgi"))))
    os.chmod(path, os.stat(path).st_mode | stat.S_IXUSR | stat.S_IXGRP | stat.S_IXOTH)
    return path


def read_seed(name):
    if name is None:
        return {}
    if name == "-":
        return json.load(sys.stdin)
    with open(name, encoding="utf-8") as handle:
        return json.load(handle)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("command", choices=("init", "load", "fault", "faults", "option", "log",
                                            "show"))
    parser.add_argument("arguments", nargs="*")
    parser.add_argument("--dir", required=True, help="state directory")
    parser.add_argument("--seed")
    parser.add_argument("--root")
    parser.add_argument("--clear", action="store_true")
    for option, (_, kind) in FAULT_MEMBERS.items():
        parser.add_argument(option, type=kind, dest="member_" + FAULT_MEMBERS[option][0])
    args = parser.parse_args()
    state = store.State(args.dir)

    try:
        with state.locked():
            result = run(args, state)
    except (store.StateError, faults.FaultError, ValueError, OSError) as error:
        print("seed.py: %s" % error, file=sys.stderr)
        return 1
    if result is not None:
        print(json.dumps(result, ensure_ascii=False, indent=1))
    return 0


def run(args, state):
    if args.command == "init":
        state.reset()
        result = seeding.load(state, read_seed(args.seed))
        result["stateDir"] = state.path
        if args.root:
            result["program"] = install(args.root, state)
        return result
    if args.command == "load":
        if len(args.arguments) != 1:
            raise store.StateError("load takes one seed file")
        return seeding.load(state, read_seed(args.arguments[0]))
    control = state.read(store.CONTROL_FILE)
    if args.command == "fault":
        if len(args.arguments) != 1:
            raise store.StateError("fault takes one kind")
        rule = {"kind": args.arguments[0]}
        for member, _ in FAULT_MEMBERS.values():
            value = getattr(args, "member_" + member)
            if value is not None:
                rule[member] = value
        control["faults"].append(faults.validate(rule))
        state.write(store.CONTROL_FILE, control)
        return None
    if args.command == "faults":
        if args.clear:
            control["faults"] = []
            state.write(store.CONTROL_FILE, control)
            return None
        return control["faults"]
    if args.command == "option":
        if len(args.arguments) != 2:
            raise store.StateError("option takes a key and a value")
        key, text = args.arguments
        try:
            value = json.loads(text)
        except ValueError:
            value = text
        control["options"][key] = store.validate_option(key, value)
        state.write(store.CONTROL_FILE, control)
        return None
    if args.command == "log":
        if args.clear:
            state.clear_log()
            return None
        return state.read_log()
    return {name: state.read(name) for name in store.DEFAULTS}


if __name__ == "__main__":
    sys.exit(main())
