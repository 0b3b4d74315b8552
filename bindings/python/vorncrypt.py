"""VornCrypt for Python: the user-name checksum, the public-key operations
and the pair text, on Python ints, through ctypes and the standard library
alone.

    library = Library()              # of the tree this module lies in
    d = generate_private_key()       # or read_key_file("vendor.key")
    q = library.make_public_key(d)
    key = library.issue_key(d, "Ada Lovelace", group=4)   # what a customer types in
    assert library.check_key(q, "ada lovelace", key)

Numbers are ints from 0 to 2**256 - 1; private keys and one-time numbers
lie in 1 .. ORDER - 1. A number outside its range raises ValueError, a
value that is no int TypeError. A public key may also be given as hex
text, as `vorncrypt keygen` prints it. The library sees a name as bytes:
a str is encoded with the encoding given (UTF-8 unless told otherwise),
bytes pass as they are. A key is valid only for the bytes it was issued
for, so use the encoding of the host that checks it. No text may hold a
zero byte.

Names follow the vorncrypt tool's rules: issue_key refuses a name that
cooks to nothing, as all such names would share one key, and warns
(NameShortenedWarning) for one of more than 79 bytes once cooked, of which
only the first 79 count.
"""

import ctypes
import dataclasses
import datetime
import hashlib
import hmac
import json
import os
import secrets
import stat
import struct
import sys
import sysconfig
import tempfile
import typing
import urllib.error
import urllib.request
import warnings
from pathlib import Path

__all__ = ["Activation", "ActivationRefused", "License", "Library", "NameShortenedWarning", "ORDER",
           "RevocationList", "SeatsFull", "generate_private_key", "machine_id", "read_key_file"]

# n, the order of the base point: a 241-bit prime. Private keys and
# one-time numbers lie in 1 .. n - 1, as zero modulo n would sign without a
# key or give it away.
ORDER = 0x1004010040100401004010040100400FD6B68CE9B8D254A2F86D65C253111

# Only this many bytes of a cooked name count in its checksum.
COUNTED_NAME_BYTES = 79

# The library takes a buffer's size as an int32_t: texts are cooked in
# pieces no larger than this.
_COOK_PIECE = 2**30

_WORDS = 16  # a number below 2**256 fills at most 16 of the 18 value words

# Where the library lies relative to this module in an installed tree
# (share/vorncrypt/python): bin on Windows, the library folder elsewhere,
# which is lib/<multiarch> when the tree is the system's own. In the
# repository (bindings/python), the default build's bin.
if sys.platform == "win32":
    _INSTALLED_FOLDERS = ("bin",)
else:
    _INSTALLED_FOLDERS = ("lib", "lib64") + tuple(
        f"lib/{multiarch}" for multiarch in [sysconfig.get_config_var("MULTIARCH")] if multiarch)
_BUILD_FOLDER = Path("build") / "default" / "bin"


class _BigNumber(ctypes.Structure):
    # word[0] counts the value words that follow, least significant first.
    _fields_ = [("word", ctypes.c_uint16 * 19)]


class _NumberPair(ctypes.Structure):
    _fields_ = [("first", _BigNumber), ("second", _BigNumber)]


def _library_names():
    """Most specific first: the SONAME is there even without the
    development link libVornCrypt.so."""
    return ["VornCrypt.dll"] if sys.platform == "win32" else ["libVornCrypt.so.1",
                                                             "libVornCrypt.so"]


def _search_folders():
    """The folders worth searching, in order: this module's own (a wheel's
    package holds its library there), the one VORNCRYPT_LIBRARY names, the
    library folder of the tree it is installed in, the system's library
    folder for a module among the system's packages, and the default build
    of the repository it lies in. A tree or a repository counts only when it
    is one."""
    here = Path(__file__).resolve().parent
    folders = [here]
    named = os.environ.get("VORNCRYPT_LIBRARY")
    if named:
        folders.append(Path(named))
    if here.parent.name == "vorncrypt" and here.parent.parent.name == "share":
        prefix = here.parent.parent.parent
        folders.extend(prefix / folder for folder in _INSTALLED_FOLDERS)
    if here.name == "dist-packages":
        folders.extend(Path(sys.base_prefix) / folder for folder in _INSTALLED_FOLDERS)
    repository = here.parent.parent
    if here.parent.name == "bindings" and (repository / "CMakeLists.txt").is_file():
        folders.append(repository / _BUILD_FOLDER)
    return folders


def _default_path():
    """The library found in _search_folders; VORNCRYPT_LIBRARY may also name
    the library's file itself."""
    searched = []
    for folder in _search_folders():
        if folder.is_file():
            return folder
        for name in _library_names():
            candidate = folder / name
            searched.append(str(candidate))
            if candidate.is_file():
                return candidate
    raise FileNotFoundError(
        "the VornCrypt library is in none of " + ", ".join(searched)
        + "; name its folder in VORNCRYPT_LIBRARY or pass its path to Library()")


class NameShortenedWarning(UserWarning):
    """A key was issued for a name of which only the first 79 bytes, once
    cooked, count: every name that shares them shares the key."""


def _check_int(value, what):
    if not isinstance(value, int) or isinstance(value, bool):
        raise TypeError(f"{what} must be an int, not {type(value).__name__}")


def _public_key(value):
    """A public key given as an int or as hex text (1 to 64 digits after any
    leading zeros, no sign, prefix or spaces, as the tool reads it), as an
    int."""
    if isinstance(value, str):
        digits = value.lstrip("0") or value[-1:]
        if not 1 <= len(digits) <= 64 or any(c not in "0123456789abcdefABCDEF" for c in digits):
            raise ValueError(f"public key {value!r} is not 1 to 64 hex digits")
        return int(value, 16)
    _check_int(value, "public key")
    return value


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
    if not _is_pair(pair):
        raise TypeError(f"{what} must be (r, s), two ints, not {pair!r}")
    r, s = pair
    result = _NumberPair()
    result.first = _number(r, f"{what}'s r")
    result.second = _number(s, f"{what}'s s")
    return result


