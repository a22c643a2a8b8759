"""Placing the groupware's programs and version file into an install root.

The groupware's CGI programs sit in one directory together with the console
that reaches them; its version file is "data/version" below that directory.
`install_programs` writes small executable entry points there that run the
stand-in on a fixed state directory, so they work alike when a web server
runs them and when a client starts them as children with an environment of
its own.
"""

import os
import shlex
import sys

from . import store

PROGRAMS = ("hvtmr.cgi", "wmconf.cgi")
VERSION_KEY = "trelxversion"
DEFAULT_VERSION = "V2.5 R3"

HERE = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

ENTRY_TEMPLATE = """#!/bin/sh
# Groupware stand-in entry point; generated, rewritten by each installation.
{variable}={state}
export {variable}
exec {python} -S {program}
"""


def program_source(name):
    """The stand-in's own program file for a CGI name."""
    return os.path.join(HERE, name)


def install_programs(directory, state_dir, python=None):
    """Writes the entry points of every program into `directory`; returns their paths."""
    os.makedirs(directory, exist_ok=True)
    python = python or sys.executable
    paths = []
    for name in PROGRAMS:
        path = os.path.join(directory, name)
        text = ENTRY_TEMPLATE.format(
            variable=store.STATE_DIR_VARIABLE,
            state=shlex.quote(os.path.abspath(state_dir)),
            python=shlex.quote(python),
            program=shlex.quote(program_source(name)),
        )
        temporary = path + ".tmp"
        with open(temporary, "w", encoding="utf-8") as handle:
            handle.write(text)
        os.chmod(temporary, 0o755)
        os.replace(temporary, path)
        paths.append(path)
    return paths


def version_file(root):
    return os.path.join(root, "data", "version")


def write_version(root, version=DEFAULT_VERSION):
    """Writes "data/version" under `root` holding the version text."""
    path = version_file(root)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as handle:
        handle.write("%s=%s\n" % (VERSION_KEY, version))
    return path


def default_state_dir(root):
    """Where the state lives when only an install root is given."""
    return os.path.join(root, "data", "standin")
