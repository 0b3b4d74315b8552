"""Activations on SQLite over loopback: seats counted per license, tokens
that a check apart from the server's own holds to their machine, name and
key; renewal that keeps its seat, deactivation that frees one at once, a
lease that runs out and frees its seat, the churn limit, 64 clients
racing for 5 seats, the admin's routes, a request text answered offline,
the bad input of activations, and a database of the schema before
activations brought to this one."""
import json
import os
import sqlite3
import subprocess
import sys
import threading
import time

import pytest

from server_support import (REQUEST_SECONDS, SERVER, TOOL, Server, Vendor, activation, license_key,
                            machine, minute_of, request, request_text, token_check, until)

sys.path.insert(0, os.environ["VORNCRYPT_PYTHON_BINDING"])
import vorncrypt  # noqa: E402

RACERS = 64
RACE_SEATS = 5


@pytest.fixture(scope="module")
def library():
    # A library built with the sanitizers cannot be loaded into python;
    # such a build checks tokens with the tool alone.
    path = os.environ.get("VORNCRYPT_LIBRARY")
    return vorncrypt.Library(path) if path else None


def start(tmp_path, *extra):
    vendor = Vendor(str(tmp_path))
    return vendor, Server(vendor, f"sqlite:{tmp_path}/keys.db", extra=extra).start()


def now_minute():
    return int(time.time()) // 60


def held(server, serial):
    """The seats whose lease holds, by machine, as the admin sees them."""
    reply = server.admin("GET", f"/v1/licenses/{serial}/activations")
    assert reply.status == 200, reply.body
    return {a["machine"]: a for a in reply.json()["activations"] if a["active"]}


def test_two_seats_on_two_machines_a_third_refused_until_one_is_deactivated(tmp_path, library):
    vendor, server = start(tmp_path)
    try:
        key, serial = license_key(server, "Ada Lovelace", 2)
        a, b, c = machine(1), machine(2), machine(3)
        first, second = (activation(server.port, "Ada Lovelace", key, m) for m in (a, b))
        assert (first.status, second.status) == (200, 200), (first.body, second.body)
        assert {first.json()["seat"], second.json()["seat"]} == {1, 2}
        full = activation(server.port, "Ada Lovelace", key, c)
        assert full.status == 409
        assert (full.json()["error"], full.json()["seats"], full.json()["active"]) == \
            ("seats_full", 2, 2)
        if library:
            answer = first.json()
            end = minute_of(answer["lease_ends"])
            assert end - now_minute() in range(30 * 1440 - 1, 30 * 1440 + 2)
            assert token_check(library, vendor.public, b"Ada Lovelace", key, a, answer["token"],
                               now_minute()) == ("valid", serial, answer["seat"], end)
            # Moved to another machine, name or key, it is no token.
            assert token_check(library, vendor.public, b"Ada Lovelace", key, b, answer["token"],
                               now_minute())[0] == "invalid"
            assert token_check(library, vendor.public, b"Ada Lovelaces", key, a,
                               answer["token"], now_minute())[0] == "invalid"
            other, _ = license_key(server, "Ada Lovelace", 2)
            assert token_check(library, vendor.public, b"Ada Lovelace", other, a,
                               answer["token"], now_minute())[0] == "invalid"
            assert token_check(library, vendor.public, b"Ada Lovelace", key, a, answer["token"],
                               end)[0] == "lease_ended"
        freed = activation(server.port, "Ada Lovelace", key, a, token=first.json()["token"])
        assert freed.status == 200 and freed.json() == {"freed": True,
                                                        "seat": first.json()["seat"]}
        third = activation(server.port, "Ada Lovelace", key, c)
        assert third.status == 200 and third.json()["seat"] == first.json()["seat"]
        seats = held(server, serial)
        assert set(seats) == {b, c}
        assert all(s["active"] and s["activated"] <= s["renewed"] for s in seats.values())
        # Deactivating again frees nothing: the seat is another's now.
        again = activation(server.port, "Ada Lovelace", key, a, token=first.json()["token"])
        assert again.status == 200 and again.json() == {"freed": False}
        assert set(held(server, serial)) == {b, c}
    finally:
        server.stop()