def _is_pair(pair):
    """Whether pair has the form of (r, s): two ints. What a host gets from
    a customer's text, assemble_keys' None included, may have any other."""
    return (isinstance(pair, (tuple, list)) and len(pair) == 2
            and all(isinstance(member, int) and not isinstance(member, bool)
                    for member in pair))


def _check_group(group):
    if group is None:
        return
    if not isinstance(group, int) or isinstance(group, bool):
        raise TypeError(f"group must be an int or None, not {type(group).__name__}")
    if group < 1:
        raise ValueError("group must be positive")


def _grouped(text, group):
    if group is None:
        return text
    return "-".join(text[i:i + group] for i in range(0, len(text), group))


def _draw_scalar():
    """A number drawn by the secrets module from 1 .. ORDER - 1, uniformly:
    randbelow draws bits again until they fall below its bound."""
    return secrets.randbelow(ORDER - 1) + 1


def generate_private_key():
    """A private key drawn by the secrets module from 1 .. ORDER - 1."""
    return _draw_scalar()


def read_key_file(path, library=None, passphrase=None):
    """The private key in a key file as `vorncrypt keygen` writes it.

    Encrypted (keygen's default): the line `public HEX`, then
    `scrypt LOG2N R P SALT` and `aes-256-gcm NONCE SEALED`; passphrase (str,
    taken as UTF-8, or bytes) opens it, through libcrypto's scrypt and
    AES-256-GCM (ctypes), and a wrong one raises ValueError. Python cannot
    wipe a str or bytes: pass a bytearray and clear it afterwards to keep
    no copy; the buffers made here are cleared.
    In the clear (`keygen --no-passphrase`): the line `private HEX` and then
    `public HEX`, its public key. Each line ends in LF or CRLF (the last may
    lack it). The public key is derived again with library (the default one
    when None) and must match, so a damaged or cut file is refused
    (ValueError). A file of 1.x, the private key's hex and its line end
    alone, is read with a warning (warnings.warn) that says how to add the
    public key. Like the tool, refuses a file that its group or others may
    access (PermissionError) and one of any other form or with a key
    outside 1 .. ORDER - 1 (ValueError)."""
    # Without blocking, a FIFO opens at once and is refused as no file.
    descriptor = os.open(path, os.O_RDONLY | getattr(os, "O_NONBLOCK", 0))
    try:
        mode = os.fstat(descriptor).st_mode
        if not stat.S_ISREG(mode):
            raise ValueError(f"{path} is not a regular file, so not a key file")
        if os.name == "posix" and mode & 0o077:
            raise PermissionError(
                f"{path} has mode {stat.S_IMODE(mode):04o}; others may read the key: "
                f"chmod 600 {path}")
        data = os.read(descriptor, _LONGEST_ENCRYPTED_KEY_FILE + 1)
    finally:
        os.close(descriptor)
    lines = data.split(b"\n")
    ended = lines[-1] == b""
    if ended:
        lines.pop()
    lines = [line[:-1] if line.endswith(b"\r") and (i < len(lines) - 1 or ended) else line
             for i, line in enumerate(lines)]
    if lines and lines[0].startswith(b"public "):
        if len(data) > _LONGEST_ENCRYPTED_KEY_FILE:
            raise ValueError(f"{path} is longer than a key file")
        return _open_key_file(path, lines, passphrase,
                              library if library is not None else Library())
    if len(data) > _LONGEST_KEY_FILE:
        raise ValueError(f"{path} is longer than a key file")
    if len(lines) == 1 and not lines[0].startswith(b"private "):
        if not ended:
            raise ValueError(f"{path}: its one line has no line end, so it may have been cut short")
        key = _key_file_number(path, lines[0], "its line")
        warnings.warn(f"{path} holds no public key, so damage to it cannot be seen; "
                      f"add it with 'vorncrypt pubkey --rewrite {path}'", stacklevel=2)
        return key
    if not lines or not lines[0].startswith(b"private ") or len(lines) > 2:
        raise ValueError(f"{path} is no key file: the line of its private key, then its public key's")
    key = _key_file_number(path, lines[0][len(b"private "):], "its private key")
    if len(lines) < 2 or not lines[1].startswith(b"public "):
        raise ValueError(f"{path} lacks the line of its public key, so it may have been cut short")
    public = _key_file_number(path, lines[1][len(b"public "):], "its public key", private=False)
    if (library if library is not None else Library()).make_public_key(key) != public:
        raise ValueError(f"{path}: its public key is not that of its private key: "
                         "the file is damaged")
    return key


# The encrypted form's lines past the public one, and its limits.
_SCRYPT_LINE = b"scrypt "
_SEAL_LINE = b"aes-256-gcm "
_MOST_SCRYPT_MEMORY = 1 << 30
_LONGEST_ENCRYPTED_KEY_FILE = (len(b"public ") + 64 + 2 + len(_SCRYPT_LINE) + 2 + 3 * 11 + 32 + 2
                               + len(_SEAL_LINE) + 24 + 1 + 96 + 2)


