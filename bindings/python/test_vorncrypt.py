"""The Python binding against the built library: the fixed answers, the
equations signatures and shared values obey on random inputs, the checksum
against one written out here again, and every refusal; license keys and
signed revocation lists, also across the tool, C# and Pascal."""

import dataclasses
import datetime
import hashlib
import importlib.util
import json
import os
import random
import re
import select
import shutil
import subprocess
import sys
import time
import urllib.request
import warnings
from pathlib import Path

import pytest

import vorncrypt
from vorncrypt import ORDER, Library

HERE = Path(__file__).resolve().parent

def read_known_answers():
    """The lines of known_answers.txt, each split into its keyword and its
    fields, comments left out."""
    return [line.split(" ")
            for line in (HERE.parent / "known_answers.txt").read_text().splitlines()
            if not line.startswith("#")]


KNOWN_LINES = read_known_answers()

# The fixed numbers; the rules' keywords end in _text or _name, and license
# keys, revocation lists and activation tokens have lines of their own.
KNOWN = {fields[0]: int(fields[1], 16) for fields in KNOWN_LINES
         if not fields[0].endswith(("_text", "_name"))
         and fields[0] not in ("license", "revocation", "activation")}


def library_path():
    """The library of the build under test (ctest names it), else the one
    the binding finds by itself."""
    path = os.environ.get("VORNCRYPT_LIBRARY")
    return Path(path) if path else vorncrypt._default_path()


@pytest.fixture(scope="module")
def library():
    return Library(library_path())


@pytest.fixture
def rng():
    return random.Random(0x5EED)


def x_of_multiple(library, k):
    """x(k G): the shared value that encode_secret gives for the base point,
    whose packed form is the public key of 1."""
    return library.encode_secret(library.make_public_key(1), k)[1]


def reference_user_crc(name):
    """CalcUserCRC written out from its description: spaces dropped, A-Z
    lowered, at most 79 characters, then the reflected CRC with generator
    0xC050A963 over them and a terminating zero, from 0xFFFFFFFF."""
    data = name.encode("utf-8") if isinstance(name, str) else name
    cooked = bytes(c + 32 if 65 <= c <= 90 else c for c in data if c != 32)[:79]
    crc = 0xFFFFFFFF
    for byte in cooked + b"\0":
        for _ in range(8):
            bit = (crc ^ byte) & 1
            crc >>= 1
            byte >>= 1
            if bit:
                crc ^= 0xC050A963
    return crc


def test_known_answers(library):
    d, k, m, e = (KNOWN[name] for name in ("private_key", "one_time", "value", "sender_one_time"))
    q = library.make_public_key(d)
    assert q == KNOWN["public_key"]
    assert library.sign(d, k, m) == (KNOWN["r"], KNOWN["s"])
    assert library.verify(q, m, (KNOWN["r"], KNOWN["s"]))
    assert library.recover(q, (KNOWN["r"], KNOWN["s"])) == m
    assert library.encode_secret(q, e) == (KNOWN["message"], KNOWN["shared"])
    assert library.decode_secret(d, KNOWN["message"]) == KNOWN["shared"]


def test_signatures_obey_their_equations(library, rng):
    for _ in range(6):
        d = rng.randrange(1, ORDER)
        k = rng.randrange(1, ORDER)
        m = rng.choice([rng.randrange(2**32), rng.randrange(ORDER)])
        q = library.make_public_key(d)
        r, s = library.sign(d, k, m)
        assert r == (x_of_multiple(library, k) + m) % ORDER
        assert s == (k - d * r) % ORDER
        assert library.verify(q, m, (r, s))
        assert library.recover(q, (r, s)) == m
        assert not library.verify(q, (m + 1) % ORDER, (r, s))
        assert not library.verify(q, m, (r, (s + 1) % ORDER))
        assert not library.verify(q, m, (r, s + ORDER)), "s must lie below ORDER"
        assert not library.verify(library.make_public_key(d % (ORDER - 1) + 1), m, (r, s))


def test_a_value_of_order_or_more_is_recovered_modulo_the_order(library, rng):
    d = KNOWN["private_key"]
    m = rng.randrange(ORDER, 2**256)
    pair = library.sign(d, KNOWN["one_time"], m)
    assert library.recover(library.make_public_key(d), pair) == m % ORDER


def test_shared_values_agree(library, rng):
    for _ in range(4):
        d = rng.randrange(1, ORDER)
        e = rng.randrange(1, ORDER)
        message, shared = library.encode_secret(library.make_public_key(d), e)
        assert message == library.make_public_key(e)
        assert library.decode_secret(d, message) == shared
        assert library.encode_secret(library.make_public_key(e), d)[1] == shared
        assert 0 < shared < 2**255


def test_sign_refuses_r_zero_and_sign_fresh_draws_again(library, monkeypatch):
    d = KNOWN["private_key"]
    k = KNOWN["one_time"]
    m = (ORDER - x_of_multiple(library, k) % ORDER) % ORDER
    with pytest.raises(ValueError, match="zero"):
        library.sign(d, k, m)

    k_again = KNOWN["sender_one_time"]
    draws = iter([k - 1, k_again - 1])  # randbelow(ORDER - 1) + 1 gives k, then k_again

    def randbelow(bound):
        assert bound == ORDER - 1
        return next(draws)

    monkeypatch.setattr(vorncrypt.secrets, "randbelow", randbelow)
    pair = library.sign_fresh(d, m)
    assert next(draws, None) is None, "sign_fresh should have drawn twice"
    assert pair == library.sign(d, k_again, m)
    assert library.verify(library.make_public_key(d), m, pair)


def test_sign_fresh_draws_a_new_number_each_time(library):
    d = KNOWN["private_key"]
    q = library.make_public_key(d)
    first = library.sign_fresh(d, 1234)
    second = library.sign_fresh(d, 1234)
    assert first != second
    assert library.verify(q, 1234, first) and library.verify(q, 1234, second)


# Zero modulo the order as a key or one-time number would sign without a
# key or give it away; the binding refuses it whatever the library does.
@pytest.mark.parametrize("bad", [0, ORDER, ORDER + 1, 2 * ORDER, -1, 2**256])
def test_scalars_outside_one_to_order_are_refused(library, bad):
    d, k, m = KNOWN["private_key"], KNOWN["one_time"], KNOWN["value"]
    calls = [
        lambda: library.sign(bad, k, m),
        lambda: library.sign(d, bad, m),
        lambda: library.sign_fresh(bad, m),
        lambda: library.make_public_key(bad),
        lambda: library.encode_secret(KNOWN["public_key"], bad),
        lambda: library.decode_secret(bad, KNOWN["message"]),
    ]
    for call in calls:
        with pytest.raises(ValueError):
            call()


@pytest.mark.parametrize("bad", [-1, 2**256])
def test_numbers_outside_256_bits_are_refused(library, bad):
    q, m = KNOWN["public_key"], KNOWN["value"]
    pair = (KNOWN["r"], KNOWN["s"])
    calls = [
        lambda: library.sign(KNOWN["private_key"], KNOWN["one_time"], bad),
        lambda: library.verify(bad, m, pair),
        lambda: library.verify(q, bad, pair),
        lambda: library.verify(q, m, (bad, pair[1])),
        lambda: library.verify(q, m, (pair[0], bad)),
        lambda: library.recover(bad, pair),
        lambda: library.encode_secret(bad, KNOWN["sender_one_time"]),
        lambda: library.decode_secret(KNOWN["private_key"], bad),
        lambda: library.pair_text((bad, 1)),
        lambda: library.pair_text((1, bad)),
    ]
    for call in calls:
        with pytest.raises(ValueError):
            call()


@pytest.mark.parametrize("bad", ["12", 1.5, True, None])
def test_values_that_are_no_ints_are_refused(library, bad):
    with pytest.raises(TypeError):
        library.make_public_key(bad)
    with pytest.raises(TypeError):
        library.verify(KNOWN["public_key"], bad, (KNOWN["r"], KNOWN["s"]))


# O packs as 0 and (0, sqrt b) as 1: every multiple of either has x = 0, so
# the library refuses both as public keys, and both as messages.
@pytest.mark.parametrize("unusable", [0, 1])
def test_unusable_points_are_refused(library, unusable):
    pair = (KNOWN["r"], KNOWN["s"])
    assert not library.verify(unusable, KNOWN["value"], pair)
    with pytest.raises(ValueError, match="public key"):
        library.recover(unusable, pair)
    with pytest.raises(ValueError, match="public key"):
        library.encode_secret(unusable, KNOWN["sender_one_time"])
    with pytest.raises(ValueError, match="message"):
        library.decode_secret(KNOWN["private_key"], unusable)


def test_pair_text_and_assemble_keys_are_inverses(library, rng):
    edges = [0, 1, 0xFFFF, 0x10000, ORDER - 1, 2**256 - 1]
    pairs = [(r, s) for r in edges for s in edges]
    pairs += [(rng.getrandbits(rng.randrange(257)), rng.getrandbits(rng.randrange(257)))
              for _ in range(200)]
    for pair in pairs:
        text = library.pair_text(pair)
        assert library.assemble_keys(text) == pair
        assert library.pair_text(library.assemble_keys(text)) == text


def word_fields(*words):
    """A number's field of pair text with all 16 words: the count, then the
    words given, least significant first, then zero words."""
    return "10" + "".join(f"{w:04x}" for w in words) + "0000" * (16 - len(words))


def test_pair_text_puts_s_first_and_writes_sixteen_words(library):
    assert library.pair_text((0xA, 1)) == word_fields(1) + word_fields(0xA)
    assert library.pair_text((0, 0)) == word_fields() + word_fields()
    assert library.pair_text((0x12345, 0)) == word_fields() + word_fields(0x2345, 1)
    assert library.pair_text((2**256 - 1, 0)) == word_fields() + "10" + "ffff" * 16


@pytest.mark.parametrize("text, pair", [
    ("01000101000a", (0xA, 1)),
    ("01000101000A and more", (0xA, 1)),     # upper case; what follows is ignored
    ("0100x101000a", (0xA, 1)),              # another character adds nothing
    ("020001000000", (0, 1)),                # zero top words are dropped
    ("10" + "ffff" * 16 + "00", (0, 2**256 - 1)),
    ("", None),
    ("0", None),
    ("01", None),
    ("010001", None),
    ("01000101000", None),                   # the text ends inside a field
    ("11" + "0000" * 17 + "00", None),       # 17 words are more than a number has
])
def test_assemble_keys_reads_pair_text(library, text, pair):
    assert library.assemble_keys(text) == pair


def test_calc_user_crc_matches_its_description(library, rng):
    assert library.calc_user_crc("A B  C") == 0x4DFC7F47
    alphabet = "aAzZ09 -_.@~" + "".join(map(chr, range(0x21, 0x7F)))
    names = ["", " ", "Ada Lovelace", "  Ada   LOVELACE ", "Zoë Ångström", "x" * 79, "y" * 200]
    names += ["".join(rng.choice(alphabet) for _ in range(rng.randrange(120)))
              for _ in range(100)]
    for name in names:
        assert library.calc_user_crc(name) == reference_user_crc(name), name
    raw = bytes(range(1, 256))
    assert library.calc_user_crc(raw) == reference_user_crc(raw)


def test_text_with_a_zero_character_is_refused(library):
    with pytest.raises(ValueError):
        library.calc_user_crc("Ada\0Lovelace")
    with pytest.raises(ValueError):
        library.assemble_keys("0000\0")
    with pytest.raises(TypeError):
        library.calc_user_crc(1234)


def load_module_from(folder):
    module_spec = importlib.util.spec_from_file_location("vorncrypt_copy", folder / "vorncrypt.py")
    module = importlib.util.module_from_spec(module_spec)
    module_spec.loader.exec_module(module)
    return module


def test_library_is_found_next_to_the_module(tmp_path, monkeypatch):
    source = library_path()
    monkeypatch.delenv("VORNCRYPT_LIBRARY", raising=False)
    installed = tmp_path / "installed"
    installed.mkdir()
    shutil.copy(HERE / "vorncrypt.py", installed)
    shutil.copy(source, installed / vorncrypt._library_names()[-1])
    module = load_module_from(installed)
    assert module.Library().calc_user_crc("abc") == 0x4DFC7F47

    alone = tmp_path / "a" / "b" / "alone"
    alone.mkdir(parents=True)
    shutil.copy(HERE / "vorncrypt.py", alone)
    with pytest.raises(FileNotFoundError):
        load_module_from(alone).Library()
    with pytest.raises(OSError):
        Library(tmp_path / "nothing" / vorncrypt._library_names()[-1])