def tool(*words, stdin=None):
    run = subprocess.run([TOOL, *words], capture_output=True, text=True, input=stdin,
                         timeout=REQUEST_SECONDS)
    return run.returncode, run.stdout.strip(), run.stderr.strip()


def test_the_tool_activates_two_machines_is_refused_a_third_and_checks_each_offline(tmp_path):
    vendor, server = start(tmp_path)
    try:
        key, serial = license_key(server, "Ada Lovelace", 2)
        url = f"http://127.0.0.1:{server.port}"
        tokens = {}
        for n in (1, 2):
            status, tokens[n], error = tool("activate", "--machine", machine(n), url,
                                            "Ada Lovelace", key)
            assert status == 0 and len(tokens[n]) == 132, error
        status, _, error = tool("activate", "--machine", machine(3), url, "Ada Lovelace", key)
        assert status == 1 and "seats_full" in error and "(2 of 2 held)" in error, error
        for n in (1, 2):
            status, line, _ = tool("activation", "check", "--machine", machine(n), vendor.public,
                                   "Ada Lovelace", key, tokens[n])
            assert status == 0 and line.startswith(f"valid serial={serial} seat={n} "), line
            status, line, _ = tool("activation", "check", "--machine", machine(3 - n),
                                   vendor.public, "Ada Lovelace", key, tokens[n])
            assert (status, line) == (1, "invalid")
        status, line, _ = tool("deactivate", "--machine", machine(1), url, "Ada Lovelace", key,
                               tokens[1])
        assert (status, line) == (0, "freed seat 1")
        status, line, _ = tool("activate", "--json", "--machine", machine(3), url, "Ada Lovelace",
                               key)
        assert status == 0 and json.loads(line)["seat"] == 1
        # And by request text, with no network: the fourth is refused, the
        # seat counted as any other's.
        status, text, _ = tool("activation", "request", "--machine", machine(4), "Ada Lovelace",
                               key)
        assert status == 0
        server.stop()
        answered = subprocess.run([SERVER, "activate-offline", "--key", vendor.key, "--db",
                                   f"sqlite:{tmp_path}/keys.db"], input=text + "\n",
                                  capture_output=True, text=True, timeout=REQUEST_SECONDS)
        assert answered.returncode == 1 and "seats_full" in answered.stderr, answered.stderr
        server.start()
        url = f"http://127.0.0.1:{server.port}"
        status, line, _ = tool("deactivate", "--machine", machine(3), url, "Ada Lovelace", key,
                               json.loads(tool("activate", "--json", "--machine", machine(3), url,
                                               "Ada Lovelace", key)[1])["token"])
        assert status == 0
        server.stop()
        answered = subprocess.run([SERVER, "activate-offline", "--key", vendor.key, "--db",
                                   f"sqlite:{tmp_path}/keys.db"], input=text + "\n",
                                  capture_output=True, text=True, timeout=REQUEST_SECONDS)
        assert answered.returncode == 0, answered.stderr
        status, line, _ = tool("activation", "check", "--machine", machine(4), vendor.public,
                               "Ada Lovelace", key, answered.stdout.strip())
        assert status == 0 and f"serial={serial}" in line, line
    finally:
        server.stop()


def test_renewal_from_the_same_machine_keeps_its_seat_and_takes_no_second(tmp_path):
    vendor, server = start(tmp_path)
    try:
        key, serial = license_key(server, "Grace", 2)
        answers = [activation(server.port, "Grace", key, machine(1)).json() for _ in range(3)]
        assert [a["seat"] for a in answers] == [1, 1, 1]
        assert len({a["token"] for a in answers}) == 3  # each signed anew
        assert len(held(server, serial)) == 1
        assert activation(server.port, "Grace", key, machine(2)).json()["seat"] == 2
        assert activation(server.port, "Grace", key, machine(1)).json()["seat"] == 1
        metrics = server.admin("GET", "/metrics").body.decode()
        assert 'vorncrypt_activations_total{kind="new"} 2' in metrics
        assert 'vorncrypt_activations_total{kind="renewed"} 3' in metrics
    finally:
        server.stop()