def _open_key_file(path, lines, passphrase, library):
    """The private key sealed in an encrypted key file's lines."""
    public = _key_file_number(path, lines[0][len(b"public "):], "its public key", private=False)
    if len(lines) != 3 or not lines[1].startswith(_SCRYPT_LINE) or \
            not lines[2].startswith(_SEAL_LINE):
        raise ValueError(f"{path} holds a public key and no sealed private key: it is a "
                         "public-key file, or an encrypted key file cut short or damaged")
    words = lines[1][len(_SCRYPT_LINE):].split(b" ")
    costs = words[:3]
    if len(words) != 4 or any(not c.isdigit() or (len(c) > 1 and c[:1] == b"0") or len(c) > 10
                              for c in costs) or not _is_hex(words[3], 32):
        raise ValueError(f"{path}: its scrypt line is not LOG2N R P and a salt of 32 hex digits")
    log2_n, r, p = (int(c) for c in costs)
    if not 1 <= log2_n <= 30 or r < 1 or p < 1 or r >= 2**32 or p >= 2**32 or \
            128 * r * ((1 << log2_n) + p) > _MOST_SCRYPT_MEMORY:
        raise ValueError(f"{path}: its scrypt cost asks more memory than "
                         f"{_MOST_SCRYPT_MEMORY >> 20} MiB, or is no cost")
    salt = bytes.fromhex(words[3].decode())
    seal = lines[2][len(_SEAL_LINE):]
    if len(seal) != 24 + 1 + 96 or seal[24:25] != b" " or not _is_hex(seal[:24], 24) or \
            not _is_hex(seal[25:], 96):
        raise ValueError(f"{path}: its aes-256-gcm line is not a nonce of 24 hex digits and 96 "
                         "of the sealed key")
    if passphrase is None:
        raise ValueError(f"{path} is encrypted: give its passphrase")
    sealed = bytes.fromhex(seal[25:].decode())
    associated = (b"VornCrypt key file\0" + public.to_bytes(32, "big") + bytes([log2_n])
                  + r.to_bytes(4, "big") + p.to_bytes(4, "big") + salt)
    secret = passphrase.encode("utf-8") if isinstance(passphrase, str) else passphrase
    opened = _LibCrypto().open_key(secret, salt, (log2_n, r, p),
                                   bytes.fromhex(seal[:24].decode()), associated, sealed[:32],
                                   sealed[32:])
    if opened is None:
        raise ValueError(f"the passphrase is not that of {path} (or its sealed key is damaged)")
    if not 0 < opened < ORDER or library.make_public_key(opened) != public:
        raise ValueError(f"{path}: its sealed key is not that of its public key")
    return opened


def _is_hex(text, digits):
    return len(text) == digits and all(c in b"0123456789abcdefABCDEF" for c in text)


class _LibCrypto:
    """libcrypto's scrypt and AES-256-GCM through ctypes, into buffers that
    are cleared when done: the copy of the passphrase, the derived key and
    the opened private key's bytes."""

    _EVP_CTRL_GCM_SET_TAG = 0x11

    def __init__(self):
        import ctypes.util
        names = [ctypes.util.find_library("crypto"), "libcrypto.so.3", "libcrypto-3-x64.dll",
                 "libcrypto-3.dll", "libcrypto-1_1-x64.dll", "libcrypto-1_1.dll"]
        for name in filter(None, names):
            try:
                self._crypto = ctypes.CDLL(name)
                break
            except OSError:
                continue
        else:
            raise OSError("an encrypted key file needs libcrypto (OpenSSL), which was not found")
        crypto = self._crypto
        crypto.EVP_CIPHER_CTX_new.restype = ctypes.c_void_p
        crypto.EVP_CIPHER_CTX_free.argtypes = [ctypes.c_void_p]
        crypto.EVP_aes_256_gcm.restype = ctypes.c_void_p
        crypto.EVP_CipherInit_ex.argtypes = [ctypes.c_void_p, ctypes.c_void_p, ctypes.c_void_p,
                                             ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
        crypto.EVP_CIPHER_CTX_ctrl.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int,
                                               ctypes.c_void_p]
        crypto.EVP_CipherUpdate.argtypes = [ctypes.c_void_p, ctypes.c_void_p,
                                            ctypes.POINTER(ctypes.c_int), ctypes.c_char_p,
                                            ctypes.c_int]
        crypto.EVP_CipherFinal_ex.argtypes = [ctypes.c_void_p, ctypes.c_void_p,
                                              ctypes.POINTER(ctypes.c_int)]
        crypto.EVP_PBE_scrypt.argtypes = [ctypes.c_void_p, ctypes.c_size_t, ctypes.c_char_p,
                                          ctypes.c_size_t, ctypes.c_uint64, ctypes.c_uint64,
                                          ctypes.c_uint64, ctypes.c_uint64, ctypes.c_void_p,
                                          ctypes.c_size_t]

    def open_key(self, passphrase, salt, cost, nonce, associated, sealed, tag):
        """The private key as an int, or None when the tag does not hold."""
        log2_n, r, p = cost
        secret = (ctypes.c_char * max(len(passphrase), 1))()
        ctypes.memmove(secret, (ctypes.c_char * len(passphrase)).from_buffer_copy(passphrase),
                       len(passphrase))
        key = ctypes.create_string_buffer(32)
        plain = ctypes.create_string_buffer(32 + 16)
        tag_buffer = ctypes.create_string_buffer(tag, len(tag))
        context = None
        try:
            if self._crypto.EVP_PBE_scrypt(secret, len(passphrase), salt, len(salt), 1 << log2_n,
                                           r, p, 128 * r * ((1 << log2_n) + p) + (1 << 20), key,
                                           32) != 1:
                raise MemoryError("scrypt could not derive the key of an encrypted key file")
            context = self._crypto.EVP_CIPHER_CTX_new()
            length = ctypes.c_int(0)
            done = (
                self._crypto.EVP_CipherInit_ex(context, self._crypto.EVP_aes_256_gcm(), None,
                                               key, nonce, 0) == 1
                and self._crypto.EVP_CIPHER_CTX_ctrl(context, self._EVP_CTRL_GCM_SET_TAG,
                                                     len(tag), tag_buffer) == 1
                and self._crypto.EVP_CipherUpdate(context, None, ctypes.byref(length),
                                                  associated, len(associated)) == 1
                and self._crypto.EVP_CipherUpdate(context, plain, ctypes.byref(length), sealed,
                                                  len(sealed)) == 1
                and self._crypto.EVP_CipherFinal_ex(
                    context, ctypes.byref(plain, length.value), ctypes.byref(length)) == 1)
            return int.from_bytes(plain.raw[:32], "big") if done else None
        finally:
            if context:
                self._crypto.EVP_CIPHER_CTX_free(context)
            for buffer in (secret, key, plain):
                ctypes.memset(buffer, 0, ctypes.sizeof(buffer))


# Both lines with 64 digits and CRLF.
_LONGEST_KEY_FILE = len(b"private ") + 64 + 2 + len(b"public ") + 64 + 2


