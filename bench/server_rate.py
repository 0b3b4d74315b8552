#!/usr/bin/env python3
"""The key server's rate over loopback: wrk keeps 64 connections sending
single-key orders, signed in advance (so that the client spends next to
nothing on each), and then activations of 64 licenses, each by machines
of their own, to a server on SQLite and to one on PostgreSQL, each beside
the same database's own commit rate measured in the same run at the same
durability: a loop of one insert and commit (SQLite in WAL with
synchronous=FULL; PostgreSQL through pgbench, one client, fsync and
synchronous_commit on). The four measures go round in turn, so that a
slow spell of this shared machine falls on all, and each figure is their
median. Also the latencies' p50 and p99 as wrk saw them, the server's CPU
time (user and system) per order, and wrk's own per order.

Usage: server_rate.py [--seconds N] [--repetitions N] SERVER TOOL"""
import argparse
import hashlib
import hmac
import json
import os
import sqlite3
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "server"))
CONNECTIONS = 64
THREADS = 4
# Orders signed for each second of a run: more than the server takes, so
# that none is sent twice (a second sending would be refused as a replay).
MOST_PER_SECOND = 20_000


def cpu_seconds(pid):
    fields = open(f"/proc/{pid}/stat").read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def signed_orders(path, secret, count, tag):
    """count single-key orders, each signed now, as lines of SIGNATURE TAB BODY."""
    t = int(time.time())
    with open(path, "w") as out:
        for n in range(count):
            body = json.dumps({"order": f"{tag}-{n}", "name": "Ada Lovelace",
                               "items": [{"license": True, "product": 1}]},
                              separators=(",", ":"))
            mac = hmac.new(secret.encode(), f"{t}.{body}".encode(), hashlib.sha256).hexdigest()
            out.write(f"t={t},v1={mac}\t{body}\n")


LICENSES = 64


def licenses(vendor, tool):
    """LICENSES licenses of every seat, issued in bulk: (name, key) each."""
    requests = "".join(json.dumps({"name": f"Customer {n}", "serial": 1_000_000 + n}) + "\n"
                       for n in range(LICENSES))
    run = subprocess.run([tool, "sign", "--license", "--product", "1", "--seats", "65535",
                          vendor.key, "-"], input=requests, capture_output=True, text=True,
                         check=True)
    return [(issued["name"], issued["key"]) for issued in map(json.loads, run.stdout.splitlines())]


def activations(path, keys, count, tag):
    """count activations, each of a machine of its own, the licenses in turn,
    as lines of TAB BODY."""
    with open(path, "w") as out:
        for n in range(count):
            name, key = keys[n % len(keys)]
            machine = hashlib.sha256(f"{tag} {n}".encode()).hexdigest()
            body = json.dumps({"name": name, "key": key, "machine": machine},
                              separators=(",", ":"))
            out.write(f"\t{body}\n")


def load(server, folder, seconds, tag, keys=None):
    """Orders, or with keys activations, under wrk for seconds."""
    lines = os.path.join(folder, "requests.txt")
    path = "/v1/orders"
    if keys is None:
        signed_orders(lines, server.vendor.secret, seconds * MOST_PER_SECOND, tag)
    else:
        activations(lines, keys, seconds * MOST_PER_SECOND, tag)
        path = "/v1/activations"
    command = ["wrk", f"-t{THREADS}", f"-c{CONNECTIONS}", f"-d{seconds}s", "--timeout", "10s",
               "-s", os.path.join(HERE, "server_orders.lua"), f"http://127.0.0.1:{server.port}",
               "--", lines, str(THREADS), path]
    cpu = cpu_seconds(server.process.pid)
    start = os.times()
    run = subprocess.run(command, capture_output=True, text=True, timeout=seconds + 60,
                         check=True)
    end = os.times()
    cpu = cpu_seconds(server.process.pid) - cpu
    os.unlink(lines)
    result = json.loads(run.stdout.strip().splitlines()[-1])
    if result["not_ok"] or result["errors"]:
        raise RuntimeError(f"orders refused or lost: {result}")
    count = result["requests"]
    client = (end.children_user + end.children_system) - (start.children_user +
                                                          start.children_system)
    return {"rate": count / result["seconds"], "p50": result["p50"] / 1000,
            "p99": result["p99"] / 1000, "cpu": cpu / count * 1000,
            "client": client / count * 1000}


def sqlite_commit_rate(path, seconds):
    db = sqlite3.connect(path, isolation_level=None)
    db.execute("PRAGMA journal_mode=WAL")
    db.execute("PRAGMA synchronous=FULL")
    db.execute("CREATE TABLE IF NOT EXISTS t (id INTEGER PRIMARY KEY, v TEXT)")
    count, stop = 0, time.monotonic() + seconds
    while time.monotonic() < stop:
        db.execute("BEGIN")
        db.execute("INSERT INTO t (v) VALUES ('x')")
        db.execute("COMMIT")
        count += 1
    db.close()
    return count / seconds


