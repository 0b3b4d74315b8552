#!/usr/bin/env python3
"""Times license keys beside plain keys with the vorncrypt tool, in bulk
in one process: issuing (`sign KEYFILE -` against `sign --license ...
KEYFILE -` on JSON Lines) and checking (`verify PUBLIC -` on the keys each
issued); and one check a process, as a program's start makes it: `verify
PUBLIC NAME KEY` of a license beside `activation check` of its token. The
repetitions go round them in turn, so that a slow spell of the machine
falls on all, and each figure is their median. Writes one line per run,
its name and its nanoseconds a name (or a process), for report.py.

Usage: license_rate.py [--names N] [--repetitions N] [--processes N] --server SERVER TOOL OUT"""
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
    parser.add_argument("--processes", type=int, default=100)
    parser.add_argument("--server", required=True, help="vorncrypt-server, for a token")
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
        # One license and its token, which the key server's offline
        # answer gives, checked a process a check.
        name, license_key = license_keys.splitlines()[0].split("\t")
        machine = "ab" * 32
        request = tool(["activation", "request", "--machine", machine, name, license_key], "")
        token = subprocess.run([arguments.server, "activate-offline", "--key", key, "--db",
                                f"sqlite:{work}/keys.db", "-"], input=request, check=True,
                               capture_output=True, text=True).stdout.strip()
        singles = {
            "vorncrypt/license-verify-one": ["verify", public, name, license_key],
            "vorncrypt/token-check-one": ["activation", "check", "--machine", machine, public,
                                          name, license_key, token],
        }
        seconds = {name: [] for name in list(runs) + list(singles)}
        for _ in range(arguments.repetitions):
            for name, (words, text) in runs.items():
                start = time.perf_counter()
                tool(words, text)
                seconds[name].append((time.perf_counter() - start) / arguments.names)
            for name, words in singles.items():
                start = time.perf_counter()
                for _ in range(arguments.processes):
                    tool(words, "")
                seconds[name].append((time.perf_counter() - start) / arguments.processes)

    with open(arguments.out, "w") as file:
        for name, times in seconds.items():
            file.write(f"{name} {statistics.median(times) * 1e9:.0f}\n")


if __name__ == "__main__":
    main()