def _key_file_number(path, digits, what, private=True):
    hexdigits = b"0123456789abcdefABCDEF"
    if not 1 <= len(digits.lstrip(b"0") or b"0") <= 64 or any(c not in hexdigits for c in digits):
        raise ValueError(f"{path}: {what} is not a hex number of 1 to 64 digits")
    number = int(digits, 16)
    if private and not 0 < number < ORDER:
        raise ValueError(f"{path}: {what} is not in 1 .. ORDER - 1, the range of private keys")
    return number


def _text(text, what, encoding="utf-8"):
    if isinstance(text, str):
        data = text.encode(encoding)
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
        self._declare("CookText", None, ctypes.c_char_p, ctypes.c_char_p, ctypes.c_int32)
        self._declare("CookKey", None, ctypes.c_char_p, ctypes.c_char_p, ctypes.c_int32)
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

    def calc_user_crc(self, name, encoding="utf-8"):
        """The checksum of the cooked user name, as an int below 2**32: of
        name encoded with encoding, or of bytes as they are."""
        return self._dll.CalcUserCRC(_text(name, "name", encoding))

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
            r, s = self._sign(d, _draw_scalar(), m)
            if r != 0:
                return r, s

    def verify(self, q, m, pair):
        """True when pair = (r, s) signs m under public key q. False, too,
        for a pair or public key that is None or of no use, such as what
        assemble_keys gives for text without a pair."""
        if q is None or not _is_pair(pair):
            return False
        return self._dll.VornCrypt_Verify(_number(_public_key(q), "public key"),
                                          _number(m, "value"), _pair(pair)) == 1

    def recover(self, q, pair):
        """The value pair signs under q: m for a genuine signature of an m
        below ORDER. ValueError for a pair or public key that is None or of
        no use, as encode_secret raises."""
        if q is None:
            raise ValueError("the public key is None")
        if not _is_pair(pair):
            raise ValueError(f"{pair!r} is no pair (r, s) of ints")
        m = _BigNumber()
        self._dll.VornCrypt_DecodePublic(_number(_public_key(q), "public key"), m, _pair(pair))
        # The library writes zero for a key of no use, and for a pair that
        # signs zero; only the first is an error.
        if m.word[0] == 0:
            self.encode_secret(q, 1)
        return _int(m)

    def encode_secret(self, q, e):
        """(message, shared) for the owner of public key q, with one-time
        number e: the owner's decode_secret of message gives shared.
        ValueError for a public key that is no usable point."""
        message = _BigNumber()
        shared = _scalar(e, "one-time number")
        self._dll.VornCrypt_EncodeSecret(_number(_public_key(q), "public key"), message, shared)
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
        """The text assemble_keys reads back as pair: s, then r, each as the
        word count 16 and sixteen words of four hex digits, least
        significant word first, in lower case. Every pair gives 132 digits.
        TypeError for what is no pair of ints, ValueError for a number
        outside 0 .. 2**256 - 1."""
        record = _pair(pair)
        text = []
        for member in record.second, record.first:
            text.append(f"{_WORDS:02x}")
            text.extend(f"{member.word[1 + i]:04x}" for i in range(_WORDS))
        return "".join(text)

    def assemble_keys(self, text):
        """(r, s) read from pair text, or None when it holds no pair."""
        pair = _NumberPair()
        if self._dll.AssembleKeys(pair, _text(text, "pair text")) != 1:
            return None
        return _int(pair.first), _int(pair.second)

    def cook_key(self, key_text):
        """The hex digits of a typed key, lowered: without the dashes,
        spaces and line breaks a customer types or pastes with it."""
        data = _text(key_text, "key text")
        return "".join(self._cooked_piece(data[at:at + _COOK_PIECE])
                       for at in range(0, len(data), _COOK_PIECE))

    def _cooked_piece(self, data):
        # Cooking keeps or drops each byte alone, so pieces cook apart.
        cooked = ctypes.create_string_buffer(len(data) + 1)
        self._dll.CookKey(cooked, data, len(cooked))
        return cooked.value.decode("ascii")

    def _issuable(self, name, encoding):
        """The bytes of a name that issue_key may issue a key for, by the
        tool's rules."""
        data = _text(name, "name", encoding)
        cooked = self._cooked_name(data)
        if not cooked:
            raise ValueError(f"the name {name!r} is empty once its spaces are dropped, "
                             "so it has no key of its own")
        if len(cooked) > COUNTED_NAME_BYTES:
            warnings.warn(f"only the first {COUNTED_NAME_BYTES} bytes of the cooked name count, "
                          "so every name that shares them shares the key",
                          NameShortenedWarning, stacklevel=3)
        return data

    def issue_key(self, private_key, name, encoding="utf-8", group=None):
        """A registration key for name, as its bytes in encoding: the pair
        text of a signature of its checksum, with a fresh one-time number.
        With group, the digits in groups of that many joined by dashes,
        for printing and typing; check_key reads either form.

        ValueError for a name that cooks to nothing, and UnicodeEncodeError
        (a ValueError) for one the encoding cannot hold, lone surrogates
        included; TypeError for a group that is no int, ValueError for one
        below 1. Warns NameShortenedWarning past 79 cooked bytes."""
        _check_group(group)
        data = self._issuable(name, encoding)
        pair = self.sign_fresh(private_key, self.calc_user_crc(data))
        return _grouped(self.pair_text(pair), group)

    def check_key(self, public_key, name, key_text, encoding="utf-8"):
        """True when key_text, as a customer typed it, is a key issued for
        name under public_key (an int or hex text). False for any other
        input, of any type: a key text or public key of no use, or a name
        that encoding cannot represent, for which no key was ever issued.
        Only an encoding Python does not know raises (LookupError)."""
        "".encode(encoding)
        try:
            checksum = self.calc_user_crc(name, encoding)
            return self.verify(public_key, checksum, self.assemble_keys(self.cook_key(key_text)))
        except (TypeError, ValueError):  # UnicodeEncodeError too
            return False

    def _signature_pair(self, text):
        """The pair typed text holds, cooked as a key is, when it is one
        that could verify for some value: what Verify requires of a pair
        beside its value, 1 <= r < ORDER and s < ORDER. None otherwise."""
        pair = self.assemble_keys(self.cook_key(text))
        if pair is None or not (0 < pair[0] < ORDER and pair[1] < ORDER):
            return None
        return pair

    # License keys (docs/licenses.md): keys whose signed value carries a
    # license, bound by a digest to the whole cooked name.

    def _cooked_name(self, data):
        """CookText over the name's whole length, not the 79 bytes the
        checksum counts: names alike in those get different licenses."""
        cooked = ctypes.create_string_buffer(len(data) + 1)
        self._dll.CookText(cooked, data, len(cooked))
        return cooked.value

    def issue_license(self, private_key, name, *, product, serial, edition=0, features=(),
                      expires=None, seats=1, encoding="utf-8", group=None):
        """A license key for name, as its bytes in encoding: product (0 ..
        65535), edition (0 .. 255), features (bit numbers 0 .. 15), expires
        (the last valid day, a datetime.date, or None for never), seats (0 ..
        65535) and serial (0 .. 2**32 - 1). Numbering the serials is the
        caller's. With group, the digits in groups joined by dashes.
        ValueError for a field out of range or a name that cooks to nothing."""
        cooked = self._cooked_name(_text(name, "name", encoding))
        if not cooked:
            raise ValueError("the name cooks to nothing: it gets no license")
        fields = _license_fields(product, edition, features, expires, seats, serial)
        value = int.from_bytes(fields + _license_digest(fields, cooked), "big")
        return _grouped(self.pair_text(self.sign_fresh(private_key, value)), group)

    def check_license(self, public_key, name, key, *, encoding="utf-8", today=None,
                      revoked=()):
        """The License key_text carries for name under public_key, with its
        status on today (a datetime.date, or a datetime whose date counts;
        the host clock's local date by default) given the serials in
        revoked: any collection, or a RevocationList that
        check_revocation_list found valid (ValueError for one it did not).
        None for anything that is no
        genuine license of this version for this name: a plain key (which
        check_key checks), text without a key, an unusable public key, a
        license of a version this module does not know, or a name the
        encoding cannot hold."""
        if public_key is None or name is None or key is None:
            return None
        try:
            cooked = self._cooked_name(_text(name, "name", encoding))
            pair = self._signature_pair(key)
            if pair is None:
                return None
            value = self.recover(public_key, pair)
        except ValueError:  # UnicodeEncodeError too
            return None
        # The top byte of 240 bits is the version: a plain key's checksum,
        # below 2**32, has none, and a value of 2**240 or more is neither.
        if value >> _LICENSE_VERSION_SHIFT != _LICENSE_VERSION:
            return None
        data = value.to_bytes(_LICENSE_BYTES, "big")
        fields, digest = data[:_LICENSE_FIELD_BYTES], data[_LICENSE_FIELD_BYTES:]
        if not hmac.compare_digest(digest, _license_digest(fields, cooked)):
            return None
        return _read_license(fields, _day(today), frozenset(revoked))

    # Signed revocation lists (docs/licenses.md): the serials the vendor
    # revoked, with the vendor's signature on the list's last line, so that
    # a list that came through anyone's hands is known to be whole.

    def check_revocation_list(self, public_key, data):
        """The RevocationList that data, a whole list as bytes, is under
        public_key (an int or hex text): "valid", with its serials, its
        revision and the minute it was made; "unsigned" when its last line
        is no signature line; "invalid" for a signature that fails, a list
        that is not the one signed, or a public key of no use. The list is
        checked as the bytes it was signed as, so a str is a TypeError:
        read the file with read_bytes, or the response's bytes. A program
        that expects signed lists refuses unsigned ones too, as whoever
        can drop a serial can drop the signature line."""
        if not isinstance(data, (bytes, bytearray, memoryview)):
            raise TypeError(f"a revocation list is checked as bytes, not {type(data).__name__}")
        data = bytes(data)
        # The signature line ends the list and starts it or follows an LF.
        body, line = data[:-_SIGNATURE_LINE_BYTES], data[-_SIGNATURE_LINE_BYTES:]
        if (len(line) < _SIGNATURE_LINE_BYTES or not line.startswith(_SIGNATURE_LABEL)
                or not line.endswith(b"\n") or body[-1:] not in (b"", b"\n")):
            return RevocationList("unsigned")
        digits = line[len(_SIGNATURE_LABEL):-1]
        if public_key is None or any(c not in b"0123456789abcdef" for c in digits):
            return RevocationList("invalid")
        try:
            pair = self._signature_pair(digits)
            if pair is None:
                return RevocationList("invalid")
            value = self.recover(public_key, pair)
        except ValueError:
            return RevocationList("invalid")
        # The top byte of 240 bits is the kind: a list's is no license's
        # version, and a value of 2**240 or more has none.
        if value >> _LICENSE_VERSION_SHIFT != _LIST_KIND:
            return RevocationList("invalid")
        signed = value.to_bytes(_LICENSE_BYTES, "big")
        head, digest = signed[:_LICENSE_FIELD_BYTES], signed[_LICENSE_FIELD_BYTES:]
        number = lambda start: int.from_bytes(head[start:start + 4], "big")
        serials = _list_serials(body)
        if (head[13] != 0 or digest != _list_digest(head, body) or serials is None
                or len(serials) != number(5)):
            return RevocationList("invalid")
        return RevocationList("valid", serials=tuple(serials), revision=number(1),
                              minute=number(9))

    # Activation tokens (docs/licenses.md): the key server's signature that
    # a license holds a seat on one machine until its lease ends, checked
    # offline at every start beside the license.

    def check_activation(self, public_key, name, key, machine, token, *, encoding="utf-8",
                         now=None):
        """The Activation that token, as stored or typed, is for name (its
        bytes in encoding), the license key key and machine (an id as
        machine_id gives it: 64 hex digits, or its 32 bytes) under
        public_key, at now (an aware datetime; the host clock's by
        default): "valid" before its lease's end, "lease_ended" at it and
        after, "invalid" for anything else, a token moved to another
        machine, name or key, a public key of no use or a name the
        encoding cannot hold among them. It binds the license key but does
        not check it: check_license gives the license's own fields, expiry
        and revocation. A machine id that is none, or a now that is no
        aware datetime, is the program's mistake and raises."""
        machine = _machine_bytes(machine)
        minute = _minute(now)
        if public_key is None or name is None or key is None or token is None:
            return Activation("invalid")
        try:
            cooked = self._cooked_name(_text(name, "name", encoding))
            pair, key_pair = self._signature_pair(token), self._signature_pair(key)
            if pair is None or key_pair is None:
                return Activation("invalid")
            value = self.recover(public_key, pair)
        except ValueError:  # UnicodeEncodeError too
            return Activation("invalid")
        # The top byte of 240 bits is the kind, no license's version, and
        # a value of 2**240 or more has none; three bytes after the fields
        # are zero.
        if value >> _LICENSE_VERSION_SHIFT != _TOKEN_KIND:
            return Activation("invalid")
        data = value.to_bytes(_LICENSE_BYTES, "big")
        if data[11:_LICENSE_FIELD_BYTES] != bytes(3):
            return Activation("invalid")
        head, digest = data[:_LICENSE_FIELD_BYTES], data[_LICENSE_FIELD_BYTES:]
        if not hmac.compare_digest(digest, _token_digest(head, key_pair, machine, cooked)):
            return Activation("invalid")
        lease_end = int.from_bytes(head[7:11], "big")
        return Activation("valid" if minute < lease_end else "lease_ended",
                          serial=int.from_bytes(head[1:5], "big"),
                          seat=int.from_bytes(head[5:7], "big"), lease_end=lease_end,
                          token=_pair_text(*pair))

    # Online activation: the key server's routes through urllib. The
    # server counts a license's seats and signs a token for the machine.

    def activate(self, url, public_key, name, key, machine, *, encoding="utf-8",
                 token_file=None, timeout=15):
        """Activates the license (name, its key) on machine (an id as
        machine_id gives it) with the key server at url (its address, as
        "https://keys.example.com"): POST /v1/activations. The same machine
        again renews its own seat. The token that comes back is checked
        here as check_activation checks it, under public_key, and must be
        valid; with token_file (a path) it is written there, whole or not
        at all, for the program to check at its next start. Gives the
        Activation.

        SeatsFull (an ActivationRefused) when every seat is held,
        ActivationRefused for any other refusal, with the server's status
        and cause; ValueError for an answer that is no valid token for this
        license and machine; OSError (urllib's URLError among them) when
        the server cannot be reached."""
        reply = _call(url, "POST", _activation_body(name, encoding, key, machine), timeout)
        token = reply.get("token")
        if not isinstance(token, str):
            raise ValueError(f"the key server's answer holds no token: {reply!r}")
        found = self.check_activation(public_key, name, key, machine, token, encoding=encoding)
        if found.status != "valid":
            raise ValueError(f"the key server's token is {found.status} for this license and "
                             "machine: it is not this vendor's server, or the clock is wrong")
        if token_file is not None:
            _write_whole(Path(token_file), found.token + "\n")
        return found

    def deactivate(self, url, name, key, machine, token, *, encoding="utf-8", timeout=15):
        """Frees the seat machine holds with the key server at url: DELETE
        /v1/activations, with the machine's token (one whose lease ended
        serves too) as its proof. Gives the seat freed, or None when the
        machine held none. The token stays valid offline until its lease
        ends; the server limits how many seats a license frees so.
        ActivationRefused when the server refuses, its error "churn_limit"
        past that limit; OSError when it cannot be reached."""
        body = dict(_activation_body(name, encoding, key, machine), token=token)
        reply = _call(url, "DELETE", body, timeout)
        return reply.get("seat") if reply.get("freed") else None