def test_a_lease_that_runs_out_frees_its_seat_with_no_call(tmp_path, library):
    vendor, server = start(tmp_path, "--lease", "1m")
    try:
        key, serial = license_key(server, "Ada", 1)
        first = activation(server.port, "Ada", key, machine(1))
        assert first.status == 200
        end = minute_of(first.json()["lease_ends"])
        assert end - now_minute() in (1, 2)
        assert activation(server.port, "Ada", key, machine(2)).status == 409
        # At most two minutes and a little: then the seat is free.
        assert until(lambda: now_minute() >= end, 130, 1)
        second = activation(server.port, "Ada", key, machine(2))
        assert second.status == 200 and second.json()["seat"] == 1
        assert set(held(server, serial)) == {machine(2)}
        if library:
            assert token_check(library, vendor.public, b"Ada", key, machine(1),
                               first.json()["token"], now_minute())[0] == "lease_ended"
        # The first machine's renewal now finds the seat taken.
        assert activation(server.port, "Ada", key, machine(1)).status == 409
    finally:
        server.stop()


def activated_and_freed(server, key, machines):
    """Machines 0 .. machines - 1 in turn activate Ada's license and give
    the seat back: each deactivation's status, and the last one's reply."""
    statuses = []
    for n in range(machines):
        token = activation(server.port, "Ada", key, machine(n)).json()["token"]
        reply = activation(server.port, "Ada", key, machine(n), token=token)
        statuses.append(reply.status)
    return statuses, reply


def test_the_churn_limit_refuses_deactivations_and_counts_them(tmp_path):
    vendor, server = start(tmp_path, "--churn-limit", "2")
    try:
        key, serial = license_key(server, "Ada", 1)
        statuses, reply = activated_and_freed(server, key, 3)
        assert statuses == [200, 200, 429]
        assert reply.json()["error"] == "churn_limit"
        # The seat is the next full lease's away.
        assert int(reply.headers["retry-after"]) in range(30 * 86400 - 5, 30 * 86400 + 2)
        assert set(held(server, serial)) == {machine(2)}  # still held
        metrics = server.admin("GET", "/metrics").body.decode()
        assert 'vorncrypt_refusals_total{cause="churn_limit"} 1' in metrics
        assert "vorncrypt_deactivations_total 2" in metrics
        # The admin frees a seat whatever the limit.
        assert server.admin("DELETE", f"/v1/licenses/{serial}/activations/{machine(2)}").json() \
            == {"freed": True}
        assert held(server, serial) == {}
    finally:
        server.stop()


def test_the_default_churn_limit_is_three_in_a_lease(tmp_path):
    vendor, server = start(tmp_path, "--lease", "2h")
    try:
        key, _ = license_key(server, "Ada", 1)
        statuses, reply = activated_and_freed(server, key, 4)
        assert statuses == [200, 200, 200, 429]
        assert int(reply.headers["retry-after"]) in range(7200 - 5, 7202)  # the lease's period
    finally:
        server.stop()


def race(port, name, key, machines):
    """Every machine activates at once, each on the port port(machine)
    gives, or on port; the replies by machine."""
    replies = {}
    ready = threading.Barrier(len(machines))

    def one(machine_id):
        ready.wait(REQUEST_SECONDS)
        replies[machine_id] = activation(port(machine_id) if callable(port) else port, name,
                                         key, machine_id)

    threads = [threading.Thread(target=one, args=(m,)) for m in machines]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join(REQUEST_SECONDS * 4)
    assert not any(thread.is_alive() for thread in threads)
    return replies