def tree_with_module(prefix, data_folder):
    """A tree with the library in lib/ and the module in
    DATA_FOLDER/vorncrypt/python; the module's folder."""
    module_folder = prefix / data_folder / "vorncrypt" / "python"
    module_folder.mkdir(parents=True)
    (prefix / "lib").mkdir()
    shutil.copy(HERE / "vorncrypt.py", module_folder)
    # Only the SONAME, as a runtime package without the development link has it.
    shutil.copy(library_path(), prefix / "lib" / "libVornCrypt.so.1")
    return module_folder


def test_library_is_found_in_the_tree_the_module_is_installed_in(tmp_path, monkeypatch):
    monkeypatch.delenv("VORNCRYPT_LIBRARY", raising=False)
    prefix = tmp_path / "prefix"
    module = load_module_from(tree_with_module(prefix, "share"))
    assert module._default_path() == prefix / "lib" / "libVornCrypt.so.1"
    assert module.Library().calc_user_crc("abc") == 0x4DFC7F47


def test_a_tree_without_share_is_no_installed_tree(tmp_path, monkeypatch):
    monkeypatch.delenv("VORNCRYPT_LIBRARY", raising=False)
    prefix = tmp_path / "prefix"
    module_folder = tree_with_module(prefix, "other")
    with pytest.raises(FileNotFoundError) as refusal:
        load_module_from(module_folder).Library()
    assert str(prefix / "lib") not in str(refusal.value)


def test_library_is_found_in_the_folder_vorncrypt_library_names(tmp_path, monkeypatch):
    folder = tmp_path / "somewhere"
    folder.mkdir()
    shutil.copy(library_path(), folder / "libVornCrypt.so")
    alone = tmp_path / "alone"
    alone.mkdir()
    shutil.copy(HERE / "vorncrypt.py", alone)
    monkeypatch.setenv("VORNCRYPT_LIBRARY", str(folder))
    module = load_module_from(alone)
    assert module._default_path() == folder / "libVornCrypt.so"
    monkeypatch.setenv("VORNCRYPT_LIBRARY", str(folder / "libVornCrypt.so"))
    assert module._default_path() == folder / "libVornCrypt.so"


def test_a_library_not_found_names_the_places_searched_and_no_others(tmp_path, monkeypatch):
    monkeypatch.setenv("VORNCRYPT_LIBRARY", str(tmp_path / "named"))
    # Lying two folders below a folder that is no repository, and in no
    # installed tree: there is no build to search.
    alone = tmp_path / "application" / "bindings" / "python"
    alone.mkdir(parents=True)
    shutil.copy(HERE / "vorncrypt.py", alone)
    with pytest.raises(FileNotFoundError) as refusal:
        load_module_from(alone).Library()
    message = str(refusal.value)
    for searched in (tmp_path / "named" / "libVornCrypt.so.1", alone / "libVornCrypt.so"):
        assert str(searched) in message
    assert "build" not in message and "/lib/" not in message


def test_an_explicit_file_name_is_loaded_from_the_loader_path(tmp_path):
    alone = tmp_path / "alone"
    alone.mkdir()
    shutil.copy(HERE / "vorncrypt.py", alone)
    program = ("import vorncrypt; "
               "print(hex(vorncrypt.Library('libVornCrypt.so.1').calc_user_crc('abc')))")
    environment = {**os.environ, "LD_LIBRARY_PATH": str(library_path().parent),
                   "PYTHONPATH": str(alone)}
    environment.pop("VORNCRYPT_LIBRARY", None)
    run = subprocess.run([sys.executable, "-c", program], env=environment, capture_output=True,
                         text=True, check=False)
    assert (run.returncode, run.stdout) == (0, "0x4dfc7f47\n"), run.stderr


# Registration keys from end to end: issued for a name's bytes, typed back
# in any form a customer might, and refused for anything else.

VENDOR = KNOWN["private_key"]

NAMES = ["Ada Lovelace", "Jürgen Größ", "Zoë Ångström", "Ærøskøbing Straße", "x",
         "  spaced   out ", "O'Brien-Smith"]


def typed_forms(key):
    """The forms a customer types or pastes a key in."""
    return [key, key.upper(), key + "\n", key + "\r\n", " " + key + " \n",
            "-".join(key[i:i + 4] for i in range(0, len(key), 4)),
            " ".join(key[i:i + 5] for i in range(0, len(key), 5)),
            "\n".join(key[i:i + 44] for i in range(0, len(key), 44)) + "\n"]


def short_pair_text(pair):
    """Pair text as keys were written before: each number with as many
    words as its value needs."""
    text = ""
    for member in pair[1], pair[0]:
        words = []
        while member:
            words.append(member & 0xFFFF)
            member >>= 16
        text += f"{len(words):02x}" + "".join(f"{w:04x}" for w in words)
    return text


@pytest.mark.parametrize("encoding", ["utf-8", "windows-1252"])
def test_issued_keys_check_in_every_typed_form(library, encoding):
    q = library.make_public_key(VENDOR)
    for name in NAMES:
        key = library.issue_key(VENDOR, name, encoding=encoding)
        assert len(key) == 132 and all(c in "0123456789abcdef" for c in key), key
        # The key signs the checksum of the name's bytes in that encoding,
        # as a host passing those bytes computes it.
        crc = reference_user_crc(name.encode(encoding))
        assert library.verify(q, crc, library.assemble_keys(key))
        for form in typed_forms(key):
            assert library.check_key(q, name, form, encoding=encoding), (name, form)
            assert library.check_key(q, name.encode(encoding), form), (name, form)
        assert library.check_key(q, name.upper(), key, encoding) == name.isascii()
        other = "windows-1252" if encoding == "utf-8" else "utf-8"
        assert library.check_key(q, name, key, other) == name.isascii()
        assert not library.check_key(q, name + "!", key, encoding)
        assert not library.check_key(library.make_public_key(VENDOR + 1), name, key, encoding)