_LICENSE_VERSION = 1
_LICENSE_BYTES = 30        # 240 bits: a value below ORDER holds them all
_LICENSE_FIELD_BYTES = 14  # the version and the fields; the digest follows
_LICENSE_VERSION_SHIFT = 8 * (_LICENSE_BYTES - 1)
_LICENSE_DOMAIN = b"VornCrypt license\0"
_EPOCH = datetime.date(1970, 1, 1)


@dataclasses.dataclass(frozen=True)
class License:
    """A genuine license as check_license reads it. features are the bit
    numbers set, ascending; expires is the last valid day, or None for
    never; days_left counts from the day checked to expires (0 on the last
    valid day, negative once expired; None for never). status is "valid",
    "expired" or "revoked"; revocation outranks expiry. The checker only
    reports: what an expired license still allows is the program's choice."""
    product: int
    edition: int
    features: tuple
    expires: typing.Optional[datetime.date]
    seats: int
    serial: int
    status: str
    days_left: typing.Optional[int]

    @property
    def expired(self):
        return self.days_left is not None and self.days_left < 0


def _field(value, bits, what):
    _check_int(value, what)
    if not 0 <= value < 1 << bits:
        raise ValueError(f"{what} must lie in 0 .. {(1 << bits) - 1}")
    return value


