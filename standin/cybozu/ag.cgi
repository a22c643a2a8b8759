#!/usr/bin/env python3
"""Cybozu Office stand-in: the program answered at <base path>/ag.cgi.

Reads its state directory from CYBOZU_STANDIN_DIR.
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.realpath(__file__)))

from cybozu_standin import program  # noqa: E402

sys.exit(program.main())
