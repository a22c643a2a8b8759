"""scripts/message_entry.py: the entry it prints for a text is the one console/MessageTexts.inc
holds, and its bytes are the text in MS932."""

import os
import re
import subprocess
import sys
import unittest

TOP = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
SCRIPT = os.path.join(TOP, "scripts", "message_entry.py")
sys.path.insert(0, os.path.dirname(SCRIPT))
import message_entry  # noqa: E402

MESSAGES = os.path.join(TOP, "console", "MessageTexts.inc")
LITERAL = re.compile(r'"((?:[^"\\]|\\.)*)"')


def c_bytes(literal):
    """The bytes a C string literal's body stands for (the escapes the entries use)."""
    out, at = bytearray(), 0
    simple = {"\\": 0x5C, '"': 0x22, "r": 0x0D, "n": 0x0A, "t": 0x09}
    while at < len(literal):
        c = literal[at]
        if c != "\\":
            out += c.encode("utf-8")
            at += 1
        elif literal[at + 1] == "x":
            digits = re.match(r"[0-9A-Fa-f]+", literal[at + 2:]).group(0)
            out.append(int(digits, 16))
            at += 2 + len(digits)
        else:
            out.append(simple[literal[at + 1]])
            at += 2
    return bytes(out)


def parts(entry):
    """The readable text and the bytes of an entry."""
    readable, ms932 = b"", b""
    into_bytes = False
    for line in entry.split("\n")[1:]:
        for body in LITERAL.findall(line):
            if into_bytes:
                ms932 += c_bytes(body)
            else:
                readable += c_bytes(body)
        into_bytes = into_bytes or line.endswith('",')
    return readable.decode("utf-8"), ms932


def run(*args):
    return subprocess.run([sys.executable, SCRIPT, *args], capture_output=True, text=True)


class MessageEntryTest(unittest.TestCase):
    def test_every_entry_of_the_file_is_what_the_script_prints(self):
        with open(MESSAGES, encoding="utf-8") as f:
            entries = re.findall(r"^QMSY_MESSAGE\(.*?\)$", f.read(), re.S | re.M)
        self.assertGreater(len(entries), 50)
        for entry in entries:
            name = re.match(r"QMSY_MESSAGE\((\w+),", entry).group(1)
            text, ms932 = parts(entry)
            with self.subTest(name=name):
                self.assertEqual(text.encode("cp932"), ms932)
                self.assertEqual(entry, message_entry.entry(name, text))

    def test_the_bytes_are_the_text_in_ms932_whatever_it_holds(self):
        texts = ['引用符 " と \\ と 0x41', "改行\r\nの後に A", "アBエC", "", "abc", "長い" * 60]
        for text in texts:
            with self.subTest(text=text):
                printed = run("SOME_TEXT", text.replace("\r", "\\r").replace("\n", "\\n"))
                self.assertEqual(0, printed.returncode, printed.stderr)
                readable, ms932 = parts(printed.stdout.rstrip("\n"))
                self.assertEqual(text, readable)
                self.assertEqual(text.encode("cp932"), ms932)
                # The bytes' lines, after the readable text, fit the width.
                lines = printed.stdout.splitlines()
                first = next(n for n, line in enumerate(lines) if line.endswith('",')) + 1
                for line in lines[first:]:
                    self.assertLessEqual(len(line), message_entry.WIDTH, line)

    def test_a_text_outside_ms932_or_a_bad_name_is_refused(self):
        refused = run("EMOJI", "笑顔 \U0001F600")
        self.assertEqual(1, refused.returncode)
        self.assertIn("not in MS932", refused.stderr)
        self.assertEqual("", refused.stdout)
        self.assertEqual(2, run("lower_case", "テキスト").returncode)
        self.assertEqual(2, run("ONLY_NAME").returncode)


if __name__ == "__main__":
    unittest.main()
