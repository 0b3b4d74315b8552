"""VornCrypt for Python: the user-name checksum, the public-key operations
and the pair text, on Python ints, through ctypes and the standard library
alone.

    library = Library()              # next to this module, or in the build
    q = library.make_public_key(d)
    pair = library.sign_fresh(d, library.calc_user_crc("Ada Lovelace"))
    text = library.pair_text(pair)   # what a customer types in
    assert library.verify(q, library.calc_user_crc("ada lovelace"),
                          library.assemble_keys(text))

Numbers are ints from 0 to 2**256 - 1; private keys and one-time numbers
lie in 1 .. ORDER - 1. A number outside its range raises ValueError, a
value that is no int TypeError. Text crosses as UTF-8 (bytes pass as they
are) and may hold no zero character.
"""

import ctypes
import secrets
import sys
from pathlib import Path

__all__ = ["Library", "ORDER"]

# n, the order of the base point: a 241-bit prime.
ORDER = 0x1004010040100401004010040100400FD6B68CE9B8D254A2F86D65C253111

_WORDS = 16  # a number below 2**256 fills at most 16 of the 18 value words


class _BigNumber(ctypes.Structure):
    # word[0] counts the value words that follow, least significant first.
    _fields_ = [("word", ctypes.c_uint16 * 19)]


class _NumberPair(ctypes.Structure):
    _fields_ = [("first", _BigNumber), ("second", _BigNumber)]


def _library_name():
    return "VornCrypt.dll" if sys.platform == "win32" else "libVornCrypt.so"


def _default_path():
    """Next to this module, as an installation has it, else in the default
    build of the repository this module lies in."""
    here = Path(__file__).resolve().parent
    places = [here, here.parent.parent / "build" / "default" / "bin"]
    for place in places:
        candidate = place / _library_name()
        if candidate.is_file():
            return candidate
    raise FileNotFoundError(
        f"{_library_name()} is neither in {places[0]} nor in {places[1]}")


def _check_int(value, what):
    if not isinstance(value, int) or isinstance(value, bool):
        raise TypeError(f"{what} must be an int, not {type(value).__name__}")


def _number(value, what):
    _check_int(value, what)
    if value < 0 or value >> (16 * _WORDS):
        raise ValueError(f"{what} must lie in 0 .. 2**256 - 1")
    number = _BigNumber()
    count = 0
    for i in range(_WORDS):
        word = (value >> (16 * i)) & 0xFFFF
        number.word[1 + i] = word
        if word:
            count = i + 1
    number.word[0] = count
    return number


def _scalar(value, what):
    """A private key or one-time number: 1 .. ORDER - 1. Zero modulo ORDER
    would sign without a key, or give the key away."""
    _check_int(value, what)
    if not 0 < value < ORDER:
        raise ValueError(f"{what} must lie in 1 .. ORDER - 1")
    return _number(value, what)


def _int(number):
    return sum(number.word[1 + i] << (16 * i) for i in range(number.word[0]))


def _pair(pair, what="pair"):
    r, s = pair
    result = _NumberPair()
    result.first = _number(r, f"{what}'s r")
    result.second = _number(s, f"{what}'s s")
    return result


def _text(text, what):
    if isinstance(text, str):
        data = text.encode("utf-8")
    elif isinstance(text, bytes):
        data = text
    else:
        raise TypeError(f"{what} must be str or bytes, not {type(text).__name__}")
    if b"\0" in data:
        raise ValueError(f"{what} must not hold a zero character")
    return data


