"""The Python binding against the built library: the fixed answers, the
equations signatures and shared values obey on random inputs, the checksum
against one written out here again, and every refusal."""

import importlib.util
import os
import random
import shutil
from pathlib import Path

import pytest

import vorncrypt
from vorncrypt import ORDER, Library

HERE = Path(__file__).resolve().parent

KNOWN = {
    name: int(value, 16)
    for name, value in (
        line.split()
        for line in (HERE.parent / "known_answers.txt").read_text().splitlines()
        if line.strip() and not line.startswith("#")
    )
}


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
    assert library.recover(unusable, pair) == 0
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


def test_pair_text_puts_s_first(library):
    assert library.pair_text((0xA, 1)) == "01000101000a"
    assert library.pair_text((0, 0)) == "0000"
    assert library.pair_text((0x12345, 0)) == "000223450001"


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


def test_library_is_found_next_to_the_module(tmp_path):
    installed = tmp_path / "installed"
    installed.mkdir()
    shutil.copy(HERE / "vorncrypt.py", installed)
    shutil.copy(library_path(), installed / vorncrypt._library_name())
    module = load_module_from(installed)
    assert module.Library().calc_user_crc("abc") == 0x4DFC7F47

    alone = tmp_path / "a" / "b" / "alone"
    alone.mkdir(parents=True)
    shutil.copy(HERE / "vorncrypt.py", alone)
    with pytest.raises(FileNotFoundError):
        load_module_from(alone).Library()
    with pytest.raises(OSError):
        Library(tmp_path / "nothing" / vorncrypt._library_name())