def check_race(replies, seats):
    granted = {m: r.json() for m, r in replies.items() if r.status == 200}
    refused = [r.json() for r in replies.values() if r.status != 200]
    assert len(granted) == seats, [r.body for r in replies.values()][:5]
    assert sorted(g["seat"] for g in granted.values()) == list(range(1, seats + 1))
    assert all((r["error"], r["active"]) == ("seats_full", seats) for r in refused)
    return granted


def test_64_clients_racing_for_5_seats_get_exactly_5_tokens(tmp_path):
    vendor, server = start(tmp_path)
    try:
        key, serial = license_key(server, "Racing Team", RACE_SEATS)
        granted = check_race(race(server.port, "Racing Team", key,
                                  [machine(n) for n in range(RACERS)]), RACE_SEATS)
        assert set(held(server, serial)) == set(granted)
    finally:
        server.stop()


def test_a_request_text_is_answered_offline_and_counts_its_seat(tmp_path, library):
    vendor, server = start(tmp_path)
    key, serial = license_key(server, "Jürgen Größ", 2, encoding="windows-1252")
    text = request_text("Jürgen Größ", key, machine(1), encoding="windows-1252")
    answer = server.admin("POST", "/v1/activations/offline", None)
    assert answer.status == 400  # no request
    reply = request(server.port, "POST", "/v1/activations/offline", text.encode(),
                    {"Authorization": f"Bearer {vendor.admin}"})
    assert reply.status == 200 and reply.json()["seat"] == 1, reply.body
    server.stop()
    # The vendor's command, with no server running, on the same database.
    offline = subprocess.run([SERVER, "activate-offline", "--key", vendor.key, "--db",
                              f"sqlite:{tmp_path}/keys.db", "-"],
                             input=request_text("Jürgen Größ", key, machine(2), "windows-1252"),
                             capture_output=True, text=True, timeout=REQUEST_SECONDS)
    assert offline.returncode == 0, offline.stderr
    token = offline.stdout.strip()
    assert len(token) == 132
    if library:
        assert token_check(library, vendor.public, "Jürgen Größ".encode("cp1252"), key,
                           machine(2), token, now_minute())[:3] == ("valid", serial, 2)
    third = subprocess.run([SERVER, "activate-offline", "--key", vendor.key, "--db",
                            f"sqlite:{tmp_path}/keys.db", "-"],
                           input=request_text("Jürgen Größ", key, machine(3), "windows-1252"),
                           capture_output=True, text=True, timeout=REQUEST_SECONDS)
    assert third.returncode == 1 and "seats_full" in third.stderr and "2 of 2" in third.stderr
    with sqlite3.connect(f"{tmp_path}/keys.db") as db:
        assert db.execute("SELECT count(*) FROM activations").fetchone()[0] == 2


def test_the_admin_routes_need_their_scopes(tmp_path):
    vendor, server = start(tmp_path)
    try:
        key, serial = license_key(server, "Ada", 3)
        activation(server.port, "Ada", key, machine(1))
        path = f"/v1/licenses/{serial}/activations"
        assert server.admin("GET", path, token=vendor.token["issue"]).status == 403
        listed = server.admin("GET", path, token=vendor.token["read"]).json()
        assert listed["serial"] == serial and [a["machine"] for a in listed["activations"]] == \
            [machine(1)]
        assert set(listed["activations"][0]) == {"machine", "seat", "activated", "renewed",
                                                 "lease_ends", "active"}
        free = f"{path}/{machine(1)}"
        assert server.admin("DELETE", free, token=vendor.token["read"]).status == 403
        assert request(server.port, "DELETE", free).status == 401
        assert server.admin("DELETE", free, token=vendor.token["issue"]).status == 200
        assert server.admin("DELETE", free).json()["error"] == "no_such_activation"
        assert server.admin("DELETE", f"{path}/{machine(1)[:-1]}").status == 400
        assert server.admin("GET", "/v1/licenses/x/activations").status == 400
        # An unknown serial has no activations: the same answer as one that
        # never activated.
        assert server.admin("GET", "/v1/licenses/4000000000/activations").json() == \
            {"serial": 4000000000, "activations": []}
    finally:
        server.stop()


