#!/usr/bin/env python3
"""Turns Google Benchmark's JSON (run with repetitions) into one table:
operation, median time, operations per second, and the ratio to the peer
that does the same job. Ratios carry from one machine to another; absolute
times do not."""
import json
import sys

# Each of the library's operations and the peer it is held against.
PEERS = {
    "VornCrypt/DoCRCData/64KiB": "zlib/crc32/64KiB",
    "Primitives/CrcBySlicing/64KiB": "zlib/crc32/64KiB",
    "VornCrypt/Sign": "OpenSSL/ECDSA-sect233k1/Sign",
    "VornCrypt/Verify": "OpenSSL/ECDSA-sect233k1/Verify",
    "VornCrypt/DecodePublic": "OpenSSL/ECDSA-sect233k1/Verify",
    "VornCrypt/MakePublicKey": "OpenSSL/ECDH-sect283k1/Derive",
    "VornCrypt/EncodeSecret": "OpenSSL/ECDH-sect283k1/Derive",
    "VornCrypt/DecodeSecret": "OpenSSL/ECDH-sect283k1/Derive",
}


def medians(report):
    times = {}
    for entry in report["benchmarks"]:
        if entry.get("aggregate_name") != "median":
            continue
        name = entry["run_name"]
        scale = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}[entry["time_unit"]]
        times[name] = entry["real_time"] * scale
    return times


def readable(seconds):
    for unit, scale in (("s", 1.0), ("ms", 1e-3), ("µs", 1e-6)):
        if seconds >= scale:
            return f"{seconds / scale:.3g} {unit}"
    return f"{seconds / 1e-9:.3g} ns"


def main(path):
    with open(path) as file:
        report = json.load(file)
    times = medians(report)
    context = report["context"]
    print(f"{context['num_cpus']} CPUs at {context['mhz_per_cpu']} MHz, "
          f"{context['date']}; medians of {context.get('repetitions', 5)} repetitions")
    print()
    print("| operation | median | per second | peer | time ÷ peer's |")
    print("|---|---|---|---|---|")
    for name, seconds in times.items():
        peer = PEERS.get(name)
        ratio = f"{seconds / times[peer]:.2f}" if peer in times else ""
        print(f"| {name} | {readable(seconds)} | {1 / seconds:,.0f} | {peer or ''} | {ratio} |")


if __name__ == "__main__":
    main(sys.argv[1])