def _license_fields(product, edition, features, expires, seats, serial):
    """The version and the fields, big-endian, as the value's first bytes."""
    feature_bits = 0
    for feature in features:
        feature_bits |= 1 << _field(feature, 4, "a feature")
    if expires is None:
        expiry = 0
    elif not isinstance(expires, datetime.date) or isinstance(expires, datetime.datetime):
        raise TypeError(f"expires must be a datetime.date or None, not {type(expires).__name__}")
    else:
        expiry = (expires - _EPOCH).days
        if not 0 < expiry < 1 << 16:
            raise ValueError("expires must lie in 1970-01-02 .. 2149-06-06")
    return (bytes([_LICENSE_VERSION]) + _field(product, 16, "product").to_bytes(2, "big")
            + bytes([_field(edition, 8, "edition")]) + feature_bits.to_bytes(2, "big")
            + expiry.to_bytes(2, "big") + _field(seats, 16, "seats").to_bytes(2, "big")
            + _field(serial, 32, "serial").to_bytes(4, "big"))


def _license_digest(fields, cooked_name):
    return hashlib.sha256(_LICENSE_DOMAIN + fields + cooked_name).digest()[:16]


def _day(today):
    if today is None:
        return datetime.date.today()
    if isinstance(today, datetime.datetime):
        return today.date()
    if not isinstance(today, datetime.date):
        raise TypeError(f"today must be a datetime.date, not {type(today).__name__}")
    return today


