"""Bad input, a table: each request gets its status and a JSON error that
names the cause, and the server stays up and answers the next. Then what
a table cannot hold: bodies past the limit, a client that sends a byte a
second, failed authentication past its limit, and SQL's metacharacters in
names and order ids."""
import json
import socket
import time

import pytest

from server_support import Server, Vendor, request, signature, trickle

GOOD = {"order": "G-1", "name": "Ada Lovelace", "items": [{"license": True, "product": 7}]}


@pytest.fixture(scope="module")
def server(tmp_path_factory):
    folder = str(tmp_path_factory.mktemp("bad"))
    running = Server(Vendor(folder), f"sqlite:{folder}/keys.db").start()
    yield running
    running.stop()


def with_(**members):
    return json.dumps(dict(GOOD, **members)).encode()


def flipped(header):
    """The signature with one bit of its MAC flipped."""
    t, mac = header.split(",v1=")
    return f"{t},v1={mac[:-1]}{int(mac[-1], 16) ^ 1:x}"


BODY_CASES = [
    ("malformed JSON", b'{"order": "x", ', 400, "malformed_json"),
    ("not an object", b"[1, 2]", 400, "invalid_request"),
    ("an order id that is a number", with_(order=17), 400, "invalid_request"),
    ("an empty order id", with_(order=""), 400, "invalid_request"),
    ("a control character in the order id", with_(order="a\nb"), 400, "invalid_request"),
    ("a name that is a number", with_(name=5), 400, "invalid_request"),
    ("no items", with_(items=[]), 400, "invalid_request"),
    ("items not an array", with_(items={"license": True}), 400, "invalid_request"),
    ("a product out of range", with_(items=[{"license": True, "product": 65536}]), 400,
     "invalid_request"),
    ("a negative quantity", with_(items=[{"quantity": -1}]), 400, "invalid_request"),
    ("a quantity that is text", with_(items=[{"quantity": "2"}]), 400, "invalid_request"),
    ("too many keys", with_(items=[{"quantity": 60}, {"quantity": 41}]), 400, "invalid_request"),
    ("a feature bit past 15", with_(items=[{"license": True, "product": 1, "features": [16]}]),
     400, "invalid_request"),
    ("a day that is none", with_(items=[{"license": True, "product": 1, "expires": "2027-02-30"}]),
     400, "invalid_request"),
    ("a license without a product", with_(items=[{"license": True}]), 400, "invalid_request"),
    ("a plain key with license fields", with_(items=[{"seats": 3}]), 400, "invalid_request"),
    ("an unknown member", with_(coupon="FREE"), 400, "invalid_request"),
    ("an unknown member of an item", with_(items=[{"colour": "red"}]), 400, "invalid_request"),
    ("a name that cooks to nothing", with_(name="   "), 400, "invalid_name"),
    ("a name windows-1252 lacks", with_(name="snow ☃", encoding="windows-1252"), 400,
     "invalid_name"),
    ("an unknown encoding", with_(encoding="klingon-9"), 400, "unknown_encoding"),
]


@pytest.mark.parametrize("what,body,status,code", BODY_CASES, ids=[c[0] for c in BODY_CASES])
def test_a_signed_bad_body_is_refused_with_its_cause(server, what, body, status, code):
    reply = server.order(None, raw=body)
    assert (reply.status, reply.json()["error"]) == (status, code), (what, reply.body)
    assert reply.json()["message"]
    assert request(server.port, "GET", "/healthz").status == 200


def signature_cases(server):
    body = with_(order="SIG-1")
    now = int(time.time())
    good = signature(server.vendor.secret, body, now)
    return body, [
        ("no signature", {}, 401, "missing_signature"),
        ("a header without v1", {"VornCrypt-Signature": f"t={now}"}, 401, "malformed_signature"),
        ("a signature off by one bit", {"VornCrypt-Signature": flipped(good)}, 401,
         "bad_signature"),
        ("a signature under another secret",
         {"VornCrypt-Signature": signature("z" * 64, body, now)}, 401, "bad_signature"),
        ("a time 301 s ago", {"VornCrypt-Signature": signature(server.vendor.secret, body,
                                                               now - 301)}, 401, "stale_signature"),
        ("a time 301 s ahead", {"VornCrypt-Signature": signature(server.vendor.secret, body,
                                                                 now + 301)}, 401,
         "stale_signature"),
        ("the signature of another body", {"VornCrypt-Signature": signature(
            server.vendor.secret, body + b" ", now)}, 401, "bad_signature"),
    ], good