@pytest.fixture(scope="module")
def shared(tmp_path_factory):
    folder = tmp_path_factory.mktemp("activations")
    vendor, server = start(folder)
    key, serial = license_key(server, "Ada Lovelace", 3)
    plain = server.admin("POST", "/v1/keys", {"name": "Ada Lovelace"}).json()["keys"][0]["key"]
    revoked, revoked_serial = license_key(server, "Ada Lovelace", 3)
    server.admin("POST", f"/v1/keys/{revoked_serial}/revoke", {"reason": "refund"})
    expired, _ = license_key(server, "Ada Lovelace", 3, expires="2020-01-01")
    token = activation(server.port, "Ada Lovelace", key, machine(1)).json()["token"]
    yield {"server": server, "key": key, "plain": plain, "revoked": revoked,
           "expired": expired, "token": token}
    server.stop()


def body(**members):
    return json.dumps(members).encode()


ACTIVATION_CASES = [
    ("malformed JSON", lambda s: b'{"name": ', 400, "malformed_json"),
    ("not an object", lambda s: b"[]", 400, "invalid_request"),
    ("no machine", lambda s: body(name="Ada Lovelace", key=s["key"]), 400, "invalid_request"),
    ("a machine of 63 digits", lambda s: body(name="Ada Lovelace", key=s["key"],
                                              machine=machine(2)[:-1]), 400, "invalid_request"),
    ("a machine that is no hex", lambda s: body(name="Ada Lovelace", key=s["key"],
                                                machine="g" * 64), 400, "invalid_request"),
    ("a machine that is a number", lambda s: json.dumps(
        {"name": "Ada Lovelace", "key": s["key"], "machine": 5}).encode(), 400,
     "invalid_request"),
    ("an unknown member", lambda s: body(name="Ada Lovelace", key=s["key"], machine=machine(2),
                                         seats="all"), 400, "invalid_request"),
    ("a name windows-1252 lacks", lambda s: body(name="snow ☃", encoding="windows-1252",
                                                 key=s["key"], machine=machine(2)), 400,
     "invalid_name"),
    ("an unknown encoding", lambda s: body(name="Ada", encoding="klingon-9", key=s["key"],
                                           machine=machine(2)), 400, "unknown_encoding"),
    ("a key cut short", lambda s: body(name="Ada Lovelace", key=s["key"][:100],
                                       machine=machine(2)), 403, "invalid_key"),
    ("a key for another name", lambda s: body(name="Ada Lovelaces", key=s["key"],
                                              machine=machine(2)), 403, "invalid_key"),
    ("a token as the key", lambda s: body(name="Ada Lovelace", key=s["token"],
                                          machine=machine(2)), 403, "invalid_key"),
    ("a plain key", lambda s: body(name="Ada Lovelace", key=s["plain"], machine=machine(2)),
     403, "not_a_license"),
    ("a revoked license", lambda s: body(name="Ada Lovelace", key=s["revoked"],
                                         machine=machine(2)), 403, "license_revoked"),
    ("an expired license", lambda s: body(name="Ada Lovelace", key=s["expired"],
                                          machine=machine(2)), 403, "license_expired"),
    ("SQL in the name", lambda s: body(name="'; DROP TABLE activations; --", key=s["key"],
                                       machine=machine(2)), 403, "invalid_key"),
]


@pytest.mark.parametrize("what,make,status,code", ACTIVATION_CASES,
                         ids=[c[0] for c in ACTIVATION_CASES])
def test_a_bad_activation_is_refused_with_its_cause(shared, what, make, status, code):
    server = shared["server"]
    reply = request(server.port, "POST", "/v1/activations", make(shared))
    assert (reply.status, reply.json()["error"]) == (status, code), (what, reply.body)
    assert reply.json()["message"]
    assert request(server.port, "GET", "/healthz").status == 200


