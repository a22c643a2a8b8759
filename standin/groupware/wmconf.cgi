#!/usr/bin/env python3
"""Groupware stand-in: the program answered at <base path>/wmconf.cgi.

Reads its state directory from TAMBER_STANDIN_DIR.
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.realpath(__file__)))

from tamber_standin import program  # noqa: E402

sys.exit(program.main("wmconf.cgi"))