def test_signatures_that_do_not_hold_are_refused_and_a_replay_too(server):
    body, cases, good = signature_cases(server)
    for what, headers, status, code in cases:
        reply = request(server.port, "POST", "/v1/orders", body, headers)
        assert (reply.status, reply.json()["error"]) == (status, code), what
    first = request(server.port, "POST", "/v1/orders", body, {"VornCrypt-Signature": good})
    assert first.status == 200
    replay = request(server.port, "POST", "/v1/orders", body, {"VornCrypt-Signature": good})
    assert (replay.status, replay.json()["error"]) == (401, "replayed_signature")
    # Within the tolerance a signature from 299 s ago still holds.
    late = signature(server.vendor.secret, body, int(time.time()) - 299)
    assert request(server.port, "POST", "/v1/orders", body,
                   {"VornCrypt-Signature": late}).status == 200


def test_admin_tokens_that_do_not_hold(server):
    vendor = server.vendor
    cases = [({}, 401, "missing_token"),
             ({"Authorization": "Basic abc"}, 401, "missing_token"),
             ({"Authorization": "Bearer " + vendor.admin[:-1]}, 401, "bad_token"),
             ({"Authorization": "Bearer " + vendor.token["read"]}, 403, "forbidden")]
    for headers, status, code in cases:
        reply = request(server.port, "POST", "/v1/keys/1/revoke", b"{}", headers)
        assert (reply.status, reply.json()["error"]) == (status, code), headers


def test_routes_and_methods_that_are_none(server):
    assert request(server.port, "GET", "/v1/nothing").json()["error"] == "not_found"
    reply = request(server.port, "DELETE", "/v1/orders")
    assert reply.status == 405 and reply.headers["allow"] == "POST"
    assert server.admin("GET", "/v1/keys").json()["error"] == "invalid_request"
    assert server.admin("GET", "/v1/keys?serial=-1").json()["error"] == "invalid_request"
    assert server.admin("GET", "/v1/keys?from=2027-01-02&to=2027-01-01").status == 400
    assert server.admin("POST", "/v1/keys/abc/revoke", {}).status == 400


def test_a_body_past_64_kib_is_refused(server):
    body = with_(name="a" * (64 * 1024))
    reply = server.order(None, raw=body)
    assert (reply.status, reply.json()["error"]) == (413, "body_too_large")
    big_header = {"X-Filler": "x" * 70000}
    try:
        reply = request(server.port, "GET", "/healthz", headers=big_header)
        assert reply.status in (400, 413, 431)
    except (ConnectionError, OSError):
        pass  # cut off while it sent
    assert request(server.port, "GET", "/healthz").status == 200


def test_a_client_that_sends_a_byte_a_second_is_cut_off(server):
    sock = socket.create_connection(("127.0.0.1", server.port), timeout=5)
    # A header that never ends, a byte a second: every read is quick, and
    # only the deadline on the whole request cuts it off.
    sock.send(b"POST /v1/orders HTTP/1.1\r\nHost: x\r\nX-Slow: ")
    start = time.monotonic()
    cut = trickle(sock, b"a" * 40)  # at most 40 s; the deadline is 10
    sock.close()
    assert cut and time.monotonic() - start < 20
    assert request(server.port, "GET", "/healthz").status == 200


def test_failed_authentication_is_limited_per_address(tmp_path):
    vendor = Vendor(str(tmp_path))
    running = Server(vendor, f"sqlite:{tmp_path}/keys.db").start()
    try:
        statuses = [running.admin("GET", "/v1/keys?order=x", token="w" * 32).status
                    for _ in range(25)]
        assert statuses[:20] == [401] * 20 and statuses[20:] == [429] * 5
        refused = running.admin("GET", "/v1/keys?order=x")
        assert refused.status == 429 and int(refused.headers["retry-after"]) > 0
        assert request(running.port, "GET", "/v1/revoked").status == 200  # public routes serve on
        text = running.admin("GET", "/metrics")
        assert text.status == 429
    finally:
        running.stop()


METACHARACTERS = ["'; DROP TABLE keys; --", "\" OR 1=1 --", "x'); DELETE FROM orders; --",
                  "%_\\*", "Robert'); DROP TABLE students;--"]


@pytest.mark.parametrize("text", METACHARACTERS)
def test_sql_metacharacters_are_names_and_ids_like_any_other(server, text):
    reply = server.order({"order": text, "name": text, "items": [{"license": True, "product": 1}]})
    assert reply.status == 200, reply.body
    key = reply.json()["keys"][0]["key"]
    assert [k["key"] for k in server.keys(order=text)] == [key]
    assert key in [k["key"] for k in server.keys(name=text)]
    assert request(server.port, "GET", "/healthz").status == 200
