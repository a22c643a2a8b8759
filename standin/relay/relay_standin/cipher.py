"""The relay's cipher: AES-128 in counter mode whose key and initial counter block are both
the 16-byte relay key, no padding, and standard Base64 written as one unbroken line.

AES comes from Debian's python3-cryptography, which only the distribution's Python
(/usr/bin/python3) sees.
"""

import base64
import re

from cryptography.hazmat.primitives.ciphers import Cipher, algorithms, modes

KEY_LENGTH = 16
_NOT_BASE64 = re.compile(rb"[^A-Za-z0-9+/]")


class RelayKeyError(ValueError):
    """The relay key is not exactly 16 bytes."""


def check_key(key):
    """The key as bytes; raises RelayKeyError unless it is exactly 16 bytes."""
    if isinstance(key, str):
        key = key.encode("utf-8")
    if len(key) != KEY_LENGTH:
        raise RelayKeyError("the relay key must be exactly %d bytes" % KEY_LENGTH)
    return key


def apply_ctr(data, key):
    """AES-128-CTR of `data` (its own inverse): the counter block starts at the key."""
    key = check_key(key)
    transform = Cipher(algorithms.AES(key), modes.CTR(key)).encryptor()
    return transform.update(data) + transform.finalize()


def encode(data):
    """Standard Base64 with "=" padding on one line."""
    return base64.b64encode(data).decode("ascii")


def decode(text):
    """Lenient Base64 as the console reads a token: every character outside the alphabet
    (padding, blanks, line breaks included) is skipped and bits that do not fill a byte
    at the end are dropped. Never fails."""
    if isinstance(text, str):
        text = text.encode("latin-1", "replace")
    letters = _NOT_BASE64.sub(b"", text)
    if len(letters) % 4 == 1:
        # One letter alone holds six bits: no byte.
        letters = letters[:-1]
    return base64.b64decode(letters + b"=" * (-len(letters) % 4))


def encipher(data, key):
    """The state or token form of `data` (bytes): Base64 of its AES-128-CTR ciphertext."""
    return encode(apply_ctr(data, key))


def decipher(text, key):
    """The bytes of a state or token text."""
    return apply_ctr(decode(text), key)
