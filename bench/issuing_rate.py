#!/usr/bin/env python3
"""Times issuing keys with the vorncrypt tool: a batch of names in one
process (`sign KEYFILE -`) against a loop of single `sign` calls, one
process a name, as a vendor's shell script would issue them. The loop runs
on fewer names; both are reported per name. The repetitions alternate
between the two, so that a slow spell of the machine falls on both, and
each figure is their median. Writes one line per way of issuing, its name
and its seconds a name, for report.py.

Usage: issuing_rate.py [--names N] [--loop N] [--repetitions N] TOOL OUT"""
import argparse
import os
import statistics
import subprocess
import tempfile
import time


def timed(run):
    start = time.perf_counter()
    run()
    return time.perf_counter() - start


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--names", type=int, default=100_000)
    parser.add_argument("--loop", type=int, default=300)
    parser.add_argument("--repetitions", type=int, default=5)
    parser.add_argument("tool")
    parser.add_argument("out")
    arguments = parser.parse_args()

    with tempfile.TemporaryDirectory() as work:
        key = os.path.join(work, "key")
        subprocess.run([arguments.tool, "keygen", "--no-passphrase", key], check=True,
                       stdout=subprocess.DEVNULL)
        names = os.path.join(work, "names")
        with open(names, "w", encoding="utf-8") as file:
            file.writelines(f"Customer {i:06d}\n" for i in range(arguments.names))

        def batch():
            with open(names, "rb") as source:
                subprocess.run([arguments.tool, "sign", key, "-"], stdin=source, check=True,
                               stdout=subprocess.DEVNULL)

        def loop():
            for i in range(arguments.loop):
                subprocess.run([arguments.tool, "sign", key, f"Customer {i:06d}"], check=True,
                               stdout=subprocess.DEVNULL)

        batch_times, loop_times = [], []
        for _ in range(arguments.repetitions):
            batch_times.append(timed(batch) / arguments.names)
            loop_times.append(timed(loop) / arguments.loop)

    with open(arguments.out, "w") as file:
        file.write(f"vorncrypt/sign-batch {statistics.median(batch_times)!r}\n")
        file.write(f"vorncrypt/sign-loop {statistics.median(loop_times)!r}\n")


if __name__ == "__main__":
    main()
