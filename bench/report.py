#!/usr/bin/env python3
"""Turns Google Benchmark's JSON (run with repetitions) into tables: every
benchmark's median time and rate; the library's operations as time divided
by each peer's that does the same job, with the targets; each engine's
ladder in thousands of cycles, with its target; and, when given the Windows
DLLs' timings, the 32- and the 64-bit DLL under wine beside the Linux
library, each divided by it, with the targets; when given the
tool's issuing rates, keys issued in one process beside a loop of one
process a key; when given the tool's license rates, license keys issued and
checked in bulk beside plain keys. Ratios carry from one machine to
another; absolute times do not.

When given the WebAssembly module's timings in node too, the module beside
libsodium-wrappers' Ed25519 in the same process, and beside the Linux
library.

Usage: report.py RESULTS.json [DLL32_TIMINGS.txt DLL64_TIMINGS.txt [WASM_TIMINGS.txt
                 [ISSUING_RATES.txt [LICENSE_RATES.txt]]]]"""
import json
import sys

ED25519_SIGN = "libsodium/Ed25519/Sign"
ED25519_VERIFY = "libsodium/Ed25519/Verify"
X25519 = "libsodium/X25519/Derive"
ZLIB = "zlib/crc32/64KiB"

# Each operation, its peers in order, and the target for the first: time
# divided by that peer's at most this.
COMPARISONS = [
    ("VornCrypt/Sign", [ED25519_SIGN, "OpenSSL/ECDSA-sect233k1/Sign",
                        "OpenSSL/ECDSA-sect283k1/Sign"], 0.32),
    ("VornCrypt/MakePublicKey", [ED25519_SIGN, "OpenSSL/ECDSA-sect233k1/Sign",
                                 "OpenSSL/ECDSA-sect283k1/Sign"], 0.32),
    ("VornCrypt/Verify", [ED25519_VERIFY, "OpenSSL/ECDSA-sect233k1/Verify",
                          "OpenSSL/ECDSA-sect283k1/Verify"], 0.35),
    ("VornCrypt/DecodePublic", [ED25519_VERIFY, "OpenSSL/ECDSA-sect233k1/Verify",
                                "OpenSSL/ECDSA-sect283k1/Verify"], None),
    ("VornCrypt/DecodeSecret", [X25519, "OpenSSL/ECDH-sect283k1/Derive"], 0.55),
    ("VornCrypt/EncodeSecret", [X25519, "OpenSSL/ECDH-sect283k1/Derive"], 0.65),
    ("VornCrypt/DoCRCData/64KiB", [ZLIB], 1.0),
    ("Primitives/CrcBySlicing/64KiB", [ZLIB], None),
]

# The ladder of each engine in thousands of cycles at the clock the run
# reports, below the best published binary-curve figure (GLS254's).
LADDER_KCYCLES = 31.6

# Each DLL under wine against the Linux library: time divided by its at
# most this, on the operations a vendor's program and its tool spend on.
DLL_TARGETED = ("VornCrypt/MakePublicKey", "VornCrypt/Sign", "VornCrypt/Verify",
                "VornCrypt/DecodeSecret", "VornCrypt/EncodeSecret")
DLL_TARGETS = {"32-bit": 1.5, "64-bit": 1.1}

# Names a second issued in one process, at least this many times the rate
# of a loop of single calls.
BATCH_TARGET = 50


def medians(report):
    """The median time of each benchmark, in the order the benchmarks were
    registered (the run shuffles their repetitions), and the number of
    repetitions."""
    entries = sorted((entry for entry in report["benchmarks"]
                      if entry.get("aggregate_name") == "median"),
                     key=lambda entry: (entry["family_index"],
                                        entry["per_family_instance_index"]))
    times = {}
    for entry in entries:
        scale = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}[entry["time_unit"]]
        times[entry["run_name"]] = entry["real_time"] * scale
    repetitions = entries[0]["repetitions"] if entries else 0
    return times, repetitions


def readable(seconds):
    for unit, scale in (("s", 1.0), ("ms", 1e-3), ("µs", 1e-6)):
        if seconds >= scale:
            return f"{seconds / scale:.3g} {unit}"
    return f"{seconds / 1e-9:.3g} ns"


def verdict(ratio, bound):
    if bound is None:
        return ""
    return f"≤ {bound}: {'met' if ratio <= bound else 'missed'}"


def print_medians(times):
    print("| benchmark | median | per second |")
    print("|---|---|---|")
    for name, seconds in times.items():
        print(f"| {name} | {readable(seconds)} | {1 / seconds:,.0f} |")


def print_ratios(times):
    print("| operation | peer | time ÷ peer's | target |")
    print("|---|---|---|---|")
    for name, peers, target in COMPARISONS:
        if name not in times:
            continue
        for i, peer in enumerate(p for p in peers if p in times):
            ratio = times[name] / times[peer]
            print(f"| {name if i == 0 else ''} | {peer} | {ratio:.2f} | "
                  f"{verdict(ratio, target) if i == 0 else ''} |")


def print_ladders(times, mhz):
    print("| ladder | median | kcycles at the clock | target |")
    print("|---|---|---|---|")
    for name, seconds in times.items():
        if not name.startswith("Curve/Ladder/"):
            continue
        kcycles = seconds * mhz * 1e3
        print(f"| {name} | {readable(seconds)} | {kcycles:.1f} | "
              f"< {LADDER_KCYCLES}: {'met' if kcycles < LADDER_KCYCLES else 'missed'} |")


