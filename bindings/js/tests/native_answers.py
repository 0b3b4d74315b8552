"""The native library's answers to the cases the JavaScript tests send, one
JSON object a line on standard input, one a line back: the module must give
the same. Numbers are hex strings; texts are lists of byte values.

Usage: native_answers.py LIBRARY
"""

import ctypes
import json
import sys


class Number(ctypes.Structure):
    _fields_ = [("word", ctypes.c_uint16 * 19)]


class Pair(ctypes.Structure):
    _fields_ = [("first", Number), ("second", Number)]


def number(hex_text):
    value = int(hex_text, 16)
    result = Number()
    for i in range(16):
        result.word[1 + i] = (value >> (16 * i)) & 0xFFFF
        if result.word[1 + i]:
            result.word[0] = i + 1
    return result


def hex_of(record):
    return format(sum(record.word[1 + i] << (16 * i) for i in range(record.word[0])), "x")


def pair_of(r, s):
    result = Pair()
    result.first, result.second = number(r), number(s)
    return result


def text(values):
    return bytes(values)


def answer(lib, case):
    op = case["op"]
    if op == "crc":
        return format(lib.CalcUserCRC(text(case["name"])) & 0xFFFFFFFF, "x")
    if op == "cookkey":
        source = text(case["text"])
        out = ctypes.create_string_buffer(len(source) + 1)
        lib.CookKey(out, source, len(source) + 1)
        return list(out.value)
    if op == "public":
        q = Number()
        lib.VornCrypt_MakePublicKey(ctypes.byref(q), ctypes.byref(number(case["d"])))
        return hex_of(q)
    if op == "sign":
        pair = Pair()
        lib.VornCrypt_Sign(ctypes.byref(number(case["d"])), ctypes.byref(number(case["k"])),
                           ctypes.byref(number(case["m"])), ctypes.byref(pair))
        return [hex_of(pair.first), hex_of(pair.second)]
    if op == "verify":
        return lib.VornCrypt_Verify(ctypes.byref(number(case["q"])), ctypes.byref(number(case["m"])),
                                    ctypes.byref(pair_of(case["r"], case["s"])))
    if op == "recover":
        m = Number()
        lib.VornCrypt_DecodePublic(ctypes.byref(number(case["q"])), ctypes.byref(m),
                                   ctypes.byref(pair_of(case["r"], case["s"])))
        return hex_of(m)
    if op == "encode":
        message, shared = Number(), number(case["e"])
        lib.VornCrypt_EncodeSecret(ctypes.byref(number(case["q"])), ctypes.byref(message),
                                   ctypes.byref(shared))
        return [hex_of(message), hex_of(shared)]
    if op == "decode":
        shared = Number()
        lib.VornCrypt_DecodeSecret(ctypes.byref(number(case["d"])),
                                   ctypes.byref(number(case["message"])), ctypes.byref(shared))
        return hex_of(shared)
    if op == "assemble":
        pair = Pair()
        if lib.AssembleKeys(ctypes.byref(pair), text(case["text"])) != 1:
            return None
        return [hex_of(pair.first), hex_of(pair.second)]
    raise ValueError(f"unknown case {op}")


def main():
    lib = ctypes.CDLL(sys.argv[1])
    lib.CalcUserCRC.restype = ctypes.c_uint32
    lib.CalcUserCRC.argtypes = [ctypes.c_char_p]
    lib.CookKey.argtypes = [ctypes.c_char_p, ctypes.c_char_p, ctypes.c_int32]
    lib.AssembleKeys.argtypes = [ctypes.c_void_p, ctypes.c_char_p]
    if lib.VornCrypt_Init() != 0:
        sys.exit("VornCrypt_Init failed")
    for line in sys.stdin:
        print(json.dumps(answer(lib, json.loads(line))))


main()
