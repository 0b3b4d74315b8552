"""Faults: a server killed (kill -9) at random moments while 64 clients
send orders and retry them, and while 64 machines activate licenses, and a
full disk under SQLite. Every key a client received is on record, no
serial is given twice, every order sent again gets the keys it got
before; no seat is held twice and every token given has its seat on
record; on a full disk the server answers 503, keeps no half of an order,
and serves again once there is room."""
import errno
import json
import os
import random
import sqlite3
import threading
import time

from server_support import (Server, Vendor, activation, license_key, machine, minute_of, request,
                            signature, until)

CLIENTS = 64
KILLS = 10
MOST_ORDERS_EACH = 400  # a bound; the kills end the load much sooner
RUN_SECONDS = 150  # the whole run's bound; it takes a fraction of it


def place(server_port, vendor, order, deadline):
    """Sends the order until it is answered with keys, signing each attempt
    anew as a store does; the keys, or None past the deadline."""
    body = json.dumps(order).encode()
    while time.monotonic() < deadline:
        try:
            reply = request(server_port(), "POST", "/v1/orders", body,
                            {"VornCrypt-Signature": signature(vendor.secret, body)}, timeout=5)
            if reply.status == 200:
                return [key["key"] for key in reply.json()["keys"]]
            assert reply.status in (401, 503), reply.body  # a replay of an attempt, or no database
        except OSError:
            pass  # the server is down; try again
        time.sleep(1.05)  # the next second: another signature
    return None


def in_parallel(work, items):
    """work(item) for every item on CLIENTS threads."""
    items = list(items)
    threads = [threading.Thread(target=lambda part: [work(item) for item in part],
                                args=(items[i::CLIENTS],)) for i in range(CLIENTS)]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join(RUN_SECONDS)
    assert all(not thread.is_alive() for thread in threads), "clients still running"


def kill_under_load(server, threads, killing, deadline, seed):
    """Starts the clients' threads, kills the server KILLS times at random
    moments, each time starting it again on the same port (so that the
    clients find it again), then lets the clients finish."""
    for thread in threads:
        thread.start()
    rng = random.Random(seed)
    original, port = server.command, server.port
    server.command = lambda: [w if w != "127.0.0.1:0" else f"127.0.0.1:{port}" for w in original()]
    for _ in range(KILLS):
        time.sleep(rng.uniform(0.1, 0.6))
        server.kill()
        time.sleep(rng.uniform(0.0, 0.2))
        server.start()
    time.sleep(0.5)
    killing.clear()
    for thread in threads:
        thread.join(max(0.0, deadline - time.monotonic()))
    assert all(not thread.is_alive() for thread in threads), "clients still running"


def test_kill_9_under_64_clients_loses_no_key_and_gives_no_serial_twice(tmp_path):
    vendor = Vendor(str(tmp_path))
    database = f"{tmp_path}/keys.db"
    server = Server(vendor, f"sqlite:{database}").start()
    port = server.port
    server_port = lambda: port  # noqa: E731
    deadline = time.monotonic() + RUN_SECONDS
    received = {}
    lock = threading.Lock()
    killing = threading.Event()

    # Each client places new orders, each until it is answered, for as long
    # as the kills go on.
    def client(number):
        for n in range(MOST_ORDERS_EACH):
            if not killing.is_set() and n > 0:
                break
            order = {"order": f"c{number}-{n}", "name": f"Customer {number}",
                     "items": [{"license": True, "product": 3, "quantity": 1 + n % 2}]}
            keys = place(server_port, vendor, order, deadline)
            with lock:
                received[order["order"]] = (order, keys)

    killing.set()
    threads = [threading.Thread(target=client, args=(i,)) for i in range(CLIENTS)]
    try:
        kill_under_load(server, threads, killing, deadline, 7)
        assert len(received) > CLIENTS * 2, "the load did not last through the kills"
        assert all(keys is not None for _, keys in received.values()), "an order never answered"
        # Every key any client received is on record, each serial once.
        with sqlite3.connect(database) as db:
            stored = {row[0] for row in db.execute("SELECT key_text FROM keys")}
            serials = [row[0] for row in db.execute("SELECT serial FROM keys")]
        assert len(serials) == len(set(serials))
        lost = [order["order"] for order, keys in received.values() if not set(keys) <= stored]
        assert not lost, f"keys received but not on record: {lost[:10]}"
        # Every order sent again gets the keys it got before.
        time.sleep(1.1)  # past the last attempts' seconds, so that no signature repeats
        again = {}
        in_parallel(lambda entry: again.__setitem__(
            entry[0]["order"], place(server_port, vendor, entry[0], deadline) == entry[1]),
            received.values())
        assert all(again.values()) and len(again) == len(received)
    finally:
        server.kill()
        for thread in threads:
            thread.join(1)