def pgbench_rate(postgres, database, seconds):
    script = os.path.join(postgres.folder, "insert.sql")
    with open(script, "w") as out:
        out.write("INSERT INTO t (v) VALUES ('x');\n")
    os.chmod(script, 0o644)
    postgres.tool("psql", "-d", database, "-c",
                  "CREATE TABLE IF NOT EXISTS t (id bigserial, v text)")
    run = postgres.tool("pgbench", "-n", "-f", script, "-c", "1", "-T", str(seconds), database)
    for line in run.stdout.splitlines():
        if line.startswith("tps"):
            return float(line.split()[2])
    raise RuntimeError(run.stdout + run.stderr)


def median_of(runs, key):
    return statistics.median(run[key] for run in runs)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--seconds", type=int, default=8)
    parser.add_argument("--repetitions", type=int, default=3)
    parser.add_argument("server")
    parser.add_argument("tool")
    arguments = parser.parse_args()
    os.environ["VORNCRYPT_SERVER"], os.environ["VORNCRYPT_TOOL"] = arguments.server, arguments.tool
    from server_support import Postgres, Server, Vendor
    seconds = arguments.seconds
    measured = {"SQLite": [], "PostgreSQL": []}
    activated = {"SQLite": [], "PostgreSQL": []}
    own = {"SQLite": [], "PostgreSQL": []}
    # On the disk, as the server's database would be, not on a tmpfs.
    with tempfile.TemporaryDirectory(dir=os.getcwd()) as folder:
        vendor = Vendor(folder)
        postgres = Postgres().start()
        sqlite_server = Server(vendor, f"sqlite:{folder}/keys.db").start()
        postgres_server = Server(vendor, postgres.create("bench")).start()
        keys = licenses(vendor, arguments.tool)
        try:
            for repetition in range(arguments.repetitions):
                own["SQLite"].append(sqlite_commit_rate(f"{folder}/loop.db", seconds))
                measured["SQLite"].append(load(sqlite_server, folder, seconds, f"s{repetition}"))
                activated["SQLite"].append(load(sqlite_server, folder, seconds,
                                                f"as{repetition}", keys))
                own["PostgreSQL"].append(pgbench_rate(postgres, "bench", seconds))
                measured["PostgreSQL"].append(load(postgres_server, folder, seconds,
                                                   f"p{repetition}"))
                activated["PostgreSQL"].append(load(postgres_server, folder, seconds,
                                                    f"ap{repetition}", keys))
        finally:
            sqlite_server.stop()
            postgres_server.stop()
            postgres.remove()
    print(f"The key server under wrk, {CONNECTIONS} connections, single-key orders, medians of "
          f"{arguments.repetitions} runs of {seconds} s:")
    print()
    print("| database | orders/s | its own commits/s | ratio | target | p50 | p99 | target | "
          "server CPU per order | target | wrk's CPU per order |")
    print("|---|---|---|---|---|---|---|---|---|---|---|")
    for name, runs in measured.items():
        rate, commits = median_of(runs, "rate"), statistics.median(own[name])
        p99_target = "< 50 ms" if name == "SQLite" else ""
        print(f"| {name} | {rate:,.0f} | {commits:,.0f} | {rate / commits:.2f} | ≥ 0.5 | "
              f"{median_of(runs, 'p50'):.1f} ms | {median_of(runs, 'p99'):.1f} ms | "
              f"{p99_target} | {median_of(runs, 'cpu'):.3f} ms | < 1 ms | "
              f"{median_of(runs, 'client'):.3f} ms |")
    print()
    print(f"Activations under wrk, {CONNECTIONS} connections, {LICENSES} licenses, a machine "
          f"of its own each time, medians of {arguments.repetitions} runs of {seconds} s:")
    print()
    print("| database | activations/s | its own commits/s | ratio | target | p50 | p99 | "
          "server CPU per activation |")
    print("|---|---|---|---|---|---|---|---|")
    for name, runs in activated.items():
        rate, commits = median_of(runs, "rate"), statistics.median(own[name])
        print(f"| {name} | {rate:,.0f} | {commits:,.0f} | {rate / commits:.2f} | ≥ 0.5 | "
              f"{median_of(runs, 'p50'):.1f} ms | {median_of(runs, 'p99'):.1f} ms | "
              f"{median_of(runs, 'cpu'):.3f} ms |")


if __name__ == "__main__":
    main()