class Library:
    """The loaded library, with its tables built (VornCrypt_Init). They are
    freed when the process unloads the library."""

    def __init__(self, path=None):
        self._dll = ctypes.CDLL(str(path if path is not None else _default_path()))
        number = ctypes.POINTER(_BigNumber)
        pair = ctypes.POINTER(_NumberPair)
        self._declare("VornCrypt_Init", ctypes.c_int32)
        self._declare("CalcUserCRC", ctypes.c_uint32, ctypes.c_char_p)
        self._declare("VornCrypt_MakePublicKey", None, number, number)
        self._declare("VornCrypt_Sign", None, number, number, number, pair)
        self._declare("VornCrypt_Verify", ctypes.c_int32, number, number, pair)
        self._declare("VornCrypt_DecodePublic", None, number, number, pair)
        self._declare("VornCrypt_EncodeSecret", None, number, number, number)
        self._declare("VornCrypt_DecodeSecret", None, number, number, number)
        self._declare("AssembleKeys", ctypes.c_int32, pair, ctypes.c_char_p)
        if self._dll.VornCrypt_Init() != 0:
            raise MemoryError("VornCrypt_Init: out of memory")

    def _declare(self, name, result, *arguments):
        function = getattr(self._dll, name)
        function.restype = result
        function.argtypes = arguments

    def calc_user_crc(self, name):
        """The checksum of the cooked user name, as an int below 2**32."""
        return self._dll.CalcUserCRC(_text(name, "name"))

    def make_public_key(self, d):
        q = _BigNumber()
        self._dll.VornCrypt_MakePublicKey(q, _scalar(d, "private key"))
        return _int(q)

    def _sign(self, d, k, m):
        pair = _NumberPair()
        self._dll.VornCrypt_Sign(_scalar(d, "private key"), _scalar(k, "one-time number"),
                                 _number(m, "value"), pair)
        return _int(pair.first), _int(pair.second)

    def sign(self, d, k, m):
        """(r, s) signing m with private key d and one-time number k. k must
        never sign twice; ValueError when r comes out zero (sign again with
        another k)."""
        r, s = self._sign(d, k, m)
        if r == 0:
            raise ValueError("r came out zero: sign again with another one-time number")
        return r, s

    def sign_fresh(self, d, m):
        """(r, s) with a one-time number drawn by the secrets module, drawn
        again should r come out zero."""
        while True:
            r, s = self._sign(d, secrets.randbelow(ORDER - 1) + 1, m)
            if r != 0:
                return r, s

    def verify(self, q, m, pair):
        """True when pair = (r, s) signs m under public key q."""
        return self._dll.VornCrypt_Verify(_number(q, "public key"), _number(m, "value"),
                                          _pair(pair)) == 1

    def recover(self, q, pair):
        """The value pair signs under q: m for a genuine signature of an m
        below ORDER. Zero for a public key that is no usable point."""
        m = _BigNumber()
        self._dll.VornCrypt_DecodePublic(_number(q, "public key"), m, _pair(pair))
        return _int(m)

    def encode_secret(self, q, e):
        """(message, shared) for the owner of public key q, with one-time
        number e: the owner's decode_secret of message gives shared.
        ValueError for a public key that is no usable point."""
        message = _BigNumber()
        shared = _scalar(e, "one-time number")
        self._dll.VornCrypt_EncodeSecret(_number(q, "public key"), message, shared)
        if message.word[0] == 0:
            raise ValueError("the public key is no usable point")
        return _int(message), _int(shared)

    def decode_secret(self, d, message):
        """The shared value of message for private key d. ValueError for a
        message outside the group of order ORDER."""
        shared = _BigNumber()
        self._dll.VornCrypt_DecodeSecret(_scalar(d, "private key"),
                                         _number(message, "message"), shared)
        if shared.word[0] == 0:
            raise ValueError("the message is no point of the group")
        return _int(shared)

    @staticmethod
    def pair_text(pair):
        """The text assemble_keys reads back as pair: s, then r, each a
        two-digit word count and four hex digits a word, least significant
        word first, in lower case."""
        record = _pair(pair)
        text = []
        for member in record.second, record.first:
            count = member.word[0]
            text.append(f"{count:02x}")
            text.extend(f"{member.word[1 + i]:04x}" for i in range(count))
        return "".join(text)

    def assemble_keys(self, text):
        """(r, s) read from pair text, or None when it holds no pair."""
        pair = _NumberPair()
        if self._dll.AssembleKeys(pair, _text(text, "pair text")) != 1:
            return None
        return _int(pair.first), _int(pair.second)
