#!/usr/bin/env python3
"""Times license keys beside plain keys with the vorncrypt tool, in bulk
in one process: issuing (`sign KEYFILE -` against `sign --license ...
KEYFILE -` on JSON Lines) and checking (`verify PUBLIC -` on the keys each
issued). The repetitions go round the four in turn, so that a slow spell
of the machine falls on all, and each figure is their median. Writes one
line per run, its name and its nanoseconds a name, for report.py.

Usage: license_rate.py [--names N] [--repetitions N] TOOL OUT"""
import argparse
import json
import os
import statistics
import subprocess
import tempfile
import time


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--names", type=int, default=20_000)
    parser.add_argument("--repetitions", type=int, default=5)
    parser.add_argument("tool")
    parser.add_argument("out")
    arguments = parser.parse_args()
    names = [f"Customer {i:06d}" for i in range(arguments.names)]

    with tempfile.TemporaryDirectory() as work:
        key = os.path.join(work, "key")
        public = subprocess.run([arguments.tool, "keygen", "--no-passphrase", key], check=True,
                                capture_output=True, text=True).stdout.strip()

        def tool(words, text):
            return subprocess.run([arguments.tool] + words, input=text, check=True,
                                  capture_output=True, text=True).stdout

        plain_names = "".join(f"{name}\n" for name in names)
        requests = "".join(json.dumps({"name": name, "serial": i}) + "\n"
                           for i, name in enumerate(names))
        license_options = ["--license", "--product", "7", "--edition", "2", "--features",
                           "0,3", "--expires", "2030-12-31", "--seats", "5"]
        plain_keys = tool(["sign", key, "-"], plain_names)
        license_keys = "".join(
            f"{issued['name']}\t{issued['key']}\n"
            for issued in map(json.loads, tool(["sign"] + license_options + [key, "-"],
                                               requests).splitlines()))
        runs = {
            "vorncrypt/plain-sign": (["sign", key, "-"], plain_names),
            "vorncrypt/license-sign": (["sign"] + license_options + [key, "-"], requests),
            "vorncrypt/plain-verify": (["verify", public, "-"], plain_keys),
            "vorncrypt/license-verify": (["verify", "--today", "2030-01-01", public, "-"],
                                         license_keys),
        }
        seconds = {name: [] for name in runs}
        for _ in range(arguments.repetitions):
            for name, (words, text) in runs.items():
                start = time.perf_counter()
                tool(words, text)
                seconds[name].append((time.perf_counter() - start) / arguments.names)

    with open(arguments.out, "w") as file:
        for name, times in seconds.items():
            file.write(f"{name} {statistics.median(times) * 1e9:.0f}\n")


if __name__ == "__main__":
    main()
