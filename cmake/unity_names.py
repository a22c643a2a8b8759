#!/usr/bin/env python3
"""Compiles every file of one target as a single source, to find names two files define twice.

A unity build compiles a target as a few sources of several files each, so two files of one
target that define the same internal name (an unnamed namespace's constant or helper, a static
function) stop the build only when a batch boundary happens to put them together; one file added
anywhere in the target moves the boundaries. This check puts all of the target's files into one
source, in the target's order, and compiles it with the target's own flags (-fsyntax-only), so
every such clash fails here, whatever the batches.

    unity_names.py COMPILE_COMMANDS OBJECT_DIR

COMPILE_COMMANDS is the build tree's compile_commands.json; OBJECT_DIR the target's object
directory (<binary dir>/CMakeFiles/<target>.dir). The target's files are read from its unity
sources (OBJECT_DIR/Unity/unity_<n>_cxx.cxx, unity_<n>_c.c) or, in a tree built without them,
from its own entries. Exits 0 when every language's single source compiles, 1 when one does
not (the compiler's messages on standard error), 2 on a usage error. Standard library only.
"""

import json
import os
import re
import shlex
import subprocess
import sys

UNITY_SOURCE = re.compile(r"unity_(\d+)_(?:c\.c|cxx\.cxx)$")
INCLUDE_LINE = re.compile(r'^#include "(.+)"$')
LANGUAGES = {".c": "c", ".cxx": "cxx", ".cpp": "cxx", ".cc": "cxx"}
OUTPUT_SUFFIX = {"c": ".c", "cxx": ".cxx"}


def read_entry(entry):
    """An entry's words, its directory, its source and the object it writes (absolute paths)."""
    if "arguments" in entry:
        words = list(entry["arguments"])
    else:
        words = shlex.split(entry["command"])
    directory = entry["directory"]
    source = os.path.normpath(os.path.join(directory, entry["file"]))
    output = os.path.normpath(os.path.join(directory, words[words.index("-o") + 1]))
    return words, directory, source, output


def included_files(unity_source):
    """The files a unity source includes, in its order."""
    with open(unity_source, encoding="utf-8") as text:
        return [m.group(1) for m in map(INCLUDE_LINE.match, text.read().splitlines()) if m]


def target_sources(entries, object_dir):
    """Per language: the entry whose flags compile it and the target's files, in order."""
    object_dir = os.path.normpath(object_dir) + os.sep
    unity, alone = [], []
    for entry in entries:
        words, directory, source, output = read_entry(entry)
        if not output.startswith(object_dir):
            continue
        match = UNITY_SOURCE.search(source)
        if match and os.path.dirname(source) == os.path.join(object_dir, "Unity"):
            unity.append((int(match.group(1)), source, (words, directory, source)))
        else:
            alone.append((source, (words, directory, source)))
    languages = {}
    for _, source, flags in sorted(unity, key=lambda item: item[:2]):
        language = LANGUAGES[os.path.splitext(source)[1]]
        languages.setdefault(language, (flags, []))[1].extend(included_files(source))
    for source, flags in alone:
        language = LANGUAGES.get(os.path.splitext(source)[1])
        if language:
            languages.setdefault(language, (flags, []))[1].append(source)
    return languages


def syntax_only(flags, single):
    """An entry's compiler and flags, reading SINGLE (for its syntax and meaning) instead."""
    words, directory, source = flags
    kept = []
    skip = False
    for word in words:
        if skip:
            skip = False
        elif word in ("-o", "-MF", "-MT", "-MQ"):
            skip = True
        elif word not in ("-c", "-MD", "-MMD") and (
                os.path.normpath(os.path.join(directory, word)) != source):
            kept.append(word)
    return kept + ["-fsyntax-only", single]


def check(compile_commands, object_dir):
    with open(compile_commands, encoding="utf-8") as text:
        entries = json.load(text)
    languages = target_sources(entries, object_dir)
    if not languages:
        print(f"unity_names: no source of {object_dir} in {compile_commands}", file=sys.stderr)
        return 2
    target = os.path.basename(os.path.normpath(object_dir)).removesuffix(".dir")
    status = 0
    for language, (flags, files) in sorted(languages.items()):
        single = os.path.join(object_dir, "unity_names" + OUTPUT_SUFFIX[language])
        with open(single, "w", encoding="utf-8") as out:
            out.write("".join(f'#include "{name}"\n' for name in files))
        result = subprocess.run(syntax_only(flags, single), cwd=flags[1],
                                stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        if result.returncode != 0:
            sys.stderr.write(result.stdout)
            print(f"unity_names: the {len(files)} files of {target} do not compile as one source: "
                  "a name defined in two of them (or a clash like it) breaks its unity build "
                  "wherever the batches put the two together", file=sys.stderr)
            status = 1
        else:
            print(f"unity_names: the {len(files)} files of {target} compile as one source")
    return status


if __name__ == "__main__":
    if len(sys.argv) != 3:
        print(__doc__.split("\n\n")[2], file=sys.stderr)
        sys.exit(2)
    sys.exit(check(sys.argv[1], sys.argv[2]))