def test_grouped_keys_are_the_key_with_dashes(library, monkeypatch):
    q = library.make_public_key(VENDOR)
    monkeypatch.setattr(vorncrypt.secrets, "randbelow", lambda bound: KNOWN["one_time"] - 1)
    key = library.issue_key(VENDOR, "Ada Lovelace")
    for group in 1, 4, 5, 131, 132, 200:
        grouped = library.issue_key(VENDOR, "Ada Lovelace", group=group)
        pieces = grouped.split("-")
        assert "".join(pieces) == key and len(pieces) == -(-132 // group)
        assert all(len(piece) == group for piece in pieces[:-1]) and 0 < len(pieces[-1]) <= group
        assert library.check_key(q, "Ada Lovelace", grouped)
    for bad in 0, -4:
        with pytest.raises(ValueError, match="group"):
            library.issue_key(VENDOR, "Ada Lovelace", group=bad)
    for bad in 2.5, True, "4":
        with pytest.raises(TypeError, match="group"):
            library.issue_key(VENDOR, "Ada Lovelace", group=bad)


def test_every_key_is_132_digits_and_keys_of_the_old_length_still_check(library, rng):
    """The old form has 124 digits, or 128 when r or s reaches 2**240, as one
    signature in about 130 does; both must keep checking."""
    q = library.make_public_key(VENDOR)
    old_lengths = set()
    for i in range(20000):
        name = f"customer {i}"
        pair = library.sign(VENDOR, rng.randrange(1, ORDER), library.calc_user_crc(name))
        key = library.pair_text(pair)
        assert len(key) == 132 and library.assemble_keys(key) == pair
        old = short_pair_text(pair)
        if len(old) in old_lengths and i >= 100:
            continue
        old_lengths.add(len(old))
        assert library.check_key(q, name, key)
        assert library.check_key(q, name, old) and library.check_key(q, name, old.upper() + "\n")
        assert library.pair_text(library.assemble_keys(old)) == key
        if {124, 128} <= old_lengths:
            break
    assert {124, 128} <= old_lengths


@pytest.mark.parametrize("bad", [None, (), (1,), (1, 2, 3), "0100", (1.0, 2), (None, 1),
                                 (True, 1), 7, {1, 2}])
def test_no_pair_is_false_to_verify_and_an_error_to_recover(library, bad):
    q = KNOWN["public_key"]
    assert library.verify(q, KNOWN["value"], bad) is False
    with pytest.raises(ValueError):
        library.recover(q, bad)


@pytest.mark.parametrize("text", ["", "zz", "0100", "01000101000", "not a key at all", "12\0ab"])
def test_text_without_a_pair_is_false_to_verify_and_check_key(library, text):
    q = KNOWN["public_key"]
    if "\0" not in text:
        assert library.verify(q, KNOWN["value"], library.assemble_keys(text)) is False
    assert library.check_key(q, "Ada Lovelace", text) is False


@pytest.mark.parametrize("unusable", [None, 0, 1, 2**256])
def test_unusable_public_keys_check_no_key(library, unusable):
    key = library.issue_key(VENDOR, "Ada Lovelace")
    pair = library.assemble_keys(key)
    assert library.check_key(unusable, "Ada Lovelace", key) is False
    if unusable is None or unusable < 2**256:  # beyond, verify refuses the number itself
        assert library.verify(unusable, library.calc_user_crc("Ada Lovelace"), pair) is False
    with pytest.raises(ValueError):
        library.recover(unusable, pair)


def test_recover_gives_zero_for_a_genuine_signature_of_zero(library):
    q = library.make_public_key(VENDOR)
    assert library.recover(q, library.sign(VENDOR, KNOWN["one_time"], 0)) == 0


def test_check_key_refuses_what_was_never_issued(library):
    q = library.make_public_key(VENDOR)
    key = library.issue_key(VENDOR, "Ada Lovelace")
    assert library.check_key(q, None, key) is False
    assert library.check_key(q, "Ada Lovelace", None) is False
    # A name the encoding cannot hold was never issued under it.
    assert library.check_key(q, "Łukasz", key, "windows-1252") is False
    assert library.check_key(q, "Ada\0Lovelace", key) is False


def test_issue_key_refuses_a_name_its_encoding_cannot_hold(library):
    with pytest.raises(UnicodeEncodeError):
        library.issue_key(VENDOR, "Łukasz", encoding="windows-1252")
    with pytest.raises(ValueError):
        library.issue_key(0, "Ada Lovelace")


def test_generate_private_key_spans_one_to_order_minus_one(monkeypatch):
    keys = {vorncrypt.generate_private_key() for _ in range(20)}
    assert len(keys) == 20 and all(0 < key < ORDER for key in keys)
    for drawn, key in (0, 1), (ORDER - 2, ORDER - 1):
        monkeypatch.setattr(vorncrypt.secrets, "randbelow",
                            lambda bound, drawn=drawn: drawn if bound == ORDER - 1 else -1)
        assert vorncrypt.generate_private_key() == key


def write_key_file(path, data, mode=0o600):
    path.write_bytes(data)
    path.chmod(mode)
    return path


def known_key_file(private="{d:x}", public="{q:x}", end="\n", last_end="\n"):
    """The key file of the known answers, in the form keygen writes, or
    with its parts changed."""
    d, q = KNOWN["private_key"], KNOWN["public_key"]
    return (f"private {private.format(d=d, q=q)}{end}"
            f"public {public.format(d=d, q=q)}{last_end}").encode()


@pytest.mark.parametrize("data", [
    known_key_file(),
    known_key_file(end="\r\n", last_end="\r\n"),
    known_key_file(last_end=""),                                # no final line end
    known_key_file(private="{d:064X}", public="{q:064x}", end="\r\n", last_end="\r\n"),  # longest
])
def test_read_key_file_reads_the_tools_form(library, tmp_path, data):
    with warnings.catch_warnings():
        warnings.simplefilter("error")
        assert vorncrypt.read_key_file(write_key_file(tmp_path / "key", data),
                                       library) == KNOWN["private_key"]


@pytest.mark.parametrize("data, key", [
    (b"abc\n", 0xABC),
    (b"ABC\r\n", 0xABC),
    (b"0" * 63 + b"1\r\n", 1),                          # leading zeros: 66 bytes, the longest
    (f"{ORDER - 1:x}\n".encode(), ORDER - 1),
])
def test_read_key_file_reads_a_1x_file_with_a_warning(library, tmp_path, data, key):
    path = write_key_file(tmp_path / "key", data)
    with pytest.warns(UserWarning, match=f"add it with 'vorncrypt pubkey --rewrite {path}'$"):
        assert vorncrypt.read_key_file(path, library) == key


@pytest.mark.parametrize("data", [
    b"", b"\n", b"xyz\n", b"0\n", b"1" * 65 + b"\n", f"{ORDER:x}\n".encode(), b"abc\n\n",
    b"abc \n", b"\nabc", b"abc\r", b"ab\0c\n",
    b"abc", b"1",                                           # a 1.x line cut short
    known_key_file()[:30], known_key_file()[:70],           # cut in or after the private key
    known_key_file()[:120],                                 # cut in the public key
    known_key_file(private="{q:x}"),                        # the public key of another
    known_key_file(public="{d:x}"),
    known_key_file(private="0"), known_key_file(private="x{d:x}"),
    known_key_file(public="x{q:x}"),
    known_key_file() + b"\n",                               # a third line
    known_key_file(private="0{d:064x}", public="{q:064x}", end="\r\n", last_end="\r\n"),
    known_key_file(private="000{d:064x}", public="{q:064x}"),  # whole without its last byte
])
def test_read_key_file_refuses_other_forms_and_damage(library, tmp_path, data):
    with pytest.raises(ValueError):
        vorncrypt.read_key_file(write_key_file(tmp_path / "key", data), library)


@pytest.mark.parametrize("mode", [0o640, 0o604, 0o601, 0o660])
def test_read_key_file_refuses_a_key_others_may_reach(tmp_path, mode):
    path = write_key_file(tmp_path / "key", b"abc\n", mode)
    with pytest.raises(PermissionError, match=f"chmod 600 {path}$"):
        vorncrypt.read_key_file(path)



def test_read_key_file_refuses_what_is_no_file(tmp_path):
    os.mkfifo(tmp_path / "fifo", 0o600)
    for path in tmp_path, tmp_path / "fifo":
        with pytest.raises(ValueError, match="not a regular file"):
            vorncrypt.read_key_file(path)


def known_encrypted_key_file():
    """The passphrase and the bytes of the known answers' encrypted key file."""
    passphrase, data = next(fields[1:] for fields in KNOWN_LINES
                            if fields[0] == "encrypted_key_text")
    return bytes.fromhex(passphrase), bytes.fromhex(data)


def test_read_key_file_opens_the_known_encrypted_file(library, tmp_path):
    passphrase, data = known_encrypted_key_file()
    path = write_key_file(tmp_path / "key", data)
    for given in (passphrase, passphrase.decode("utf-8"), bytearray(passphrase)):
        assert vorncrypt.read_key_file(path, library, given) == KNOWN["private_key"]
    crlf = write_key_file(tmp_path / "crlf", data.replace(b"\n", b"\r\n"))
    assert vorncrypt.read_key_file(crlf, library, passphrase) == KNOWN["private_key"]
    without_end = write_key_file(tmp_path / "without_end", data[:-1])
    assert vorncrypt.read_key_file(without_end, library, passphrase) == KNOWN["private_key"]


def test_read_key_file_refuses_an_encrypted_file_without_its_passphrase(library, tmp_path):
    passphrase, data = known_encrypted_key_file()
    path = write_key_file(tmp_path / "key", data)
    with pytest.raises(ValueError, match="is encrypted: give its passphrase"):
        vorncrypt.read_key_file(path, library)
    for wrong in (passphrase[:-1], passphrase + b" ", b"x", passphrase.upper()):
        with pytest.raises(ValueError, match="the passphrase is not that of"):
            vorncrypt.read_key_file(path, library, wrong)


def test_read_key_file_refuses_every_change_to_an_encrypted_file(library, tmp_path):
    passphrase, data = known_encrypted_key_file()
    for at in range(len(data)):
        if chr(data[at]) not in "0123456789abcdef":
            continue
        changed = bytearray(data)
        changed[at] = ord("1") if data[at] == ord("0") else ord("0")
        path = write_key_file(tmp_path / f"changed{at}", bytes(changed))
        with pytest.raises(ValueError):
            vorncrypt.read_key_file(path, library, passphrase)
    lines = data.split(b"\n")
    for damaged in (lines[0] + b"\n", b"\n".join(lines[:2]) + b"\n", data + b"\n",
                    data.replace(b"scrypt 10 ", b"scrypt 31 "),
                    data.replace(b"scrypt 10 ", b"scrypt 010 "),
                    data.replace(b"scrypt 10 8 1", b"scrypt 20 64 1"),
                    data.replace(b"aes-256-gcm ", b"aes-128-gcm ")):
        with pytest.raises(ValueError):
            vorncrypt.read_key_file(write_key_file(tmp_path / "damaged", damaged), library,
                                    passphrase)


def test_a_key_the_tool_encrypts_opens_here(library, tmp_path):
    program = tool()
    passphrase_file = write_key_file(tmp_path / "passphrase", "pass phrase ä\r\n".encode())
    key_file = tmp_path / "vendor.key"
    public = subprocess.run([program, "keygen", "--passphrase-file", str(passphrase_file),
                             str(key_file)], capture_output=True, text=True, check=True)
    d = vorncrypt.read_key_file(key_file, library, "pass phrase ä")
    assert library.make_public_key(d) == int(public.stdout, 16)
    assert str(d) not in key_file.read_text() and f"{d:x}" not in key_file.read_text()


def tool():
    path = os.environ.get("VORNCRYPT_TOOL")
    if not path:
        pytest.skip("VORNCRYPT_TOOL names no vorncrypt program")
    return path


def test_keys_pass_between_the_tool_and_the_binding(library, tmp_path):
    program = tool()
    key_file = tmp_path / "vendor.key"
    public = subprocess.run([program, "keygen", "--no-passphrase", str(key_file)],
                            capture_output=True, text=True, check=True).stdout.strip()
    with warnings.catch_warnings():
        warnings.simplefilter("error")
        d = vorncrypt.read_key_file(key_file, library)
    q = library.make_public_key(d)
    assert int(public, 16) == q
    for name in NAMES:
        key = subprocess.run([program, "sign", str(key_file), name], capture_output=True,
                             text=True, check=True).stdout.strip()
        assert library.check_key(q, name, key), name
        issued = library.issue_key(d, name)
        verdict = subprocess.run([program, "verify", public, name, issued], capture_output=True,
                                 text=True, check=False)
        assert (verdict.returncode, verdict.stdout) == (0, "valid\n"), name


# The rule lines of known_answers.txt, which every binding checks.

def rule_lines(keyword):
    return [fields[1:] for fields in KNOWN_LINES if fields[0] == keyword]


def name_of(code_points):
    """A name of the rule lines, as a str; lone surrogates stay."""
    return "".join(chr(int(point, 16)) for point in code_points)


@pytest.fixture
def known_one_time(monkeypatch):
    """Every one-time number drawn is the fixed one."""
    monkeypatch.setattr(vorncrypt.secrets, "randbelow", lambda bound: KNOWN["one_time"] - 1)


def test_pair_text_lines(library):
    for r, s, text in rule_lines("pair_text"):
        pair = int(r, 16), int(s, 16)
        assert library.pair_text(pair) == text
        assert library.assemble_keys(text) == pair


def test_grouped_text_lines(library, known_one_time):
    name = name_of(rule_lines("value_name")[0])
    assert library.calc_user_crc(name) == KNOWN["value"]
    for group, text in rule_lines("grouped_text"):
        assert library.issue_key(VENDOR, name, group=int(group)) == text
        assert library.check_key(KNOWN["public_key"], name, text)


@pytest.mark.parametrize("code_points", rule_lines("empty_name"))
def test_names_that_cook_to_nothing_are_refused(library, code_points):
    with pytest.raises(ValueError, match="empty once its spaces are dropped"):
        library.issue_key(VENDOR, name_of(code_points))
    with pytest.raises(ValueError, match="empty"):
        library.issue_key(VENDOR, name_of(code_points).encode())


@pytest.mark.parametrize("code_points", rule_lines("invalid_name"))
def test_names_of_no_valid_unicode_are_refused(library, code_points):
    name = name_of(code_points)
    with pytest.raises(UnicodeEncodeError, match="surrogates not allowed"):
        library.issue_key(VENDOR, name)
    key = library.issue_key(VENDOR, name.encode("utf-8", "surrogatepass"))
    assert library.check_key(KNOWN["public_key"], name, key) is False


@pytest.mark.parametrize("keyword, code_points",
                         [("long_name", points) for points in rule_lines("long_name")]
                         + [("full_name", points) for points in rule_lines("full_name")])
def test_names_past_79_cooked_bytes_warn_and_issue(library, keyword, code_points):
    name = name_of(code_points)
    with warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter("always")
        key = library.issue_key(VENDOR, name)
    shortened = [w for w in caught if issubclass(w.category, vorncrypt.NameShortenedWarning)]
    assert len(shortened) == (keyword == "long_name"), [str(w.message) for w in caught]
    if shortened:
        assert "79" in str(shortened[0].message) and shortened[0].filename == __file__
    assert library.check_key(KNOWN["public_key"], name, key)


@pytest.mark.parametrize("text", [f"{KNOWN['public_key']:x}",
                                  f"{KNOWN['public_key']:X}", f"000{KNOWN['public_key']:x}"])
def test_public_keys_are_taken_as_hex_text(library, text):
    key = library.issue_key(VENDOR, "Ada Lovelace")
    pair = library.assemble_keys(key)
    assert library.check_key(text, "Ada Lovelace", key)
    assert library.verify(text, KNOWN["value"], pair)
    assert library.recover(text, pair) == KNOWN["value"]
    assert library.encode_secret(text, 5) == library.encode_secret(KNOWN["public_key"], 5)


@pytest.mark.parametrize("text", ["", "0x25ec", "+25ec", " 25ec", "25ec ", "25_ec", "xyz",
                                  "1" * 65, "٣", "-0"])
def test_public_key_text_that_is_no_hex_is_refused(library, text):
    key = library.issue_key(VENDOR, "Ada Lovelace")
    with pytest.raises(ValueError, match="hex digits"):
        library.verify(text, KNOWN["value"], library.assemble_keys(key))
    with pytest.raises(ValueError, match="hex digits"):
        library.encode_secret(text, 5)
    assert library.check_key(text, "Ada Lovelace", key) is False


# check_key is False for every input that is no key issued for the name,
# whatever its type; only an encoding Python lacks is an error.
@pytest.mark.parametrize("public_key, name, key_text", [
    (None, "Ada", "00"), (1.5, "Ada", "00"), (b"25ec", "Ada", "00"), ([], "Ada", "00"),
    (KNOWN["public_key"], 1234, "00"), (KNOWN["public_key"], None, "00"),
    (KNOWN["public_key"], ["Ada"], "00"), (KNOWN["public_key"], "Ada", 1234),
    (KNOWN["public_key"], "Ada", None), (-1, "Ada", "00"), (2**256, "Ada", "00"),
])
def test_check_key_is_false_for_any_bad_input(library, public_key, name, key_text):
    assert library.check_key(public_key, name, key_text) is False


def test_check_key_raises_for_an_unknown_encoding(library):
    with pytest.raises(LookupError):
        library.check_key(KNOWN["public_key"], "Ada", "00", encoding="bogus")


@pytest.mark.parametrize("bad", [None, 7, "0100", (1,), (1, 2, 3), (1.0, 2), (True, 1)])
def test_pair_text_of_what_is_no_pair_is_a_type_error(library, bad):
    with pytest.raises(TypeError, match=r"pair must be \(r, s\), two ints"):
        library.pair_text(bad)


def test_long_key_text_is_cooked_in_pieces_an_int32_size_holds(library, monkeypatch):
    """A size of 2**31 would wrap through the library's int32_t; the pieces
    stay below it. Here the pieces are made small to see them."""
    sizes = []
    cook = library._dll.CookKey

    def recording(destination, source, size):
        sizes.append(size)
        return cook(destination, source, size)

    monkeypatch.setattr(vorncrypt, "_COOK_PIECE", 5)
    monkeypatch.setattr(library._dll, "CookKey", recording)
    text = "12-AB:cd Ef\n" * 3 + "9"
    assert library.cook_key(text) == "12abcdef" * 3 + "9"
    assert sizes and max(sizes) <= 6
    assert library.cook_key("") == ""


# License keys: the vectors every implementation checks, the attacks that
# must fail, expiry at its boundary and revocation.

def license_vectors():
    """The license lines of known_answers.txt by ID: each field's value, the
    other_name and check lines as lists of their parts."""
    vectors = {}
    for fields in KNOWN_LINES:
        if fields[0] != "license":
            continue
        vector = vectors.setdefault(fields[1], {"other_name": [], "check": []})
        if fields[2] in ("other_name", "check"):
            vector[fields[2]].append(fields[3:])
        else:
            vector[fields[2]] = fields[3:]
    return vectors


LICENSES = license_vectors()
PUBLIC = KNOWN.get("public_key")


def vector_name(vector):
    return "".join(chr(int(point, 16)) for point in vector["name"])


def vector_fields(vector):
    features = vector["features"][0]
    expires = vector["expires"][0]
    return dict(product=int(vector["product"][0]), edition=int(vector["edition"][0]),
                features=() if features == "-" else tuple(map(int, features.split(","))),
                expires=None if expires == "never" else datetime.date.fromisoformat(expires),
                seats=int(vector["seats"][0]), serial=int(vector["serial"][0]))


def check_on(library, vector, name, today, revoked=()):
    return library.check_license(PUBLIC, name, vector["key"][0],
                                 encoding=vector["encoding"][0], today=today, revoked=revoked)


def test_license_vectors_are_all_there():
    assert set(LICENSES) >= {"ascii", "cp1252", "never", "version2", "long"}


@pytest.mark.parametrize("vector_id", sorted(LICENSES))
def test_license_known_answers(library, vector_id):
    vector = LICENSES[vector_id]
    name = vector_name(vector)
    encoding = vector["encoding"][0]
    assert name.encode(encoding).hex() == vector["name_bytes"][0]
    assert library.recover(PUBLIC, library.assemble_keys(vector["key"][0])) == int(
        vector["value"][0], 16)
    for today, status, days_left, revoked in vector["check"]:
        serials = () if revoked == "-" else tuple(map(int, revoked.split(",")))
        found = check_on(library, vector, name, datetime.date.fromisoformat(today), serials)
        if status == "invalid":
            assert found is None, today
            continue
        assert found is not None, today
        assert (found.status, found.days_left) == (
            status, None if days_left == "never" else int(days_left)), today
        assert found.expired == (status == "expired"), today
        assert dataclasses.asdict(found) | {"status": None, "days_left": None} == dict(
            vector_fields(vector), status=None, days_left=None)
    for name_bytes, status in vector["other_name"]:
        assert status == "invalid"
        assert library.check_license(PUBLIC, bytes.fromhex(name_bytes), vector["key"][0],
                                     today=datetime.date(2026, 12, 25)) is None


@pytest.mark.parametrize("vector_id", sorted(v for v in LICENSES if v != "version2"))
def test_issue_license_gives_the_known_keys(library, monkeypatch, vector_id):
    vector = LICENSES[vector_id]
    one_time = int(vector["one_time"][0], 16)
    monkeypatch.setattr(vorncrypt.secrets, "randbelow", lambda bound: one_time - 1)
    key = library.issue_license(KNOWN["private_key"], vector_name(vector),
                                encoding=vector["encoding"][0], **vector_fields(vector))
    assert key == vector["key"][0]


def same_checksum_name(library, name, prefix):
    """A name of prefix and 8 bytes from 0x30 .. 0x3f with name's checksum,
    or None when none has it. The checksum of names of one length is affine
    over GF(2) in their bits, so the low 4 bits of the 8 bytes are 32
    unknowns of a linear system, solved by elimination; one unknown is
    redundant, so a solution exists for about half of the prefixes."""
    base = prefix + b"0" * 8

    def flipped(unknowns):
        data = bytearray(base)
        for unknown in range(32):
            data[len(prefix) + unknown // 4] ^= (unknowns >> unknown & 1) << unknown % 4
        return bytes(data)

    offset = library.calc_user_crc(base)
    # Each unknown's effect on the checksum, with the unknown itself beside
    # it; elimination keeps, for each pivot bit, one combination of them.
    combinations = {}
    for unknown in range(32):
        effect = library.calc_user_crc(flipped(1 << unknown)) ^ offset
        unknowns = 1 << unknown
        for bit, (pivot_effect, pivot_unknowns) in sorted(combinations.items(),
                                                          reverse=True):
            if effect >> bit & 1:
                effect ^= pivot_effect
                unknowns ^= pivot_unknowns
        if effect:
            combinations[effect.bit_length() - 1] = (effect, unknowns)
    wanted = library.calc_user_crc(name) ^ offset
    solution = 0
    for bit in sorted(combinations, reverse=True):
        if wanted >> bit & 1:
            wanted ^= combinations[bit][0]
            solution ^= combinations[bit][1]
    return flipped(solution) if wanted == 0 else None


def test_a_name_with_the_same_checksum_takes_a_plain_key_but_not_a_license(library):
    d, q = KNOWN["private_key"], PUBLIC
    name = "Jürgen Größ".encode("windows-1252")
    forged = next(filter(None, (same_checksum_name(library, name, b"Mallory %d:" % i)
                                for i in range(50))))
    assert forged != name and library.calc_user_crc(forged) == library.calc_user_crc(name)
    assert library.check_key(q, forged, library.issue_key(d, name))
    license_key = library.issue_license(d, name, product=513, edition=3, features=(0, 2),
                                        expires=datetime.date(2027, 6, 30), seats=25, serial=9)
    assert library.check_license(q, name, license_key) is not None
    assert library.check_license(q, forged, license_key) is None


def signed_value(library, value):
    """A genuine signature of any value: what the key's owner could issue,
    so only the value's form can make it fail."""
    return library.pair_text(library.sign_fresh(KNOWN["private_key"], value))


def test_genuine_signatures_of_values_that_are_no_license_fail(library):
    vector = LICENSES["cp1252"]
    name = vector_name(vector)
    value = int(vector["value"][0], 16)
    today = datetime.date(2027, 1, 1)
    check = lambda key: library.check_license(PUBLIC, name, key, encoding="windows-1252",
                                              today=today)
    assert check(signed_value(library, value)).status == "valid"
    # Each bit of the version, the fields and the digest.
    for bit in range(240):
        assert check(signed_value(library, value ^ 1 << bit)) is None, bit
    # The digest cut to its first 8 bytes, the rest zero or shifted away.
    assert check(signed_value(library, value >> 64 << 64)) is None
    assert check(signed_value(library, value >> 64)) is None
    # Another version with the same bytes, and the value with a byte more.
    assert check(signed_value(library, value ^ 3 << 232)) is None
    assert check(signed_value(library, value << 8)) is None
    # A plain key: the checksum of the very name.
    plain = library.issue_key(KNOWN["private_key"], name, encoding="windows-1252")
    assert library.check_key(PUBLIC, name, plain, encoding="windows-1252")
    assert check(plain) is None


def test_a_license_fails_for_another_name_key_or_public_key(library):
    d = KNOWN["private_key"]
    key = library.issue_license(d, "Ada Lovelace", product=7, serial=1)
    assert library.check_license(PUBLIC, " ada LOVELACE", key).status == "valid"
    for name in "Ada Lovelace!", "Ada Lovelacf", "Ada", "Ádá Lovelace":
        assert library.check_license(PUBLIC, name, key) is None, name
    assert library.check_license(library.make_public_key(d + 1), "Ada Lovelace", key) is None
    assert library.check_license(PUBLIC, "Ada Lovelace", key[:-1]) is None
    # The same pair with r or s moved up by ORDER recovers the same value,
    # but is no signature.
    r, s = library.assemble_keys(key)
    for moved in (r + ORDER, s), (r, s + ORDER), (0, s):
        assert library.check_license(PUBLIC, "Ada Lovelace", library.pair_text(moved)) is None
    for unusable in None, 0, 1, 2**256:
        assert library.check_license(unusable, "Ada Lovelace", key) is None
    assert library.check_license(PUBLIC, None, key) is None
    assert library.check_license(PUBLIC, "Ada Lovelace", None) is None
    assert library.check_license(PUBLIC, "Łukasz", key, encoding="windows-1252") is None


def test_names_alike_in_their_first_79_cooked_bytes_get_different_licenses(library):
    d = KNOWN["private_key"]
    first = "x" * 79 + "1"
    second = "x" * 79 + "2"
    assert library.calc_user_crc(first) == library.calc_user_crc(second)
    key = library.issue_license(d, first, product=1, serial=2)
    assert library.check_license(PUBLIC, first, key) is not None
    assert library.check_license(PUBLIC, second, key) is None


def test_expiry_is_at_the_end_of_its_last_day(library, rng):
    d = KNOWN["private_key"]
    for _ in range(5):
        last = datetime.date(1970, 1, 1) + datetime.timedelta(days=rng.randrange(1, 65536))
        key = library.issue_license(d, "Ada Lovelace", product=7, serial=3, expires=last)
        on = lambda day: library.check_license(PUBLIC, "Ada Lovelace", key, today=day)
        assert (on(last).status, on(last).days_left, on(last).expired) == ("valid", 0, False)
        after = on(last + datetime.timedelta(days=1))
        assert (after.status, after.days_left, after.expired) == ("expired", -1, True)
        before = on(last - datetime.timedelta(days=30))
        assert (before.status, before.days_left) == ("valid", 30)
        assert on(last).expires == last


def test_today_is_the_local_date_of_the_host_clock_unless_given(library, monkeypatch):
    class FixedDate(datetime.date):
        @classmethod
        def today(cls):
            return cls(2030, 5, 17)

    key = library.issue_license(KNOWN["private_key"], "Ada Lovelace", product=7, serial=4,
                                expires=datetime.date(2030, 5, 17))
    monkeypatch.setattr(vorncrypt.datetime, "date", FixedDate)
    assert library.check_license(PUBLIC, "Ada Lovelace", key).days_left == 0
    assert library.check_license(PUBLIC, "Ada Lovelace", key,
                                 today=FixedDate(2030, 5, 18)).status == "expired"
    # A time of day is no other day.
    late = datetime.datetime(2030, 5, 16, 23, 59)
    assert library.check_license(PUBLIC, "Ada Lovelace", key, today=late).days_left == 1
    with pytest.raises(TypeError):
        library.check_license(PUBLIC, "Ada Lovelace", key, today="2030-05-17")


def test_revocation_outranks_expiry_and_takes_any_collection(library):
    d = KNOWN["private_key"]
    key = library.issue_license(d, "Ada Lovelace", product=7, serial=4000000123,
                                expires=datetime.date(2027, 6, 30))
    check = lambda revoked, day=datetime.date(2027, 1, 1): library.check_license(
        PUBLIC, "Ada Lovelace", key, today=day, revoked=revoked)
    assert check(()).status == "valid"
    assert check([17, 4000000122]).status == "valid"
    assert check([17, 4000000123]).status == "revoked"
    assert check(iter([4000000123])).status == "revoked"
    assert check({4000000123}, datetime.date(2028, 1, 1)).status == "revoked"
    assert check({4000000123}, datetime.date(2028, 1, 1)).expired


@pytest.mark.parametrize("fields, error", [
    (dict(product=65536), ValueError), (dict(product=-1), ValueError),
    (dict(edition=256), ValueError), (dict(seats=65536), ValueError),
    (dict(serial=2**32), ValueError), (dict(serial=-1), ValueError),
    (dict(features=(16,)), ValueError), (dict(features=(-1,)), ValueError),
    (dict(features=("1",)), TypeError), (dict(product=1.0), TypeError),
    (dict(expires=datetime.date(1970, 1, 1)), ValueError),
    (dict(expires=datetime.date(2149, 6, 7)), ValueError),
    (dict(expires="2027-01-01"), TypeError),
    (dict(expires=datetime.datetime(2027, 1, 1)), TypeError),
])
def test_issue_license_refuses_fields_out_of_range(library, fields, error):
    with pytest.raises(error):
        library.issue_license(KNOWN["private_key"], "Ada", **(dict(product=1, serial=1) | fields))


def test_issue_license_takes_the_widest_fields_and_refuses_an_empty_name(library):
    d = KNOWN["private_key"]
    key = library.issue_license(d, "Ada", product=65535, edition=255, features=range(16),
                                expires=datetime.date(2149, 6, 6), seats=65535,
                                serial=2**32 - 1, group=4)
    found = library.check_license(PUBLIC, "Ada", key, today=datetime.date(1970, 1, 2))
    assert (found.product, found.edition, found.features, found.seats, found.serial) == (
        65535, 255, tuple(range(16)), 65535, 2**32 - 1)
    assert found.days_left == 65534 and key.count("-") == 32
    with pytest.raises(ValueError, match="cooks to nothing"):
        library.issue_license(d, "   ", product=1, serial=1)



def test_issue_license_takes_the_tools_defaults(library):
    key = library.issue_license(KNOWN["private_key"], "Ada", product=7, serial=9)
    found = library.check_license(PUBLIC, "Ada", key)
    assert (found.edition, found.features, found.expires, found.seats) == (0, (), None, 1)

# Licenses across implementations: random fields and names (non-ASCII, and
# in windows-1252 too) issued by each of the tool, this module, C# and
# Pascal, and checked by each of them.

WINDOWS_1252_CHARACTERS = "abcdefghijklmnopqrstuvwxyzABCXYZ 0189-'.äöüßÀÉÑçŒœŠž€„"
UTF8_ONLY_CHARACTERS = "ŁőĞ日本語Ж"
ACROSS_TODAY = datetime.date(2027, 1, 1)


def random_licenses(rng, encoding, count):
    characters = WINDOWS_1252_CHARACTERS + (UTF8_ONLY_CHARACTERS if encoding == "utf-8" else "")
    licenses = []
    for i in range(count):
        expires = rng.choice([None, datetime.date(2024, 1, 1) + datetime.timedelta(
            days=rng.randrange(4000))])
        # A letter first, so that no name cooks to nothing.
        licenses.append(dict(
            name="n" + "".join(rng.choice(characters) for _ in range(rng.randrange(90))),
            product=rng.randrange(65536), edition=rng.randrange(256),
            features=tuple(sorted(rng.sample(range(16), rng.randrange(17)))),
            expires=expires, seats=rng.randrange(65536), serial=rng.randrange(2**32)))
    return licenses


def words_of(license):
    """A license as the tool's words, the C# and Pascal programs' answer."""
    days = "never" if license["expires"] is None else str((license["expires"] - ACROSS_TODAY).days)
    status = "expired" if days != "never" and int(days) < 0 else "valid"
    return " ".join([status, days, str(license["product"]), str(license["edition"]),
                     ",".join(map(str, license["features"])) or "-",
                     "never" if license["expires"] is None else license["expires"].isoformat(),
                     str(license["seats"]), str(license["serial"])])


def name_parts(name, encoding):
    return [encoding, name.encode().hex(), name.encode(encoding).hex()]


def license_parts(license):
    return [str(license["product"]), str(license["edition"]),
            ",".join(map(str, license["features"])) or "-",
            "never" if license["expires"] is None else license["expires"].isoformat(),
            str(license["seats"]), str(license["serial"])]


def program_lines(variable, mode, key, lines, *arguments):
    """The answers, a line each, of the C# or Pascal program to lines; key
    an int written in hex, or text as it is."""
    command = os.environ.get(variable)
    if not command:
        pytest.skip(f"{variable} names no program")
    key = key if isinstance(key, str) else f"{key:x}"
    run = subprocess.run(command.split() + [mode, key, *arguments], input="".join(
        line + "\n" for line in lines), capture_output=True, text=True, check=False)
    assert run.returncode == 0, run.stderr
    return run.stdout.splitlines()


@pytest.mark.parametrize("encoding", ["utf-8", "windows-1252"])
def test_licenses_pass_between_the_tool_python_csharp_and_pascal(library, rng, tmp_path, encoding):
    program = tool()
    key_file = tmp_path / "vendor.key"
    passphrase_file = write_key_file(tmp_path / "passphrase", "Zeichenfolge für Ada\n".encode())
    with_passphrase = ["--passphrase-file", str(passphrase_file)]
    public = int(subprocess.run([program, "keygen", *with_passphrase, str(key_file)],
                                capture_output=True, text=True, check=True).stdout, 16)
    d = vorncrypt.read_key_file(key_file, passphrase="Zeichenfolge für Ada")
    licenses = random_licenses(rng, encoding, 16)
    fields = lambda license: {k: v for k, v in license.items() if k != "name"}

    bulk = subprocess.run(
        [program, "sign", "--license", "--allow-expired", "--product", "0", "--encoding", encoding,
         *with_passphrase, str(key_file), "-"],
        input="".join(json.dumps(dict(license, expires=license["expires"] and
                                      license["expires"].isoformat())) + "\n"
                      for license in licenses),
        capture_output=True, text=True, check=True)
    issued = {
        "tool": [json.loads(line)["key"] for line in bulk.stdout.splitlines()],
        "Python": [library.issue_license(d, license["name"], encoding=encoding, **fields(license))
                   for license in licenses],
    }
    for name, variable in ("C#", "VORNCRYPT_CSHARP_TEST"), ("Pascal", "VORNCRYPT_PASCAL_TEST"):
        issued[name] = program_lines(variable, "--issue-licenses", d, [
            " ".join(name_parts(license["name"], encoding) + license_parts(license))
            for license in licenses])

    wanted = [words_of(license) for license in licenses]
    for issuer, keys in issued.items():
        assert len(keys) == len(licenses), issuer
        cases = [" ".join(name_parts(license["name"], encoding) + [key, ACROSS_TODAY.isoformat()])
                 for license, key in zip(licenses, keys)]
        for checker, variable in ("C#", "VORNCRYPT_CSHARP_TEST"), ("Pascal", "VORNCRYPT_PASCAL_TEST"):
            assert program_lines(variable, "--check-licenses", public, cases) == wanted, (
                issuer, checker)
        in_python = []
        for license, key in zip(licenses, keys):
            found = library.check_license(public, license["name"], key, encoding=encoding,
                                          today=ACROSS_TODAY)
            in_python.append(found and words_of(dict(dataclasses.asdict(found), name=None)))
        assert in_python == wanted, (issuer, "Python")
        verdicts = subprocess.run(
            [program, "verify", "--encoding", encoding, "--json", "--today",
             ACROSS_TODAY.isoformat(), f"{public:x}", "-"],
            input="".join(f"{license['name']}\t{key}\n" for license, key in zip(licenses, keys)),
            capture_output=True, text=True, check=False)
        in_tool = [json.loads(line) for line in verdicts.stdout.splitlines()]
        assert [words_of(dict(verdict, features=tuple(verdict["features"]),
                              expires=verdict["expires"] and
                              datetime.date.fromisoformat(verdict["expires"])))
                for verdict in in_tool] == wanted, (issuer, "the tool")


# Signed revocation lists: the vectors every implementation checks, every
# bit of a list flipped, genuine signatures of values that are not the
# list's, the rules of a body's lines, and random lists across Python, C#
# and Pascal.

def revocation_vectors():
    """The revocation lines of known_answers.txt by ID: each field's values,
    a list of one but for tampered."""
    vectors = {}
    for fields in KNOWN_LINES:
        if fields[0] == "revocation":
            vectors.setdefault(fields[1], {}).setdefault(fields[2], []).append(fields[3])
    return vectors


REVOCATIONS = revocation_vectors()
LIST_DOMAIN = "VornCrypt revocation list".encode("ascii") + bytes(1)


def list_minute(text):
    made = datetime.datetime.strptime(text, "%Y-%m-%dT%H:%MZ").replace(tzinfo=datetime.timezone.utc)
    return int(made.timestamp()) // 60


def list_value(body, revision, count, minute, kind=0x80, spare=0):
    """The value a list signs, written out here from the format: kind,
    revision, count, minute and a spare byte, then the first half of
    SHA-256 over the domain text, those 14 bytes and the body."""
    head = (bytes([kind]) + revision.to_bytes(4, "big") + count.to_bytes(4, "big")
            + minute.to_bytes(4, "big") + bytes([spare]))
    return int.from_bytes(head + hashlib.sha256(LIST_DOMAIN + head + body).digest()[:16], "big")


def signed_list(library, body, value):
    """body with a genuine signature line of value under the known key."""
    return body + b"# signature " + signed_value(library, value).encode("ascii") + b"\n"


def vector_list(vector):
    return (bytes.fromhex(vector["body"][0]) + b"# signature "
            + vector["signature"][0].encode("ascii") + b"\n")


def vector_serials(vector):
    text = vector["serials"][0]
    return () if text == "-" else tuple(map(int, text.split(",")))


def test_revocation_vectors_are_all_there():
    assert set(REVOCATIONS) >= {"empty", "two"}
    for vector in REVOCATIONS.values():
        assert {"revision", "count", "minute", "serials", "body", "one_time", "value",
                "signature"} <= set(vector)
    assert len(REVOCATIONS["two"]["tampered"]) == 2


@pytest.mark.parametrize("vector_id", sorted(REVOCATIONS))
def test_revocation_known_answers(library, vector_id):
    vector = REVOCATIONS[vector_id]
    body = bytes.fromhex(vector["body"][0])
    revision, count = int(vector["revision"][0]), int(vector["count"][0])
    minute = list_minute(vector["minute"][0])
    value = int(vector["value"][0], 16)
    # The value as written out here, and its signature with the vector's
    # one-time number, are the vector's: the lists signed below are made
    # as the vendor makes them.
    assert list_value(body, revision, count, minute) == value
    assert library.pair_text(library.sign(KNOWN["private_key"], int(vector["one_time"][0], 16),
                                          value)) == vector["signature"][0]
    found = library.check_revocation_list(PUBLIC, vector_list(vector))
    assert (found.status, found.serials, found.revision, found.minute) == (
        "valid", vector_serials(vector), revision, minute)
    assert len(found.serials) == count
    assert found.made == datetime.datetime.strptime(vector["minute"][0], "%Y-%m-%dT%H:%MZ").replace(
        tzinfo=datetime.timezone.utc)
    assert library.check_revocation_list(f"{PUBLIC:x}", bytearray(vector_list(vector))) == found
    assert library.check_revocation_list(PUBLIC, body).status == "unsigned"
    for tampered in vector.get("tampered", []):
        assert library.check_revocation_list(PUBLIC, bytes.fromhex(tampered)) == (
            vorncrypt.RevocationList("invalid"))


def test_every_bit_of_a_list_flipped_is_refused(library):
    """A flip in the signature line's label, its LF or the LF before it
    leaves no signature line, so the list is unsigned; any other is
    invalid."""
    text = vector_list(REVOCATIONS["two"])
    line_at = len(text) - len(b"# signature ") - 133
    unsigned = {line_at - 1, len(text) - 1, *range(line_at, line_at + len(b"# signature "))}
    for bit in range(8 * len(text)):
        flipped = bytearray(text)
        flipped[bit // 8] ^= 1 << bit % 8
        wanted = "unsigned" if bit // 8 in unsigned else "invalid"
        assert library.check_revocation_list(PUBLIC, bytes(flipped)).status == wanted, bit


def test_genuine_signatures_of_values_that_are_not_the_lists_fail(library):
    """Signed by the vendor's own key, so only the value can make them fail:
    each of its 240 bits flipped (a digest byte among them), and values
    whose digest matches their head but whose kind, spare byte or count is
    not a list's."""
    vector = REVOCATIONS["two"]
    body = bytes.fromhex(vector["body"][0])
    value = int(vector["value"][0], 16)
    check = lambda value: library.check_revocation_list(PUBLIC, signed_list(library, body, value))
    assert check(value).serials == (17, 4294967295)
    for bit in range(240):
        assert check(value ^ 1 << bit).status == "invalid", bit
    facts = dict(revision=7, count=2, minute=list_minute("2027-03-01T17:45Z"))
    for change in [dict(kind=0x00), dict(kind=0x01), dict(kind=0x7F), dict(kind=0x81),
                   dict(kind=0xFF), dict(spare=1), dict(spare=0x80), dict(count=1), dict(count=3),
                   dict(count=0), dict(count=2**32 - 1)]:
        assert check(list_value(body, **(facts | change))).status == "invalid", change
    # Above 2**240 (and below ORDER), where no list's value lies.
    assert check(2**240 + (value >> 16)).status == "invalid"
    # A license's value signs no list, nor a list's a license.
    license_value = int(LICENSES["ascii"]["value"][0], 16)
    assert check(license_value).status == "invalid"
    assert library.check_license(PUBLIC, "x", signed_value(library, value)) is None


# Bodies and what a checker reads in them, each signed with the count of
# serials it has (or, for one refused, the lines that look like serials).
LIST_BODIES = [
    (b"", ()),
    (b"\n", ()),
    (b"17\n", (17,)),
    (b"# a comment\n\n   \n\r\n17  \r\n0\n4294967295\n", (17, 0, 4294967295)),
    (b"0000000017\n", (17,)),
    (b"17\r\r \n", (17,)),
    (b"17\n17\n", (17, 17)),
    (b"#17\n# 18\n#\n", ()),
    (b"# signature " + b"0" * 132 + b"\n17\n", (17,)),
    (b"4294967296\n", None),
    (b"00000000017\n", None),
    (b" 17\n", None),
    (b"+17\n", None),
    (b"-1\n", None),
    (b"17a\n", None),
    (b"1 7\n", None),
    (b"17\t\n", None),
    (b"17\x00\n", None),
    (b"0x11\n", None),
    (b" # not a comment\n", None),
    ("\u0661\u0667\n".encode(), None),
    ("\uff11\uff17\n".encode(), None),
    (b"17\n\xff\n", None),
]


@pytest.mark.parametrize("body, serials", LIST_BODIES)
def test_the_lines_of_a_body(library, body, serials):
    count = len(serials) if serials is not None else len(re.findall(rb"^[^#\n][^\n]*$", body, re.M))
    found = library.check_revocation_list(PUBLIC, signed_list(library, body, list_value(
        body, 3, count, 1000)))
    if serials is None:
        assert found.status == "invalid"
    else:
        assert (found.status, found.serials, found.revision, found.minute) == (
            "valid", serials, 3, 1000)


LIST_PIECES = [b" ", b"\r", b"\t", b"#", b"+", b"-", b"a", b"\0", "\u0661".encode(), b"0" * 9]


def random_list_body(rng):
    """Lines of serials, comments, blanks, and serials with a piece put
    into them, each perhaps with spaces and CRs before its LF."""
    lines = []
    for _ in range(rng.randrange(10)):
        serial = str(rng.choice([rng.randrange(2**32), 2**32 - 1, 2**32, 0])).encode()
        line = rng.choice([
            serial, serial, b"# " + bytes(rng.randrange(32, 127) for _ in range(rng.randrange(20))),
            b"", b" ", b"\r",
            serial[:(at := rng.randrange(len(serial) + 1))] + rng.choice(LIST_PIECES)
            + serial[at:]])
        lines.append(line + rng.choice([b"", b"", b" ", b"\r", b" \r", b"\r "]) + b"\n")
    return b"".join(lines)


def reference_serials(body):
    """The serials of a body by the format's rules written out here again,
    or None when a line is refused; and how many lines are neither blank
    nor a comment, the count a list is signed with so that only a line's
    rule can refuse it."""
    matches = [re.fullmatch(rb"([0-9]{1,10})[ \r]*", line) for line in body.split(b"\n")[:-1]
               if not re.fullmatch(rb"[ \r]*|#.*", line, re.S)]
    if all(match and int(match[1]) < 2**32 for match in matches):
        return tuple(int(match[1]) for match in matches), len(matches)
    return None, len(matches)


def random_lists(library, rng, count):
    """Random lists, each (text, status, serials, revision, minute) as a
    checker must find it: signed with the count of their serials, or with
    another one, or cut by a line."""
    lists = []
    for _ in range(count):
        body = random_list_body(rng)
        serials, lines = reference_serials(body)
        revision, minute = rng.choice([0, 2**32 - 1, rng.randrange(2**32)]), rng.randrange(2**32)
        signed_count = lines + rng.choice([0, 0, 0, 1])
        text = signed_list(library, body, list_value(body, revision, signed_count, minute))
        if body and rng.randrange(4) == 0:
            text = text[text.index(b"\n") + 1:]
            lists.append((text, "invalid", (), None, None))
        elif serials is None or signed_count != len(serials):
            lists.append((text, "invalid", (), None, None))
        else:
            lists.append((text, "valid", serials, revision, minute))
    return lists


def test_random_lists_check_as_their_lines_say(library, rng):
    lists = random_lists(library, rng, 300)
    assert sum(status == "valid" for _, status, *_ in lists) > 50
    for text, status, serials, revision, minute in lists:
        found = library.check_revocation_list(PUBLIC, text)
        assert (found.status, found.serials, found.revision, found.minute) == (
            status, serials, revision, minute), text


def test_a_checked_list_is_what_check_license_takes_as_revoked(library):
    d = KNOWN["private_key"]
    key = library.issue_license(d, "Ada", product=7, serial=17)
    other = library.issue_license(d, "Ada", product=7, serial=18)
    two = library.check_revocation_list(PUBLIC, vector_list(REVOCATIONS["two"]))
    assert library.check_license(PUBLIC, "Ada", key, revoked=two).status == "revoked"
    assert library.check_license(PUBLIC, "Ada", other, revoked=two).status == "valid"
    assert 17 in two and 18 not in two and list(two) == [17, 4294967295]
    body = bytes.fromhex(REVOCATIONS["two"]["body"][0])
    for text in body, bytes.fromhex(REVOCATIONS["two"]["tampered"][0]):
        refused = library.check_revocation_list(PUBLIC, text)
        assert refused.status in ("unsigned", "invalid")
        with pytest.raises(ValueError, match=refused.status):
            library.check_license(PUBLIC, "Ada", key, revoked=refused)
        with pytest.raises(ValueError):
            17 in refused


def test_a_list_under_a_public_key_of_no_use_is_invalid(library):
    text = vector_list(REVOCATIONS["two"])
    other = library.make_public_key(KNOWN["private_key"] + 1)
    for public_key in (None, 0, 1, 2**256, "", "xyz", other):
        assert library.check_revocation_list(public_key, text).status == "invalid", public_key
    for data in text.decode("ascii"), None, list(text):
        with pytest.raises(TypeError):
            library.check_revocation_list(PUBLIC, data)


def test_the_minute_of_a_list_is_any_32_bit_number(library):
    check = lambda minute: library.check_revocation_list(PUBLIC, signed_list(
        library, b"", list_value(b"", 1, 0, minute)))
    assert check(0).made == datetime.datetime(1970, 1, 1, tzinfo=datetime.timezone.utc)
    last = check(2**32 - 1)
    assert (last.status, last.minute) == ("valid", 2**32 - 1)
    with pytest.raises(OverflowError):
        last.made
    assert vorncrypt.RevocationList("invalid").made is None


def list_words(status, serials, revision, minute):
    """A checker's answer to a list in the words of the C# and Pascal
    programs."""
    if status != "valid":
        return status
    return f"valid {revision} {minute} " + (",".join(map(str, serials)) or "-")


def test_random_lists_check_alike_in_python_csharp_and_pascal(library, rng):
    lists = random_lists(library, rng, 200)
    wanted = [list_words(*case[1:]) for case in lists]
    found = [library.check_revocation_list(PUBLIC, text) for text, *_ in lists]
    assert [list_words(f.status, f.serials, f.revision, f.minute) for f in found] == wanted
    for variable in "VORNCRYPT_CSHARP_TEST", "VORNCRYPT_PASCAL_TEST":
        assert program_lines(variable, "--check-lists", PUBLIC,
                             [text.hex() for text, *_ in lists]) == wanted, variable


# Activation tokens: the vectors every implementation checks, every bit of
# a token flipped, tokens moved to another machine, name or key, the
# minute a lease ends, the machine's id from the platform's, and random
# tokens across Python, C# and Pascal.

def activation_vectors():
    """The activation lines of known_answers.txt by ID: each field's values,
    a list of one but for the lines a case has several of."""
    vectors = {}
    for fields in KNOWN_LINES:
        if fields[0] == "activation":
            vectors.setdefault(fields[1], {}).setdefault(fields[2], []).append(fields[3:])
    return vectors


ACTIVATIONS = activation_vectors()
TOKEN_DOMAIN = "VornCrypt activation token".encode("ascii") + bytes(1)
UTC = datetime.timezone.utc


def minute_of(text):
    return int(datetime.datetime.strptime(text, "%Y-%m-%dT%H:%MZ").replace(
        tzinfo=UTC).timestamp()) // 60


def at_minute(minute):
    return datetime.datetime(1970, 1, 1, tzinfo=UTC) + datetime.timedelta(minutes=minute)


def cooked_name_here(data):
    """The whole cooked name, written out here from its rule: spaces
    dropped, A-Z lowered, every other byte kept."""
    return bytes(c + 32 if 65 <= c <= 90 else c for c in data if c != 32)


def token_value(serial, seat, lease_end, key_pair, machine, name_bytes, kind=0x81, spare=bytes(3)):
    """The value a token signs, written out here from the format: kind,
    serial, seat, lease end and three zero bytes, then the first half of
    SHA-256 over the domain text, those 14 bytes, the key's r and s, the
    machine's id and the whole cooked name."""
    head = (bytes([kind]) + serial.to_bytes(4, "big") + seat.to_bytes(2, "big")
            + lease_end.to_bytes(4, "big") + spare)
    message = (TOKEN_DOMAIN + head + key_pair[0].to_bytes(32, "big")
               + key_pair[1].to_bytes(32, "big") + machine + cooked_name_here(name_bytes))
    return int.from_bytes(head + hashlib.sha256(message).digest()[:16], "big")


def machine_id_here(product, platform_id):
    """The machine's id written out here: SHA-256 of the domain text and
    its zero byte, the product in two bytes big-endian and the platform's
    id."""
    return hashlib.sha256(b"VornCrypt machine id\0" + product.to_bytes(2, "big")
                          + platform_id).hexdigest()


def vector_case(vector):
    """The name's bytes, the key, the machine's id and the token of a case."""
    return (bytes.fromhex(vector["name_bytes"][0][0]), vector["key"][0][0],
            vector["machine"][0][0], vector["token"][0][0])


def test_activation_vectors_are_all_there():
    assert set(ACTIVATIONS) >= {"ascii", "cp1252", "never"}
    for vector in ACTIVATIONS.values():
        assert {"name_bytes", "key", "product", "platform_id", "machine", "serial", "seat",
                "lease_ends", "one_time", "value", "token", "check"} <= set(vector)
    assert len(ACTIVATIONS["ascii"]["no_token"]) == 3


@pytest.mark.parametrize("vector_id", sorted(ACTIVATIONS))
def test_activation_known_answers(library, vector_id):
    vector = ACTIVATIONS[vector_id]
    name, key, machine, token = vector_case(vector)
    product = int(vector["product"][0][0])
    platform_id = bytes.fromhex(vector["platform_id"][0][0])
    facts = (int(vector["serial"][0][0]), int(vector["seat"][0][0]),
             minute_of(vector["lease_ends"][0][0]))
    # The id and the value as written out here, and the value's signature
    # with the vector's one-time number, are the vector's: the tokens
    # signed below are made as the key server makes them.
    assert machine_id_here(product, platform_id) == machine
    assert vorncrypt.machine_id(product, platform_id) == machine
    value = int(vector["value"][0][0], 16)
    assert token_value(*facts, library.assemble_keys(key), bytes.fromhex(machine), name) == value
    assert library.pair_text(library.sign(KNOWN["private_key"], int(vector["one_time"][0][0], 16),
                                          value)) == token
    encoding = vector["encoding"][0][0]
    text = name.decode(encoding)
    for now, status in vector["check"]:
        found = library.check_activation(PUBLIC, text, key, machine, token, encoding=encoding,
                                         now=at_minute(minute_of(now)))
        assert found == vorncrypt.Activation(status, *facts, token=token), now
        assert found.lease_ends == at_minute(facts[2])
    before_end = at_minute(facts[2] - 1)
    check = lambda name=name, key=key, machine=machine, token=token: library.check_activation(
        PUBLIC, name, key, machine, token, now=before_end).status
    for other, status in vector.get("other_name", []):
        assert check(name=bytes.fromhex(other)) == status, other
    for other, status in vector.get("other_key", []):
        assert check(key=other) == status, other
    for other, status in vector.get("other_machine", []):
        assert check(machine=other) == status, other
    for (other,) in vector.get("no_token", []):
        assert check(token=other) == "invalid", other
    assert check(machine=machine.upper()) == "valid"
    assert check(machine=bytes.fromhex(machine)) == "valid"
    assert check(token=token.upper()[:50] + " \n" + token.upper()[50:]) == "valid"
    for cut in token[:-1], token[:-66], "":
        assert check(token=cut) == "invalid"
    # A token is no license, nor a license key a token.
    assert check(token=key) == "invalid"
    assert library.check_license(PUBLIC, name, token) is None
    assert not library.check_key(PUBLIC, name, token)
    assert check(key="not a key") == "invalid"


def test_every_bit_of_a_token_flipped_fails(library):
    """Signed by the vendor's own key, so only the value can make them
    fail: each of its 240 bits flipped; and the token's own pair with each
    bit of r or s flipped."""
    vector = ACTIVATIONS["ascii"]
    name, key, machine, token = vector_case(vector)
    value = int(vector["value"][0][0], 16)
    before_end = at_minute(minute_of(vector["lease_ends"][0][0]) - 1)
    check = lambda token: library.check_activation(PUBLIC, name, key, machine, token,
                                                   now=before_end).status
    assert check(signed_value(library, value)) == "valid"
    for bit in range(240):
        assert check(signed_value(library, value ^ 1 << bit)) == "invalid", bit
    r, s = library.assemble_keys(token)
    for bit in range(256):
        assert check(library.pair_text((r ^ 1 << bit, s))) == "invalid", ("r", bit)
        assert check(library.pair_text((r, s ^ 1 << bit))) == "invalid", ("s", bit)
    # Above 2**240 (and below ORDER), where no token's value lies.
    assert check(signed_value(library, 2**240 + (value >> 16))) == "invalid"
    # Values whose digest matches their head, but whose kind is no token's
    # or whose three zero bytes are not.
    facts = (int(vector["serial"][0][0]), int(vector["seat"][0][0]),
             minute_of(vector["lease_ends"][0][0]), library.assemble_keys(key),
             bytes.fromhex(machine), name)
    assert check(signed_value(library, token_value(*facts))) == "valid"
    for change in [dict(kind=0x80), dict(kind=0x01), dict(kind=0x82), dict(kind=0x00),
                   dict(spare=b"\0\0\1"), dict(spare=b"\x80\0\0"), dict(spare=b"\0\xff\0")]:
        assert check(signed_value(library, token_value(*facts, **change))) == "invalid", change


def test_a_token_for_machine_a_fails_on_machine_b(library, rng):
    d = KNOWN["private_key"]
    for _ in range(4):
        name = "n" + "".join(rng.choice(WINDOWS_1252_CHARACTERS) for _ in range(rng.randrange(30)))
        key = library.issue_license(d, name, product=7, seats=5, serial=rng.randrange(2**32))
        machine_a = rng.randbytes(32)
        lease_end = rng.randrange(1, 2**32)
        token = signed_value(library, token_value(3, 2, lease_end, library.assemble_keys(key),
                                                  machine_a, name.encode()))
        on = lambda machine: library.check_activation(PUBLIC, name, key, machine, token,
                                                      now=at_minute(lease_end - 1)).status
        assert on(machine_a) == "valid"
        for bit in range(256):
            machine_b = (int.from_bytes(machine_a, "big") ^ 1 << bit).to_bytes(32, "big")
            assert on(machine_b) == "invalid", bit
    # Two products on one machine see two ids, and a token for one fails on
    # the other.
    platform = b"0123456789abcdef0123456789abcdef"
    assert vorncrypt.machine_id(7, platform) != vorncrypt.machine_id(8, platform)


def test_a_token_holds_until_the_minute_its_lease_ends(library, rng):
    d = KNOWN["private_key"]
    key = library.issue_license(d, "Ada Lovelace", product=7, serial=11)
    machine = rng.randbytes(32)
    pair = library.assemble_keys(key)
    # A datetime ends with the year 9999, before the 32 bits of a lease's end.
    last = minute_of("9999-12-31T23:59Z")
    for lease_end in [1, last] + [rng.randrange(2, last) for _ in range(4)]:
        token = signed_value(library, token_value(11, 1, lease_end, pair, machine,
                                                  b"Ada Lovelace"))
        on = lambda now: library.check_activation(PUBLIC, "Ada Lovelace", key, machine, token,
                                                  now=now).status
        end = at_minute(lease_end)
        assert on(end - datetime.timedelta(minutes=1)) == "valid", lease_end
        assert on(end - datetime.timedelta(microseconds=1)) == "valid", lease_end
        assert on(end) == "lease_ended", lease_end
        assert on(end + datetime.timedelta(seconds=59)) == "lease_ended", lease_end
        assert on(at_minute(0)) == "valid", lease_end
        # The same minute in another zone is the same minute.
        assert on((end - datetime.timedelta(seconds=1)).astimezone(
            datetime.timezone(datetime.timedelta(hours=-5, minutes=-30)))) == "valid", lease_end
    # Now is the host clock's unless given, and must carry its zone.
    now = datetime.datetime.now(UTC)
    minute = int(now.timestamp()) // 60
    for lease_end, status in (minute + 2, "valid"), (minute - 1, "lease_ended"):
        token = signed_value(library, token_value(11, 1, lease_end, pair, machine,
                                                  b"Ada Lovelace"))
        assert library.check_activation(PUBLIC, "Ada Lovelace", key, machine,
                                        token).status == status
    with pytest.raises(ValueError, match="aware"):
        library.check_activation(PUBLIC, "Ada", key, machine, token, now=datetime.datetime(2027, 1, 1))
    with pytest.raises(TypeError):
        library.check_activation(PUBLIC, "Ada", key, machine, token, now=datetime.date(2027, 1, 1))


def test_what_is_no_token_name_key_or_public_key_checks_invalid(library):
    vector = ACTIVATIONS["cp1252"]
    name, key, machine, token = vector_case(vector)
    text = name.decode("windows-1252")
    before_end = at_minute(minute_of(vector["lease_ends"][0][0]) - 1)
    check = lambda public=PUBLIC, name=text, key=key, token=token: library.check_activation(
        public, name, key, machine, token, encoding="windows-1252", now=before_end).status
    assert check() == "valid"
    other = library.make_public_key(KNOWN["private_key"] + 1)
    for public in None, 0, 1, 2**256, "", "xyz", other, f"{PUBLIC:X}":
        assert check(public=public) == ("valid" if public == f"{PUBLIC:X}" else "invalid"), public
    assert check(name=None) == check(key=None) == check(token=None) == "invalid"
    assert check(name="Łukasz") == "invalid"
    # r or s moved up by ORDER recovers the same value, but is no signature.
    r, s = library.assemble_keys(token)
    for moved in (r + ORDER, s), (r, s + ORDER), (0, s):
        assert check(token=library.pair_text(moved)) == "invalid", moved
    # The key's pair is held to the same rule, even under a token genuinely
    # made for it: r moved up by ORDER, or zero, is no license's pair.
    r, s = library.assemble_keys(key)
    facts = (int(vector["serial"][0][0]), int(vector["seat"][0][0]),
             minute_of(vector["lease_ends"][0][0]))
    for moved in (r + ORDER, s), (0, s), (r, s + ORDER):
        made_for_it = signed_value(library, token_value(*facts, moved, bytes.fromhex(machine), name))
        assert check(key=library.pair_text(moved), token=made_for_it) == "invalid", moved
    assert check(token=signed_value(library, token_value(*facts, (r, s), bytes.fromhex(machine),
                                                         name))) == "valid"


@pytest.mark.parametrize("machine, error", [
    ("0" * 63, ValueError), ("0" * 65, ValueError), ("g" * 64, ValueError),
    (" " + "0" * 63, ValueError), (bytes(31), ValueError), (bytes(33), ValueError),
    (None, TypeError), (7, TypeError)])
def test_a_machine_id_that_is_none_is_refused(library, machine, error):
    _, key, _, token = vector_case(ACTIVATIONS["ascii"])
    with pytest.raises(error):
        library.check_activation(PUBLIC, "Ada Lovelace", key, machine, token)


def platform_id_here():
    """The platform's id as this test reads it, apart from the module: the
    first non-empty first line of the two files."""
    for path in "/etc/machine-id", "/var/lib/dbus/machine-id":
        try:
            line = Path(path).read_bytes().split(b"\n")[0]
        except OSError:
            continue
        if line.strip(b" \t\r"):
            return line.rstrip(b" \t\r")
    return None


@pytest.mark.skipif(sys.platform == "win32", reason="the registry's MachineGuid is not read here")
def test_this_machines_id_is_made_of_the_platforms(tmp_path, monkeypatch):
    here = platform_id_here()
    if here is None:
        with pytest.raises(OSError, match="platform_id"):
            vorncrypt.machine_id(7)
    else:
        assert vorncrypt.machine_id(7) == machine_id_here(7, here)
        assert vorncrypt.machine_id(8) == machine_id_here(8, here) != vorncrypt.machine_id(7)
    first, second = tmp_path / "machine-id", tmp_path / "dbus-machine-id"
    monkeypatch.setattr(vorncrypt, "_MACHINE_ID_FILES", (str(first), str(second)))
    second.write_bytes(b"second\n")
    for content, platform in [(None, b"second"), (b"", b"second"), (b"\n", b"second"),
                              (b" \t\r\n", b"second"), (b"first", b"first"),
                              (b"first \t\r\r\nmore\n", b"first"), (b" first\n", b" first"),
                              (b"fi rst\n", b"fi rst"), (b"\xff\x00first\n", b"\xff\x00first")]:
        if content is None:
            first.unlink(missing_ok=True)
        else:
            first.write_bytes(content)
        assert vorncrypt.machine_id(65535) == machine_id_here(65535, platform), content
    second.unlink()
    first.write_bytes(b"\n")
    with pytest.raises(OSError, match="platform_id"):
        vorncrypt.machine_id(7)
    # The program's own id takes the platform's place, as text or bytes.
    assert vorncrypt.machine_id(7, "MACHINE-ID:älice") == machine_id_here(
        7, "MACHINE-ID:älice".encode())
    assert vorncrypt.machine_id(0, b"") == machine_id_here(0, b"")


@pytest.mark.parametrize("product, platform_id, error", [
    (-1, b"x", ValueError), (65536, b"x", ValueError), (1.0, b"x", TypeError),
    (True, b"x", TypeError), (7, 12, TypeError), (7, ["x"], TypeError)])
def test_machine_id_refuses_what_is_no_product_or_id(product, platform_id, error):
    with pytest.raises(error):
        vorncrypt.machine_id(product, platform_id)


def random_tokens(library, rng, count):
    """Random cases, each (NAME_HEX KEY MACHINE TOKEN MINUTE, and the answer
    a checker must give) in the words of the C# and Pascal programs: tokens
    checked before, at and after their lease's end, and tokens for another
    name, key or machine, or of a value that is no token."""
    d = KNOWN["private_key"]
    cases = []
    for _ in range(count):
        name = "n" + "".join(rng.choice(WINDOWS_1252_CHARACTERS + UTF8_ONLY_CHARACTERS)
                             for _ in range(rng.randrange(90)))
        key = library.issue_license(d, name, product=rng.randrange(65536), seats=5,
                                    serial=rng.randrange(2**32))
        machine = rng.randbytes(32)
        serial, seat = rng.randrange(2**32), rng.randrange(1, 65536)
        lease_end = rng.randrange(1, minute_of("9999-12-31T23:59Z"))
        value = token_value(serial, seat, lease_end, library.assemble_keys(key), machine,
                            name.encode())
        now = rng.choice([lease_end - 1, lease_end, lease_end + rng.randrange(1000),
                          rng.randrange(lease_end)])
        answer = f"{'valid' if now < lease_end else 'lease_ended'} {serial} {seat} {lease_end}"
        change = rng.choice([0, 0, 0, 1, 2, 3, 4])
        if change == 1:
            name += "x"
        elif change == 2:
            machine = bytes([machine[0] ^ 1 << rng.randrange(8)]) + machine[1:]
        elif change == 3:
            key = library.issue_license(d, name, product=1, serial=serial)
        elif change == 4:
            value ^= 1 << rng.randrange(240)
        token = signed_value(library, value)
        if change:
            answer = "invalid"
        grouped = "-".join(token[i:i + 4] for i in range(0, 132, 4)).upper()
        cases.append((f"{name.encode().hex()} {key} {machine.hex()} "
                      f"{rng.choice([token, grouped])} {now}", answer))
    return cases


def test_random_tokens_check_alike_in_python_csharp_and_pascal(library, rng):
    cases = random_tokens(library, rng, 120)
    words = [answer.split(" ")[0] for _, answer in cases]
    assert min(words.count("valid"), words.count("lease_ended"), words.count("invalid")) > 15
    wanted = [answer for _, answer in cases]
    in_python = []
    for line, _ in cases:
        name, key, machine, token, now = line.split(" ")
        found = library.check_activation(PUBLIC, bytes.fromhex(name), key, machine, token,
                                         now=at_minute(int(now)))
        in_python.append(found.status if found.status == "invalid" else
                         f"{found.status} {found.serial} {found.seat} {found.lease_end}")
    assert in_python == wanted
    for variable in "VORNCRYPT_CSHARP_TEST", "VORNCRYPT_PASCAL_TEST":
        assert program_lines(variable, "--check-tokens", PUBLIC,
                             [line for line, _ in cases]) == wanted, variable


@pytest.mark.skipif(sys.platform == "win32", reason="the registry's MachineGuid is not read here")
def test_this_machines_id_is_one_in_python_csharp_and_pascal():
    here = platform_id_here()
    for variable in "VORNCRYPT_CSHARP_TEST", "VORNCRYPT_PASCAL_TEST":
        for product in 0, 7, 65535:
            if here is not None:
                assert program_lines(variable, "--machine-id", str(product), []) == [
                    vorncrypt.machine_id(product)], variable
            assert program_lines(variable, "--machine-id", str(product), [],
                                 b"\xff container 1 ".hex()) == [
                vorncrypt.machine_id(product, b"\xff container 1 ")], variable


# Online activation: against a key server the test starts on a loopback
# port of its own over a SQLite file (stopped when its test ends), and
# against a stand-in server on loopback that answers what a real one must
# not, to see that nothing unchecked is stored.

SERVER_SECONDS = 15  # every request and the server's start wait this long at most


def admin_call(url, token, method, path, body=None):
    request = urllib.request.Request(url + path, method=method, headers={
        "Authorization": f"Bearer {token}", "Content-Type": "application/json"},
        data=None if body is None else json.dumps(body).encode())
    with urllib.request.urlopen(request, timeout=SERVER_SECONDS) as response:
        return json.loads(response.read())


class KeyServer:
    """vorncrypt-server on a free loopback port, over a SQLite file in
    folder, with a vendor's key of its own and an admin token that issues
    and reads."""

    def __init__(self, folder, *options):
        server = os.environ.get("VORNCRYPT_SERVER")
        if not server:
            pytest.skip("VORNCRYPT_SERVER names no key server")
        key = folder / "vendor.key"
        self.public = int(subprocess.run([tool(), "keygen", "--no-passphrase", str(key)],
                                         capture_output=True, text=True, check=True).stdout, 16)
        subprocess.run([server, "secret", str(folder / "order.secret")], check=True)
        subprocess.run([server, "token", "read,issue", str(folder / "admin.tokens")], check=True)
        self.admin = (folder / "admin.tokens").read_text().split(" ")[1].strip()
        self.log = open(folder / "server.log", "wb")
        self.process = subprocess.Popen(
            [server, "--key", str(key), "--order-secrets", str(folder / "order.secret"),
             "--admin-tokens", str(folder / "admin.tokens"), "--db", f"sqlite:{folder}/keys.db",
             "--listen", "127.0.0.1:0", *options], stdout=subprocess.PIPE, stderr=self.log)
        ready, _, _ = select.select([self.process.stdout], [], [], SERVER_SECONDS)
        line = self.process.stdout.readline().decode() if ready else ""
        port = re.search(r"127\.0\.0\.1:(\d+)$", line.strip())
        if not port:
            self.stop()
            pytest.fail(f"the key server did not start: {line!r}")
        self.url = f"http://127.0.0.1:{port[1]}"

    def license(self, name, seats, encoding="utf-8", license=True):
        """A key issued on the server by hand, and its serial."""
        body = {"name": name, "encoding": encoding, "license": license}
        if license:
            body.update(product=7, seats=seats)
        issued = admin_call(self.url, self.admin, "POST", "/v1/keys", body)["keys"][0]
        return issued["key"], issued.get("serial")

    def stop(self):
        if self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(timeout=SERVER_SECONDS)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        self.log.close()


@pytest.fixture
def key_server(tmp_path):
    servers = []

    def start(*options):
        servers.append(KeyServer(tmp_path, *options))
        return servers[-1]

    yield start
    for server in servers:
        server.stop()


def test_two_seats_a_third_refused_until_one_is_deactivated(library, key_server, tmp_path):
    server = key_server()
    key, serial = server.license("Ada Lovelace", 2)
    a, b, c = (vorncrypt.machine_id(7, f"machine {i}") for i in (1, 2, 3))
    activate = lambda machine, file: library.activate(
        server.url, server.public, "Ada Lovelace", key, machine, token_file=tmp_path / file)
    stored = lambda file: library.check_activation(server.public, "Ada Lovelace", key,
                                                   machine, (tmp_path / file).read_text())
    first = activate(a, "a.token")
    machine = a
    assert stored("a.token") == first
    assert (first.status, first.serial) == ("valid", serial)
    # A lease of 30 days, the server's default, to the minute.
    lease = first.lease_end - int(time.time()) // 60
    assert 30 * 1440 - 1 <= lease <= 30 * 1440 + 1
    second = activate(b, "b.token")
    assert {first.seat, second.seat} == {1, 2}
    with pytest.raises(vorncrypt.SeatsFull) as full:
        activate(c, "c.token")
    assert (full.value.status, full.value.seats, full.value.active) == (409, 2, 2)
    assert not (tmp_path / "c.token").exists()
    # Renewal keeps the seat, and stores the new token in the old's place.
    old = (tmp_path / "a.token").read_text()
    renewed = activate(a, "a.token")
    assert renewed.seat == first.seat and (tmp_path / "a.token").read_text() != old
    assert stored("a.token") == renewed
    assert sorted(p.name for p in tmp_path.glob("a.token*")) == ["a.token"]
    # Deactivation frees the seat at once, for the third machine.
    assert library.deactivate(server.url, "Ada Lovelace", key, a, old) == first.seat
    assert library.deactivate(server.url, "Ada Lovelace", key, a, old) is None
    third = activate(c, "c.token")
    machine = c
    assert third.seat == first.seat and stored("c.token") == third


def test_the_servers_refusals_carry_its_cause(library, key_server):
    server = key_server("--churn-limit", "1")
    key, _ = server.license("Grace Hopper", 3)
    plain, _ = server.license("Grace Hopper", 0, license=False)
    a, b = vorncrypt.machine_id(7, "a"), vorncrypt.machine_id(7, "b")
    activate = lambda name, key, machine, **options: library.activate(
        server.url, server.public, name, key, machine, **options)
    deactivate = lambda machine, token: library.deactivate(server.url, "Grace Hopper", key,
                                                           machine, token)
    refusals = [(lambda: activate("Grace Hopper", plain, a), 403, "not_a_license"),
                (lambda: activate("Ada Lovelace", key, a), 403, "invalid_key")]
    first, second = activate("Grace Hopper", key, a), activate("Grace Hopper", key, b)
    assert first.token != second.token
    # Each machine's own token is its proof, no other's; then the churn
    # limit: one seat freed by deactivation in a lease's time.
    refusals.append((lambda: deactivate(a, second.token), 403, "invalid_token"))
    for call, status, error in refusals:
        with pytest.raises(vorncrypt.ActivationRefused) as refused:
            call()
        assert (refused.value.status, refused.value.error) == (status, error)
        assert refused.value.reply["error"] == error
        assert not isinstance(refused.value, vorncrypt.SeatsFull)
    assert deactivate(a, first.token) == first.seat
    with pytest.raises(vorncrypt.ActivationRefused) as refused:
        deactivate(b, second.token)
    assert (refused.value.status, refused.value.error) == (429, "churn_limit")
    # The program's own mistakes go nowhere.
    with pytest.raises(LookupError):
        activate("Grace Hopper", key, a, encoding="no-such")
    with pytest.raises(ValueError):
        activate("Grace Hopper", key, "0" * 63)


def test_a_license_for_windows_1252_bytes_activates_in_that_encoding(library, key_server):
    server = key_server()
    key, _ = server.license("Jürgen Größ", 1, encoding="windows-1252")
    machine = vorncrypt.machine_id(513, "Windows box")
    found = library.activate(server.url, server.public, "Jürgen Größ".encode("windows-1252"),
                             key, machine, encoding="windows-1252")
    assert found.status == "valid"
    assert library.check_activation(server.public, "Jürgen Größ", key, machine, found.token,
                                    encoding="windows-1252") == found
    with pytest.raises(vorncrypt.ActivationRefused) as refused:
        library.activate(server.url, server.public, "Jürgen Größ", key, machine)
    assert refused.value.error == "invalid_key"


class StandIn:
    """A stand-in for the key server on loopback that gives each request
    the next of its answers (status, body) and keeps what it was sent."""

    def __init__(self, answers):
        import http.server
        import threading
        self.answers, self.requests = list(answers), []
        stand_in = self

        class Handler(http.server.BaseHTTPRequestHandler):
            def answer(self):
                body = self.rfile.read(int(self.headers["Content-Length"]))
                stand_in.requests.append((self.command, self.path, json.loads(body)))
                status, reply = stand_in.answers.pop(0)
                self.send_response(status)
                self.send_header("Content-Length", str(len(reply)))
                self.end_headers()
                self.wfile.write(reply)

            do_POST = do_DELETE = answer

            def log_message(self, *arguments):
                pass

        self.server = http.server.HTTPServer(("127.0.0.1", 0), Handler)
        self.server.timeout = SERVER_SECONDS
        self.thread = threading.Thread(target=self.server.serve_forever, daemon=True)
        self.thread.start()
        self.url = f"http://127.0.0.1:{self.server.server_port}/"

    def stop(self):
        self.server.shutdown()
        self.server.server_close()
        self.thread.join(SERVER_SECONDS)


def test_an_answer_that_is_no_valid_token_for_this_machine_is_never_stored(library, tmp_path):
    vector = ACTIVATIONS["ascii"]
    name, key, machine, _ = vector_case(vector)
    lease_end = int(time.time()) // 60 + 60
    pair = library.assemble_keys(key)
    for_machine = lambda machine, lease_end=lease_end: signed_value(library, token_value(
        1, 1, lease_end, pair, bytes.fromhex(machine), name))
    answer = lambda token: (200, json.dumps({"token": token, "seat": 1}).encode())
    other = vector["other_machine"][0][0]
    ended = for_machine(machine, int(time.time()) // 60)
    stand_in = StandIn([answer(for_machine(other)), answer(ended), (200, b"[]"), (200, b"{}"),
                        (409, b'{"error":"seats_full","seats":5,"active":5}'),
                        (503, b"busy"), answer(for_machine(machine)),
                        (200, b'{"freed":true,"seat":4}'), (200, b'{"freed":false}')])
    stored = tmp_path / "token"
    activate = lambda: library.activate(stand_in.url, PUBLIC, name, key, machine.upper(),
                                        token_file=stored)
    try:
        # Another machine's token, and one whose lease has ended.
        for wrong in "invalid", "lease_ended":
            with pytest.raises(ValueError, match=wrong):
                activate()
        for _ in range(2):
            with pytest.raises(ValueError, match="JSON object|no token"):
                activate()
        assert not stored.exists() and list(tmp_path.iterdir()) == []
        with pytest.raises(vorncrypt.SeatsFull) as full:
            activate()
        assert (full.value.seats, full.value.active) == (5, 5)
        with pytest.raises(vorncrypt.ActivationRefused) as refused:
            activate()
        assert (refused.value.status, refused.value.error, refused.value.reply) == (503, None, {})
        found = activate()
        assert stored.read_text() == found.token + "\n" and found.lease_end == lease_end
        assert library.deactivate(stand_in.url, name, key, machine, found.token) == 4
        assert library.deactivate(stand_in.url, name, key, machine, found.token) is None
    finally:
        stand_in.stop()
    # What went out: the route, the name as text with its encoding, the
    # key as given and the machine's id in lower case; the token to
    # deactivate.
    sent = {"name": "Ada Lovelace", "encoding": "utf-8", "key": key, "machine": machine}
    assert stand_in.requests[0] == ("POST", "/v1/activations", sent)
    assert len(stand_in.requests) == 9
    assert stand_in.requests[-1] == ("DELETE", "/v1/activations", dict(sent, token=found.token))


def test_a_server_out_of_reach_is_an_os_error(library):
    import socket
    with socket.socket() as unused:
        unused.bind(("127.0.0.1", 0))
        port = unused.getsockname()[1]
    _, key, machine, _ = vector_case(ACTIVATIONS["ascii"])
    with pytest.raises(OSError):
        library.activate(f"http://127.0.0.1:{port}", PUBLIC, "Ada Lovelace", key, machine,
                         timeout=SERVER_SECONDS)


def csharp_online(*arguments):
    return program_lines("VORNCRYPT_CSHARP_TEST", *arguments[:2], [], *arguments[2:])


def test_the_csharp_client_activates_against_the_key_server(library, key_server, tmp_path):
    server = key_server()
    key, serial = server.license("Zoë Ångström", 2)
    a, b, c = (vorncrypt.machine_id(7, f"machine {i}") for i in (1, 2, 3))
    public = f"{server.public:x}"
    activate = lambda machine: csharp_online("--activate", server.url, public, "utf-8",
                                             "Zoë Ångström", key, machine,
                                             str(tmp_path / machine))
    stored = lambda machine: library.check_activation(server.public, "Zoë Ångström", key,
                                                      machine, (tmp_path / machine).read_text())
    seats = {}
    for machine in a, b:
        [answer] = activate(machine)
        found = stored(machine)
        assert answer == f"valid {serial} {found.seat} {found.lease_end}"
        seats[machine] = found.seat
    assert sorted(seats.values()) == [1, 2]
    assert activate(c) == ["seats_full 2 2"] and not (tmp_path / c).exists()
    token = (tmp_path / a).read_text().strip()
    deactivate = lambda machine, token: csharp_online("--deactivate", server.url, "utf-8",
                                                      "Zoë Ångström", key, machine, token)
    assert deactivate(b, token) == ["refused 403 invalid_token"]
    assert deactivate(a, token) == [f"freed {seats[a]}"]
    assert deactivate(a, token) == ["none"]
    assert activate(c) == [f"valid {serial} {seats[a]} {stored(c).lease_end}"]
    assert activate("0" * 64)[0].startswith("seats_full")
    assert csharp_online("--activate", server.url, public, "utf-8", "Zoë Ångström",
                         "not a key", a, str(tmp_path / "x")) == ["refused 403 invalid_key"]


def test_the_csharp_client_never_stores_an_answer_that_is_no_valid_token(library, tmp_path):
    name, key, machine, _ = vector_case(ACTIVATIONS["ascii"])
    lease_end = int(time.time()) // 60 + 60
    pair = library.assemble_keys(key)
    token_for = lambda machine, lease_end=lease_end: signed_value(library, token_value(
        1, 1, lease_end, pair, bytes.fromhex(machine), name))
    answer = lambda token: (200, json.dumps({"token": token, "seat": 1}).encode())
    other = ACTIVATIONS["ascii"]["other_machine"][0][0]
    good = token_for(machine)
    stand_in = StandIn([answer(token_for(other)), answer(token_for(machine, lease_end - 61)),
                        (200, b"[]"), (503, b"busy"), answer(good)])
    stored = tmp_path / "token"
    activate = lambda: csharp_online("--activate", stand_in.url, f"{PUBLIC:x}", "utf-8",
                                     "Ada Lovelace", key, machine, str(stored))
    try:
        for wrong in "Invalid", "LeaseEnded", "no token|no JSON object":
            [answer_line] = activate()
            assert re.match(f"wrong .*({wrong})", answer_line), answer_line
            assert list(tmp_path.iterdir()) == []
        assert activate() == ["refused 503 "]
        assert activate() == [f"valid 1 1 {lease_end}"] and stored.read_text() == good + "\n"
    finally:
        stand_in.stop()
    assert stand_in.requests[0] == ("POST", "/v1/activations", {
        "name": "Ada Lovelace", "encoding": "utf-8", "key": key, "machine": machine})
