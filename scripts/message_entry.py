#!/usr/bin/env python3
"""Prints the entry of console/MessageTexts.inc for a text shown to people: its name, its
readable text and its MS932 bytes, laid out as the file lays out its entries.

  python3 scripts/message_entry.py NAME 'テキスト'

The text is UTF-8 as typed (a line break may be written as \\n, a carriage return as \\r).
Paste the output into console/MessageTexts.inc and declare the name in console/Messages.h;
MessagesTest then checks that the bytes are the text converted. A character that MS932 does
not have is refused.
"""

import sys
import unicodedata

INDENT = " " * 13
WIDTH = 100
HEX_DIGITS = set("0123456789abcdefABCDEF")
ESCAPES = {"\\": "\\\\", '"': '\\"', "\r": "\\r", "\n": "\\n", "\t": "\\t"}


def columns(text):
    """The width of `text` in columns: two for a wide character, one for any other."""
    return sum(2 if unicodedata.east_asian_width(c) in "WF" else 1 for c in text)


def readable_pieces(text):
    """The readable text as the pieces of its literal, each one line: a line break ends a
    piece, and a line too long for one is cut after its last full stop that fits."""
    pieces, piece = [], ""
    for c in text:
        piece += ESCAPES.get(c, c)
        if c == "\n":
            pieces.append(piece)
            piece = ""
    if piece or not pieces:
        pieces.append(piece)
    lines = []
    for piece in pieces:
        while len(INDENT) + columns(piece) + 3 > WIDTH and "。" in piece[:-1]:
            cut = piece.rfind("。", 0, len(piece) - 1) + 1
            while cut > 0 and len(INDENT) + columns(piece[:cut]) + 2 > WIDTH:
                cut = piece.rfind("。", 0, cut - 1) + 1
            if cut <= 0:
                break
            lines.append(piece[:cut])
            piece = piece[cut:]
        lines.append(piece)
    return lines


def byte_tokens(text):
    """The MS932 bytes of `text` as the tokens of a C string: printable ASCII as it is,
    quotes, backslashes and control characters escaped, any other byte as \\xHH."""
    tokens = []
    for byte in text.encode("cp932"):
        c = chr(byte)
        if c in ESCAPES:
            tokens.append(ESCAPES[c])
        elif 0x20 <= byte < 0x7F:
            tokens.append(c)
        else:
            tokens.append("\\x%02X" % byte)
    return tokens


def byte_lines(text):
    """The bytes' literal cut into lines of at most WIDTH columns; a new literal begins where
    a hex digit follows a \\x escape, which would otherwise read it as part of the escape."""
    lines, line = [], ""
    previous = ""
    for token in byte_tokens(text):
        hex_follows = previous.startswith("\\x") and token in HEX_DIGITS
        if hex_follows or len(INDENT) + 2 + len(line) + len(token) > WIDTH - 1:
            lines.append(line)
            line = ""
        line += token
        previous = token
    lines.append(line)
    return lines


def entry(name, text):
    """The whole entry, without a final line break."""
    readable = readable_pieces(text)
    ms932 = byte_lines(text)
    out = ["QMSY_MESSAGE(%s," % name]
    out += [INDENT + '"%s"' % piece for piece in readable[:-1]]
    out.append(INDENT + '"%s",' % readable[-1])
    out += [INDENT + '"%s"' % line for line in ms932[:-1]]
    out.append(INDENT + '"%s")' % ms932[-1])
    return "\n".join(out)


def main(argv):
    if len(argv) != 3 or not argv[1].isidentifier() or not argv[1].isupper():
        sys.stderr.write(__doc__)
        return 2
    text = argv[2].replace("\\r", "\r").replace("\\n", "\n")
    try:
        print(entry(argv[1], text))
    except UnicodeEncodeError as e:
        sys.stderr.write("not in MS932: %r\n" % text[e.start:e.end])
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