def print_dlls(times, path32, path64):
    dlls = {"32-bit": read_timings(path32), "64-bit": read_timings(path64)}
    print("| operation | Linux library | 32-bit DLL under wine | ÷ Linux | target "
          "| 64-bit DLL under wine | ÷ Linux | target |")
    print("|---|---|---|---|---|---|---|---|")
    for name in dlls["64-bit"]:
        if name not in times:
            continue
        cells = [name, readable(times[name])]
        for width, timings in dlls.items():
            if name not in timings:
                cells += ["", "", ""]
                continue
            ratio = timings[name] / times[name]
            target = DLL_TARGETS[width] if name in DLL_TARGETED else None
            cells += [readable(timings[name]), f"{ratio:.2f}", verdict(ratio, target)]
        print("| " + " | ".join(cells) + " |")


# The module's operations in node and the peer that does the same job there.
WASM_PEERS = {"VornCrypt/Sign": "libsodium/Ed25519/Sign",
              "VornCrypt/Verify": "libsodium/Ed25519/Verify"}


def read_timings(path):
    """name nanoseconds lines, as seconds by name."""
    with open(path) as file:
        return {name: float(nanoseconds) * 1e-9
                for name, nanoseconds in (line.split() for line in file)}


def print_wasm(times, path):
    node = read_timings(path)
    print("| operation | wasm in node | libsodium.js Ed25519 | time ÷ libsodium.js's "
          "| Linux library | wasm ÷ Linux |")
    print("|---|---|---|---|---|---|")
    for name, peer in WASM_PEERS.items():
        if name not in node or peer not in node:
            continue
        native, ratio = "", ""
        if name in times:
            native, ratio = readable(times[name]), f"{node[name] / times[name]:.2f}"
        print(f"| {name} | {readable(node[name])} | {readable(node[peer])} | "
              f"{node[name] / node[peer]:.2f} | {native} | {ratio} |")


def print_issuing(path):
    with open(path) as file:
        per_name = {name: float(seconds) for name, seconds in map(str.split, file)}
    batch, loop = per_name["vorncrypt/sign-batch"], per_name["vorncrypt/sign-loop"]
    ratio = loop / batch
    print("| issuing keys | per name | names a second | rate ÷ the loop's | target |")
    print("|---|---|---|---|---|")
    print(f"| sign KEYFILE - (one process) | {readable(batch)} | {1 / batch:,.0f} | "
          f"{ratio:,.0f} | ≥ {BATCH_TARGET}: {'met' if ratio >= BATCH_TARGET else 'missed'} |")
    print(f"| sign KEYFILE NAME (a process a name) | {readable(loop)} | {1 / loop:,.0f} | 1 | |")


# A license costs a digest beside the signature: issuing and checking in
# bulk should stay within this factor of plain keys.
LICENSE_TARGET = 1.5


def print_licenses(path):
    per_name = read_timings(path)
    print("| in bulk, per name | plain key | license key | license ÷ plain | target |")
    print("|---|---|---|---|---|")
    for what, command in (("issuing", "sign"), ("checking", "verify")):
        plain, license = per_name[f"vorncrypt/plain-{command}"], per_name[f"vorncrypt/license-{command}"]
        ratio = license / plain
        print(f"| {what} ({command} -) | {readable(plain)} | {readable(license)} | {ratio:.2f} | "
              f"{verdict(ratio, LICENSE_TARGET)} |")


# A token is checked beside its license at every start of a program: its
# check may cost at most this many times the license's.
TOKEN_TARGET = 1.5


def print_tokens(times, license_rates, wasm_timings):
    print("| a check | license key | activation token | token ÷ license | target |")
    print("|---|---|---|---|---|")
    license, token = times["Helper/LicenseCheck"], times["Helper/TokenCheck"]
    print(f"| the C helper, in the program | {readable(license)} | {readable(token)} | "
          f"{token / license:.2f} | {verdict(token / license, TOKEN_TARGET)} |")
    if license_rates:
        per = read_timings(license_rates)
        license, token = per["vorncrypt/license-verify-one"], per["vorncrypt/token-check-one"]
        print(f"| the tool, a process a check (verify, activation check) | {readable(license)} | "
              f"{readable(token)} | {token / license:.2f} | {verdict(token / license, TOKEN_TARGET)} |")
    node = read_timings(wasm_timings) if wasm_timings else {}
    if "VornCrypt/TokenCheck" in node:
        license, token = node["VornCrypt/LicenseCheck"], node["VornCrypt/TokenCheck"]
        print(f"| the JavaScript package in node (checkLicense, checkActivation) | {readable(license)} | "
              f"{readable(token)} | {token / license:.2f} | {verdict(token / license, TOKEN_TARGET)} |")


def main(results, dll32_timings=None, dll64_timings=None, wasm_timings=None, issuing_rates=None,
         license_rates=None):
    with open(results) as file:
        report = json.load(file)
    times, repetitions = medians(report)
    context = report["context"]
    print(f"{context['num_cpus']} CPUs at {context['mhz_per_cpu']} MHz, "
          f"{context['date']}; medians of {repetitions} repetitions, shuffled")
    print()
    print_medians(times)
    print()
    print_ratios(times)
    print()
    print_ladders(times, float(context["mhz_per_cpu"]))
    if dll32_timings and dll64_timings:
        print()
        print_dlls(times, dll32_timings, dll64_timings)
    if wasm_timings:
        print()
        print_wasm(times, wasm_timings)
    if issuing_rates:
        print()
        print_issuing(issuing_rates)
    if license_rates:
        print()
        print_licenses(license_rates)
    if "Helper/TokenCheck" in times:
        print()
        print_tokens(times, license_rates, wasm_timings)


if __name__ == "__main__":
    main(*sys.argv[1:])