DEACTIVATION_CASES = [
    ("no token", lambda s: body(name="Ada Lovelace", key=s["key"], machine=machine(1)), 400,
     "invalid_request"),
    ("a token cut short", lambda s: body(name="Ada Lovelace", key=s["key"], machine=machine(1),
                                         token=s["token"][:131]), 403, "invalid_token"),
    ("a token of another machine", lambda s: body(name="Ada Lovelace", key=s["key"],
                                                  machine=machine(2), token=s["token"]), 403,
     "invalid_token"),
    ("the license key as the token", lambda s: body(name="Ada Lovelace", key=s["key"],
                                                    machine=machine(1), token=s["key"]), 403,
     "invalid_token"),
    ("a token that is a number", lambda s: json.dumps(
        {"name": "Ada Lovelace", "key": s["key"], "machine": machine(1), "token": 7}).encode(),
     400, "invalid_request"),
    ("a key for another name", lambda s: body(name="Ada", key=s["key"], machine=machine(1),
                                              token=s["token"]), 403, "invalid_key"),
]


@pytest.mark.parametrize("what,make,status,code", DEACTIVATION_CASES,
                         ids=[c[0] for c in DEACTIVATION_CASES])
def test_a_bad_deactivation_is_refused_with_its_cause(shared, what, make, status, code):
    server = shared["server"]
    reply = request(server.port, "DELETE", "/v1/activations", make(shared))
    assert (reply.status, reply.json()["error"]) == (status, code), (what, reply.body)
    assert machine(1) in held(server, 1)  # the seat is still held


REQUEST_CASES = [
    ("an empty request", lambda s: "", "a request starts with"),
    ("an order instead", lambda s: '{"order": "A-1"}', "a request starts with"),
    ("a request cut short", lambda s: request_text("Ada Lovelace", s["key"],
                                                   machine(3)).split("key:")[0],
     "a name, a machine and a key"),
    ("a key cut short", lambda s: request_text("Ada Lovelace", s["key"], machine(3))[:-20],
     None),
    ("an unknown field", lambda s: request_text("Ada Lovelace", s["key"], machine(3)) +
     "seats: 9\n", "name:, encoding:, machine: or key:"),
    ("the name twice", lambda s: request_text("Ada Lovelace", s["key"], machine(3)) +
     "name: Eve\n", "names its name once"),
]


@pytest.mark.parametrize("what,make,message", REQUEST_CASES, ids=[c[0] for c in REQUEST_CASES])
def test_a_bad_request_text_is_refused(shared, what, make, message):
    server = shared["server"]
    reply = request(server.port, "POST", "/v1/activations/offline", make(shared).encode(),
                    {"Authorization": f"Bearer {server.vendor.admin}"})
    assert reply.status in (400, 403), (what, reply.body)
    if message:
        assert message in reply.json()["message"], reply.body
    else:
        assert reply.json()["error"] == "invalid_key"


def test_a_database_of_the_schema_before_activations_is_migrated(tmp_path):
    vendor, server = start(tmp_path)
    key, _ = license_key(server, "Ada", 1)
    server.stop()
    database = f"{tmp_path}/keys.db"
    with sqlite3.connect(database) as db:
        for table in ("activations", "seat_locks", "deactivations"):
            db.execute(f"DROP TABLE {table}")
        db.execute("UPDATE vorncrypt_schema SET version = 1")
    refused = subprocess.run(server.command(), capture_output=True, text=True,
                             timeout=REQUEST_SECONDS)
    assert refused.returncode == 1 and "schema version 1" in refused.stderr, refused.stderr
    migrated = subprocess.run([SERVER, "migrate", "--db", f"sqlite:{database}"],
                              capture_output=True, text=True, timeout=REQUEST_SECONDS)
    assert migrated.stdout == "applied schema version 2\n", migrated.stderr
    server.start()
    try:
        assert activation(server.port, "Ada", key, machine(1)).status == 200
    finally:
        server.stop()