def _read_license(fields, today, revoked):
    number = lambda start, end: int.from_bytes(fields[start:end], "big")
    features, expiry, serial = number(4, 6), number(6, 8), number(10, 14)
    expires = _EPOCH + datetime.timedelta(days=expiry) if expiry else None
    days_left = (expires - today).days if expires else None
    if serial in revoked:
        status = "revoked"
    elif days_left is not None and days_left < 0:
        status = "expired"
    else:
        status = "valid"
    return License(product=number(1, 3), edition=fields[3],
                   features=tuple(bit for bit in range(16) if features >> bit & 1),
                   expires=expires, seats=number(8, 10), serial=serial, status=status,
                   days_left=days_left)


_LIST_KIND = 0x80  # byte 0 of a list's value; no license version
_LIST_DOMAIN = b"VornCrypt revocation list\0"
_SIGNATURE_LABEL = b"# signature "
_SIGNATURE_LINE_BYTES = len(_SIGNATURE_LABEL) + 132 + 1  # the pair text and LF
_UNIX_EPOCH = datetime.datetime(1970, 1, 1, tzinfo=datetime.timezone.utc)


@dataclasses.dataclass(frozen=True)
class RevocationList:
    """A revocation list as check_revocation_list found it. status is
    "valid", "unsigned" or "invalid"; only a valid list has serials (in the
    list's order), a revision and minute, the minutes from 1970-01-01 00:00
    UTC to when it was made. A program that keeps the revision of the last
    list it took can refuse an older one served again. Iterating a list
    that is not valid, as check_license does with its revoked, raises
    ValueError: a list that failed its check revokes nothing by mistake."""
    status: str
    serials: tuple = ()
    revision: typing.Optional[int] = None
    minute: typing.Optional[int] = None

    @property
    def made(self):
        """When the list was made, a datetime in UTC (None unless valid);
        OverflowError for a minute past the year 9999."""
        if self.minute is None:
            return None
        return _UNIX_EPOCH + datetime.timedelta(minutes=self.minute)

    def __iter__(self):
        if self.status != "valid":
            raise ValueError(f"the revocation list is {self.status}, so it says nothing of "
                             "which serials are revoked")
        return iter(self.serials)


def _list_digest(head, body):
    return hashlib.sha256(_LIST_DOMAIN + head + body).digest()[:16]


def _list_serials(body):
    """The serials of a list's body (empty, or lines each ended by LF), as
    every reader of revocation lists takes them: each line a decimal serial
    below 2**32 of at most 10 digits, blank, or a comment from "#" on, and
    perhaps spaces and CR before its LF. None when a line is none of these."""
    serials = []
    for line in body.split(b"\n")[:-1]:
        line = line.rstrip(b" \r")
        if not line or line.startswith(b"#"):
            continue
        # bytes.isdigit takes ASCII digits alone.
        if len(line) > 10 or not line.isdigit() or int(line) >> 32:
            return None
        serials.append(int(line))
    return serials


_TOKEN_KIND = 0x81  # byte 0 of an activation token's value
_TOKEN_DOMAIN = b"VornCrypt activation token\0"
_MACHINE_DOMAIN = b"VornCrypt machine id\0"
_MACHINE_ID_BYTES = 32
# Where a POSIX system keeps its id, in the order they are asked.
_MACHINE_ID_FILES = ("/etc/machine-id", "/var/lib/dbus/machine-id")


@dataclasses.dataclass(frozen=True)
class Activation:
    """An activation token as check_activation found it. status is "valid",
    "lease_ended" or "invalid"; a genuine token (valid or lease_ended) says
    the license's serial, the seat it holds and lease_end, the minute its
    lease ends, counted from 1970-01-01 00:00 UTC: the first minute in
    which it no longer holds; and token, its text as pair text, 132
    lower-case digits, to store or send. What a program does once the lease has ended
    (ask the server again, allow a grace period, refuse) is its own
    choice."""
    status: str
    serial: typing.Optional[int] = None
    seat: typing.Optional[int] = None
    lease_end: typing.Optional[int] = None
    token: typing.Optional[str] = None

    @property
    def lease_ends(self):
        """When the lease ends, a datetime in UTC (None for an invalid
        token); OverflowError for a minute past the year 9999."""
        if self.lease_end is None:
            return None
        return _UNIX_EPOCH + datetime.timedelta(minutes=self.lease_end)


def _token_digest(head, key_pair, machine, cooked_name):
    """The first half of SHA-256 over the domain text, the value's first
    14 bytes, the license key's r and s (32 bytes each, big-endian), the
    machine's id and the whole cooked name."""
    r, s = key_pair
    return hashlib.sha256(_TOKEN_DOMAIN + head + r.to_bytes(32, "big") + s.to_bytes(32, "big")
                          + machine + cooked_name).digest()[:16]


def _pair_text(r, s):
    """pair_text of a pair read from text, both numbers below 2**256: each
    as the count 10 and its 16 words, least significant first, without the
    records pair_text checks its input through."""
    return "".join("10" + "".join(f"{word:04x}" for word in struct.unpack(
        "<16H", number.to_bytes(32, "little"))) for number in (s, r))