def test_a_full_disk_answers_503_keeps_no_half_order_and_serves_when_room_returns(tmp_path):
    vendor = Vendor(str(tmp_path))
    disk = tmp_path / "disk"
    disk.mkdir()
    # A small tmpfs of the server's own, in a mount namespace of its own;
    # the test reaches it through the server's /proc/PID/root.
    mount = f'mount -t tmpfs -o size=4m tmpfs "{disk}" && exec "$0" "$@"'
    server = Server(vendor, f"sqlite:{disk}/keys.db", wrap=["unshare", "-m", "--", "sh", "-c",
                                                            mount]).start()
    try:
        inside = f"/proc/{server.process.pid}/root{disk}"
        assert server.order({"order": "before", "name": "Ada",
                             "items": [{"license": True, "product": 1}]}).status == 200
        filler = os.path.join(inside, "filler")
        with open(filler, "wb", buffering=0) as out:
            try:
                for _ in range(8192):  # 8 MiB at most, twice the disk
                    out.write(b"\0" * 1024)
            except OSError as error:
                assert error.errno == errno.ENOSPC
        big = {"order": "during", "name": "Ada " + "x" * 3000,
               "items": [{"license": True, "product": 1, "quantity": 100}]}
        statuses = []
        for attempt in range(20):
            big["order"] = f"during-{attempt}"
            reply = server.order(big)
            statuses.append(reply.status)
            if reply.status == 503:
                assert reply.json()["error"] in ("storage_full", "database_unavailable")
                assert int(reply.headers["retry-after"]) > 0
                break
        assert statuses[-1] == 503, statuses
        failed = big["order"]
        assert request(server.port, "GET", "/healthz").status in (200, 503)
        assert server.keys(order=failed) == []  # none of it kept
        os.unlink(filler)
        time.sleep(1.1)
        again = until(lambda: server.order(big).status == 200, 10, 1.1)
        assert again
        assert len(server.keys(order=failed)) == 100
        assert server.keys(order="before")
    finally:
        server.stop()


LICENSES = 4
SEATS_EACH = 2000  # more than the kills last, at the rate this machine takes


def test_kill_9_amid_activations_holds_no_seat_twice_and_gives_no_token_without_one(tmp_path):
    vendor = Vendor(str(tmp_path))
    database = f"{tmp_path}/keys.db"
    server = Server(vendor, f"sqlite:{database}").start()
    port = server.port
    licenses = [license_key(server, f"Customer {n}", SEATS_EACH) for n in range(LICENSES)]
    deadline = time.monotonic() + RUN_SECONDS
    tokens = []  # (serial, machine, seat, lease end) of every token a client received
    lock = threading.Lock()
    killing = threading.Event()
    killing.set()

    # Each client activates machines of its own, each once and until it is
    # answered, for as long as the kills go on: a seat whose record was
    # lost would be given to the next machine, and no renewal mends it.
    def client(number):
        key, serial = licenses[number % LICENSES]
        for attempt in range(MOST_ORDERS_EACH * 10):
            if not killing.is_set() and attempt > 0:
                break
            machine_id = machine(number * 100_000 + attempt)
            while time.monotonic() < deadline:
                try:
                    reply = activation(port, f"Customer {number % LICENSES}", key, machine_id)
                except OSError:
                    reply = None  # the server is down; try again
                if reply is not None and reply.status in (200, 409):
                    break
                assert reply is None or reply.status == 503, reply.body
                time.sleep(0.05)
            if reply is not None and reply.status == 200:
                answer = reply.json()
                with lock:
                    tokens.append((serial, machine_id, answer["seat"],
                                   minute_of(answer["lease_ends"])))

    threads = [threading.Thread(target=client, args=(i,)) for i in range(CLIENTS)]
    try:
        kill_under_load(server, threads, killing, deadline, 9)
        assert len(tokens) > CLIENTS, "the load did not last through the kills"
        with sqlite3.connect(database) as db:
            rows = db.execute("SELECT serial, machine, seat, lease_end FROM activations").fetchall()
        # No seat held twice, no machine holding two, none past the seats.
        for serial in {serial for _, serial in licenses}:
            of = [row for row in rows if row[0] == serial]
            assert len({row[2] for row in of}) == len(of) == len({row[1] for row in of})
            assert all(1 <= row[2] <= SEATS_EACH for row in of) and len(of) <= SEATS_EACH
        # Every token's lease still holds, so no seat went to two machines
        # and no license gave more machines tokens than it has seats.
        holders = {}
        for serial, machine_id, seat, _ in tokens:
            holders.setdefault((serial, seat), set()).add(machine_id)
        shared = {place: held for place, held in holders.items() if len(held) > 1}
        assert not shared, f"seats given to two machines: {list(shared.items())[:3]}"
        for serial in {serial for _, serial in licenses}:
            assert len({t[1] for t in tokens if t[0] == serial}) <= SEATS_EACH
        # Every token given has its seat on record, with a lease as long.
        on_record = {(row[0], row[1], row[2]): row[3] for row in rows}
        missing = [t for t in tokens if on_record.get(t[:3], -1) < t[3]]
        assert not missing, f"tokens given with no seat on record: {missing[:5]}"
    finally:
        server.kill()
        for thread in threads:
            thread.join(1)
