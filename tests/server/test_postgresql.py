"""The key server on PostgreSQL, started by the test in a temporary folder
as the postgres user, on a Unix socket alone: two instances on one
database, sharing nothing else, give the same keys for the same order
and never one serial twice; PostgreSQL stopped in the middle of a load
gives 503 with Retry-After, then the servers recover and nothing is lost;
a pg_dump restored into another database serves the same keys; 64
clients racing for 5 seats of one license across both instances get
exactly 5 tokens."""
import json
import threading
import time

import pytest

from server_support import (Postgres, Server, Vendor, activation, license_key, machine, request,
                            signature, until, verify)
from test_activations import RACE_SEATS, RACERS, check_race, held, race

LICENSE = {"license": True, "product": 11, "seats": 3}


@pytest.fixture(scope="module")
def postgres():
    cluster = Postgres().start()
    yield cluster
    cluster.remove()


@pytest.fixture
def pair(postgres, tmp_path, request):
    vendor = Vendor(str(tmp_path))
    url = postgres.create(request.node.name.lower()[:40])
    first = Server(vendor, url).start()
    second = Server(vendor, url).start()
    yield vendor, first, second, url
    first.stop()
    second.stop()


def test_two_instances_answer_an_order_alike_and_share_the_serials(pair):
    vendor, first, second, _ = pair
    order = {"order": "P-1", "name": "Ada Lovelace", "items": [LICENSE, {}]}
    one = first.order(order)
    assert one.status == 200
    time.sleep(1.1)
    other = second.order(order)
    assert other.status == 200 and other.body == one.body
    key = one.json()["keys"][0]
    assert verify(vendor.public, "Ada Lovelace", key["key"])[0] == 0
    # Both at once, many orders each, the same orders on both.
    results = {}

    def send(server, tag):
        for n in range(20):
            body = {"order": f"R-{n}", "name": f"Customer {n}", "items": [LICENSE]}
            # Two stores' attempts are signed at other times: one even, one
            # odd, so that neither is a replay of the other.
            now = int(time.time())
            results[(tag, n)] = server.order(body, t=now - now % 2 - (tag - 1))

    threads = [threading.Thread(target=send, args=(s, t)) for s, t in ((first, 1), (second, 2))]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join(120)
    for n in range(20):
        a, b = results[(1, n)], results[(2, n)]
        assert a.status == 200 and b.body == a.body, (a.body, b.body)
    serials = [k["serial"] for n in range(20) for k in results[(1, n)].json()["keys"]]
    assert len(set(serials)) == 20
    # Orders of their own on each at once: each instance issues serials,
    # and none is given twice.
    own = {}

    def issue(server, tag):
        for n in range(20):
            own[(tag, n)] = server.order({"order": f"O-{tag}-{n}", "name": "Ada",
                                          "items": [LICENSE]})

    threads = [threading.Thread(target=issue, args=(s, t)) for s, t in ((first, 1), (second, 2))]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join(120)
    assert all(reply.status == 200 for reply in own.values()), [r.body for r in own.values()]
    serials += [reply.json()["keys"][0]["serial"] for reply in own.values()]
    assert len(serials) == len(set(serials)) == 60
    # Revoked on one, listed alike by both.
    first.admin("POST", f"/v1/keys/{key['serial']}/revoke", {"reason": "refund"})
    assert request(second.port, "GET", "/v1/revoked").body == \
        request(first.port, "GET", "/v1/revoked").body
    assert str(key["serial"]) in request(second.port, "GET", "/v1/revoked").body.decode()


def test_postgresql_stopped_mid_load_gives_503_then_recovery_and_nothing_lost(pair, postgres):
    vendor, first, second, _ = pair
    received = {}
    unavailable = []
    finish = threading.Event()
    stop = time.monotonic() + 90

    def client(number, server):
        n = 0
        while not finish.is_set() and time.monotonic() < stop:
            order = {"order": f"L-{number}-{n}", "name": f"C {number}", "items": [LICENSE]}
            body = json.dumps(order).encode()
            while time.monotonic() < stop:
                try:
                    reply = request(server.port, "POST", "/v1/orders", body,
                                    {"VornCrypt-Signature": signature(vendor.secret, body)},
                                    timeout=10)
                except OSError:
                    reply = None
                if reply is not None and reply.status == 200:
                    received[order["order"]] = reply.json()["keys"]
                    break
                if reply is not None and reply.status == 503:
                    unavailable.append(reply.headers.get("retry-after"))
                time.sleep(1.05)
            n += 1

    threads = [threading.Thread(target=client, args=(i, (first, second)[i % 2]))
               for i in range(16)]
    for thread in threads:
        thread.start()
    time.sleep(1)
    postgres.stop("immediate")
    assert until(lambda: request(first.port, "GET", "/healthz").status == 503, 10)
    time.sleep(2)
    postgres.start()
    assert until(lambda: request(first.port, "GET", "/healthz").status == 200, 20, 0.5)
    time.sleep(2)
    finish.set()
    for thread in threads:
        thread.join(90)
    assert not any(thread.is_alive() for thread in threads)
    assert unavailable and all(int(after) > 0 for after in unavailable)
    orders = {f"L-{i}-{n}" for i in range(16) for n in range(2)}
    assert orders <= set(received)
    for order_id, keys in received.items():
        assert [k["key"] for k in second.keys(order=order_id)] == [k["key"] for k in keys]


def test_a_dump_restored_serves_the_same_keys(pair, postgres, tmp_path):
    vendor, first, _, url = pair
    order = {"order": "D-1", "name": "Grace Hopper", "items": [LICENSE, {"quantity": 2}]}
    answer = first.order(order)
    database = url.split("/")[3].split("?")[0]
    dump = postgres.folder + "/keys.dump"  # where the postgres user may write
    postgres.tool("pg_dump", "-Fc", "-f", dump, database)
    restored_url = postgres.create(database[:30] + "_restored")
    postgres.tool("pg_restore", "-d", restored_url.split("/")[3].split("?")[0], dump)
    restored = Server(vendor, restored_url).start()
    try:
        time.sleep(1.1)
        again = restored.order(order)
        assert again.status == 200 and again.body == answer.body
        fresh = restored.order({"order": "D-2", "name": "Grace", "items": [LICENSE]}).json()
        served = {k["serial"] for k in answer.json()["keys"] if "serial" in k}
        assert fresh["keys"][0]["serial"] not in served
    finally:
        restored.stop()


def test_64_clients_racing_for_5_seats_across_two_instances_get_exactly_5_tokens(pair):
    _, first, second, _ = pair
    key, serial = license_key(first, "Racing Team", RACE_SEATS)
    machines = [machine(n) for n in range(RACERS)]
    # Each client on one instance or the other, all at once.
    ports = {m: (first.port, second.port)[n % 2] for n, m in enumerate(machines)}
    replies = race(ports.get, "Racing Team", key, machines)
    granted = check_race(replies, RACE_SEATS)
    assert set(held(second, serial)) == set(granted)
    # The same again while the seats are held: every one refused, on both,
    # and each holder renews its own.
    again = race(first.port, "Racing Team", key, machines[:8] + list(granted))
    assert all(again[m].status == 200 and again[m].json()["seat"] == granted[m]["seat"]
               for m in granted)
    assert all(again[m].status == 409 for m in machines[:8] if m not in granted)