def _machine_bytes(machine):
    """A machine's id given as 64 hex digits (either case) or its 32 bytes."""
    if isinstance(machine, str):
        if len(machine) != 2 * _MACHINE_ID_BYTES or \
                any(c not in "0123456789abcdefABCDEF" for c in machine):
            raise ValueError(f"a machine id is 64 hex digits, not {machine!r}")
        return bytes.fromhex(machine)
    if not isinstance(machine, (bytes, bytearray)):
        raise TypeError(f"a machine id is hex text or bytes, not {type(machine).__name__}")
    if len(machine) != _MACHINE_ID_BYTES:
        raise ValueError(f"a machine id is {_MACHINE_ID_BYTES} bytes, not {len(machine)}")
    return bytes(machine)


def _minute(now):
    """The minute of now, an aware datetime (the host clock's when None),
    counted from 1970-01-01 00:00 UTC."""
    if now is None:
        now = datetime.datetime.now(datetime.timezone.utc)
    if not isinstance(now, datetime.datetime):
        raise TypeError(f"now must be a datetime, not {type(now).__name__}")
    if now.utcoffset() is None:
        raise ValueError("now must be an aware datetime: a time without its zone is no minute")
    return (now - _UNIX_EPOCH) // datetime.timedelta(minutes=1)


def machine_id(product, platform_id=None):
    """This machine's id for product (0 .. 65535), as 64 lower-case hex
    digits: SHA-256 over a domain text, the product and the platform's
    own id, so that each product sees
    an id of its own and the platform's never leaves the machine. The
    platform's id is the first line of /etc/machine-id (or of
    /var/lib/dbus/machine-id when that has none) on Linux, and the
    registry's MachineGuid on Windows. OSError where the platform has none
    (a container made without one).

    With platform_id (str, taken as UTF-8, or bytes), the id of the
    program's own text in the platform's place: a container's, a
    deployment's, a user account's, whatever a seat means to it."""
    _field(product, 16, "product")
    if platform_id is None:
        platform_id = _platform_id()
    elif isinstance(platform_id, str):
        platform_id = platform_id.encode("utf-8")
    elif not isinstance(platform_id, (bytes, bytearray)):
        raise TypeError(f"platform_id must be str or bytes, not {type(platform_id).__name__}")
    return hashlib.sha256(_MACHINE_DOMAIN + product.to_bytes(2, "big")
                          + bytes(platform_id)).hexdigest()


def _platform_id():
    """The platform's own id of this machine, as bytes."""
    if sys.platform == "win32":
        import winreg
        # The 64-bit view: a 32-bit Python's own view has no MachineGuid.
        try:
            with winreg.OpenKey(winreg.HKEY_LOCAL_MACHINE, r"SOFTWARE\Microsoft\Cryptography", 0,
                                winreg.KEY_QUERY_VALUE | winreg.KEY_WOW64_64KEY) as key:
                guid, kind = winreg.QueryValueEx(key, "MachineGuid")
        except OSError as error:
            raise OSError(f"this machine has no MachineGuid to make its id of ({error}): "
                          "pass the program's own as platform_id") from error
        if kind != winreg.REG_SZ or not guid:
            raise OSError("this machine's MachineGuid is no text: pass the program's own id "
                          "as platform_id")
        return guid.encode("utf-8")
    for path in _MACHINE_ID_FILES:
        try:
            with open(path, "rb") as file:
                line = file.readline().rstrip(b"\n").rstrip(b" \t\r")
        except OSError:
            continue
        if line:
            return line
    raise OSError(f"this machine has no id in {' or '.join(_MACHINE_ID_FILES)}: pass the "
                  "program's own as platform_id")


class ActivationRefused(Exception):
    """The key server refused an activation or deactivation: status is the
    HTTP status, error the server's cause ("license_expired",
    "churn_limit", ...), reply the whole answer (a dict; empty when it held
    no JSON)."""

    def __init__(self, status, error, reply):
        super().__init__(f"the key server refused with {status} {error}")
        self.status = status
        self.error = error
        self.reply = reply


class SeatsFull(ActivationRefused):
    """Every seat of the license is held: seats is their number and active
    how many are held now. A seat comes free when a machine deactivates or
    its lease runs out."""

    def __init__(self, status, reply):
        super().__init__(status, "seats_full", reply)
        self.seats = reply.get("seats")
        self.active = reply.get("active")


_ACTIVATION_ROUTE = "/v1/activations"


def _activation_body(name, encoding, key, machine):
    """The members every activation call sends: the name as text (bytes are
    read in encoding), its encoding, the key and the machine's id."""
    if isinstance(name, (bytes, bytearray)):
        name = bytes(name).decode(encoding)
    if not isinstance(name, str) or not isinstance(key, str):
        raise TypeError("the name and the key are text")
    "".encode(encoding)
    return {"name": name, "encoding": encoding, "key": key,
            "machine": _machine_bytes(machine).hex()}


def _call(url, method, body, timeout):
    """The JSON answer of the key server at url to body on the activation
    route; ActivationRefused for a refusal."""
    request = urllib.request.Request(url.rstrip("/") + _ACTIVATION_ROUTE, method=method,
                                     data=json.dumps(body).encode("utf-8"),
                                     headers={"Content-Type": "application/json"})
    try:
        with urllib.request.urlopen(request, timeout=timeout) as response:
            reply = json.loads(response.read())
    except urllib.error.HTTPError as refusal:
        try:
            reply = json.loads(refusal.read())
        except ValueError:
            reply = {}
        reply = reply if isinstance(reply, dict) else {}
        if refusal.code == 409 and reply.get("error") == "seats_full":
            raise SeatsFull(refusal.code, reply) from None
        raise ActivationRefused(refusal.code, reply.get("error"), reply) from None
    if not isinstance(reply, dict):
        raise ValueError(f"the key server's answer is no JSON object: {reply!r}")
    return reply


def _write_whole(path, text):
    """Writes text to path through a file beside it, renamed into place, so
    that a crash leaves the old token or the new one, never a part."""
    descriptor, temporary = tempfile.mkstemp(prefix=path.name + ".", dir=path.parent or ".")
    try:
        with os.fdopen(descriptor, "w", encoding="ascii") as file:
            file.write(text)
            file.flush()
            os.fsync(file.fileno())
        os.replace(temporary, path)
    except BaseException:
        os.unlink(temporary)
        raise
