#!/usr/bin/env python3
"""The key server's rate over loopback: 64 clients sending single-key
orders for a while, on SQLite and on PostgreSQL, each beside the same
database's own commit rate measured in the same run at the same
durability (a loop of one insert and commit: SQLite in WAL with
synchronous=FULL, PostgreSQL through pgbench with fsync and
synchronous_commit on), the latencies' p50 and p99, and the server's CPU
time per order. Prints a table.

Usage: server_rate.py [--seconds N] SERVER TOOL"""
import argparse
import json
import os
import sqlite3
import statistics
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "tests", "server"))


def cpu_seconds(pid):
    fields = open(f"/proc/{pid}/stat").read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def load(server, seconds, clients=64):
    from server_support import request, signature
    latencies, lock = [], threading.Lock()
    stop = time.monotonic() + seconds

    def client(number):
        n = 0
        while time.monotonic() < stop:
            body = json.dumps({"order": f"b{number}-{n}-{time.time_ns()}", "name": "Ada",
                               "items": [{"license": True, "product": 1}]}).encode()
            start = time.perf_counter()
            reply = request(server.port, "POST", "/v1/orders", body,
                            {"VornCrypt-Signature": signature(server.vendor.secret, body)})
            took = time.perf_counter() - start
            if reply.status == 200:
                with lock:
                    latencies.append(took)
            n += 1

    cpu = cpu_seconds(server.process.pid)
    began = time.monotonic()
    threads = [threading.Thread(target=client, args=(i,)) for i in range(clients)]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join(seconds + 30)
    elapsed = time.monotonic() - began
    cpu = cpu_seconds(server.process.pid) - cpu
    latencies.sort()
    count = len(latencies)
    return {"rate": count / elapsed, "p50": latencies[count // 2] * 1000,
            "p99": latencies[int(count * 0.99)] * 1000, "cpu": cpu / count * 1000}


def sqlite_commit_rate(path, seconds):
    db = sqlite3.connect(path, isolation_level=None)
    db.execute("PRAGMA journal_mode=WAL")
    db.execute("PRAGMA synchronous=FULL")
    db.execute("CREATE TABLE t (id INTEGER PRIMARY KEY, v TEXT)")
    count, stop = 0, time.monotonic() + seconds
    while time.monotonic() < stop:
        db.execute("BEGIN")
        db.execute("INSERT INTO t (v) VALUES ('x')")
        db.execute("COMMIT")
        count += 1
    return count / seconds


def pgbench_rate(postgres, database, seconds, clients):
    script = os.path.join(postgres.folder, "insert.sql")
    open(script, "w").write("INSERT INTO t (v) VALUES ('x');\n")
    os.chmod(script, 0o644)
    postgres.tool("psql", "-d", database, "-c", "CREATE TABLE IF NOT EXISTS t (id bigserial, v text)")
    run = postgres.tool("pgbench", "-n", "-f", script, "-c", str(clients), "-j", "4", "-T",
                        str(seconds), database)
    for line in run.stdout.splitlines():
        if line.startswith("tps"):
            return float(line.split()[2])
    raise RuntimeError(run.stdout + run.stderr)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--seconds", type=int, default=10)
    parser.add_argument("server")
    parser.add_argument("tool")
    arguments = parser.parse_args()
    os.environ["VORNCRYPT_SERVER"], os.environ["VORNCRYPT_TOOL"] = arguments.server, arguments.tool
    from server_support import Postgres, Server, Vendor
    rows = []
    with tempfile.TemporaryDirectory(dir=os.getcwd()) as folder:  # on the disk, not a tmpfs
        vendor = Vendor(folder)
        server = Server(vendor, f"sqlite:{folder}/keys.db").start()
        try:
            measured = load(server, arguments.seconds)
        finally:
            server.stop()
        own = sqlite_commit_rate(f"{folder}/raw.db", arguments.seconds)
        rows.append(("SQLite", measured, own, None))
        postgres = Postgres().start()
        try:
            url = postgres.create("bench")
            first = Server(vendor, url).start()
            try:
                measured = load(first, arguments.seconds)
            finally:
                first.stop()
            loop = pgbench_rate(postgres, "bench", arguments.seconds, 1)
            many = pgbench_rate(postgres, "bench", arguments.seconds, 64)
            rows.append(("PostgreSQL", measured, loop, many))
        finally:
            postgres.remove()
    print("| database | orders/s (64 clients) | p50 | p99 | server CPU per order | "
          "the database's commits/s, one client | ratio | with 64 clients | ratio |")
    print("|---|---|---|---|---|---|---|---|---|")
    for name, m, own, many in rows:
        extra = f"{many:.0f} | {m['rate'] / many:.2f}" if many else "| "
        print(f"| {name} | {m['rate']:.0f} | {m['p50']:.1f} ms | {m['p99']:.1f} ms | "
              f"{m['cpu']:.3f} ms | {own:.0f} | {m['rate'] / own:.2f} | {extra} |")


if __name__ == "__main__":
    main()
