"""The key server on SQLite over loopback, as a store and an admin use it:
orders signed and answered, the same order again answered byte for byte,
keys that the tool and the Python binding accept with the fields asked
for, the admin routes and their scopes, the signed revocation list, the
counters, and a backup restored into a second server."""
import datetime
import json
import os
import sqlite3
import sys
import time

import pytest

from server_support import Server, Vendor, verify, request

sys.path.insert(0, os.environ["VORNCRYPT_PYTHON_BINDING"])
import vorncrypt  # noqa: E402

TODAY = datetime.date(2027, 1, 1)


@pytest.fixture
def vendor(tmp_path):
    return Vendor(str(tmp_path))


@pytest.fixture
def server(vendor, tmp_path):
    running = Server(vendor, f"sqlite:{tmp_path}/keys.db").start()
    yield running
    running.stop()


@pytest.fixture(scope="module")
def library():
    # A library built with the sanitizers cannot be loaded into python;
    # such a build checks the keys with the tool alone.
    path = os.environ.get("VORNCRYPT_LIBRARY")
    return vorncrypt.Library(path) if path else None


LICENSE = {"license": True, "product": 513, "edition": 3, "features": [0, 2, 15],
           "expires": "2027-06-30", "seats": 25}


def test_an_order_gives_keys_the_tool_and_python_accept_with_the_fields_asked(server, vendor,
                                                                              library):
    order = {"order": "A-1", "name": "Jürgen Größ", "encoding": "windows-1252",
             "items": [dict(LICENSE, quantity=2), {"license": False}]}
    reply = server.order(order)
    assert reply.status == 200, reply.body
    answer = reply.json()
    assert answer["order"] == "A-1" and len(answer["keys"]) == 3
    first, second, plain = answer["keys"]
    assert first["serial"] != second["serial"]
    for key in (first, second):
        assert {k: key[k] for k in ("product", "edition", "features", "expires", "seats")} == {
            "product": 513, "edition": 3, "features": [0, 2, 15], "expires": "2027-06-30",
            "seats": 25}
        status, line = verify(vendor.public, "Jürgen Größ", key["key"], "--encoding",
                              "windows-1252", "--today", "2027-01-01")
        assert status == 0 and line.endswith(f"serial={key['serial']}"), line
        if library:
            license = library.check_license(int(vendor.public, 16), "Jürgen Größ", key["key"],
                                            encoding="windows-1252", today=TODAY)
            assert (license.product, license.features, license.seats, license.serial,
                    license.status) == (513, (0, 2, 15), 25, key["serial"], "valid")
        # The name's UTF-8 bytes are another name.
        assert verify(vendor.public, "Jürgen Größ", key["key"])[0] == 1
    assert set(plain) == {"key"}
    assert verify(vendor.public, "Jürgen Größ", plain["key"], "--encoding", "windows-1252")[0] == 0
    if library:
        assert library.check_key(int(vendor.public, 16), "Jürgen Größ", plain["key"],
                                 encoding="windows-1252")


def test_the_same_order_again_gives_the_same_bytes_and_another_body_is_a_conflict(server, vendor):
    order = {"order": "B-7", "name": "Ada Lovelace", "items": [LICENSE, {"quantity": 2}]}
    first = server.order(order)
    assert first.status == 200
    # Another signature (a second later), the members in another order and
    # other spacing: the same request, the same answer byte for byte.
    time.sleep(1.1)
    reordered = json.dumps({"items": order["items"], "name": "Ada Lovelace", "order": "B-7"},
                           indent=2).encode()
    again = server.order(None, raw=reordered)
    assert again.status == 200 and again.body == first.body
    other = server.order(dict(order, name="Ada Byron"))
    assert other.status == 409 and other.json()["error"] == "order_conflict"
    # After a restart, on the same file.
    server.stop()
    server.start()
    third = server.order(order)
    assert third.status == 200 and third.body == first.body
    assert len(server.keys(order="B-7")) == 3


def test_keys_come_as_plain_text_when_asked(server):
    order = {"order": "T-1", "name": "Ada Lovelace", "items": [{"quantity": 2}, LICENSE]}
    as_json = server.order(order).json()
    for headers, path in (({"Accept": "text/plain"}, "/v1/orders"), ({}, "/v1/orders?format=text")):
        time.sleep(1.1)  # a new signature
        reply = server.order(order, headers=headers, path=path)
        assert reply.status == 200 and reply.headers["content-type"].startswith("text/plain")
        assert reply.body.decode().splitlines() == [k["key"] for k in as_json["keys"]]


def test_serials_come_from_the_database_in_turn(server):
    serials = []
    for i in range(5):
        reply = server.order({"order": f"S-{i}", "name": "Ada", "items": [LICENSE]})
        serials.append(reply.json()["keys"][0]["serial"])
    assert serials == list(range(serials[0], serials[0] + 5))


def test_admin_routes_look_keys_up_issue_revoke_and_keep_to_their_scopes(server, vendor):
    order = {"order": "C-1", "name": "Grace Hopper", "items": [LICENSE]}
    key = server.order(order).json()["keys"][0]
    serial = key["serial"]
    by_order = server.keys(order="C-1")
    assert [k["key"] for k in by_order] == [key["key"]]
    assert by_order[0]["name"] == "Grace Hopper" and by_order[0]["revoked"] is None
    assert [k["key"] for k in server.keys(serial=serial)] == [key["key"]]
    assert [k["key"] for k in server.keys(name="grace HOPPER")] == [key["key"]]
    today = datetime.datetime.utcnow().date()
    day = today.isoformat()
    assert key["key"] in [k["key"] for k in server.keys(**{"from": day, "to": day})]
    earlier = (today - datetime.timedelta(days=3)).isoformat()
    assert server.keys(**{"from": earlier, "to": earlier}) == []

    issued = server.admin("POST", "/v1/keys", {"name": "Alan Turing", "license": True,
                                                "product": 9, "seats": 2})
    assert issued.status == 201, issued.body
    by_hand = issued.json()["keys"][0]
    assert by_hand["order"] is None and by_hand["product"] == 9
    assert verify(vendor.public, "Alan Turing", by_hand["key"])[0] == 0

    revoked = server.admin("POST", f"/v1/keys/{serial}/revoke", {"reason": "refunded"})
    assert revoked.status == 200 and revoked.json()["reason"] == "refunded"
    assert server.keys(serial=serial)[0]["revoked"] is not None
    listed = request(server.port, "GET", "/v1/revoked")
    path = os.path.join(vendor.folder, "revoked.txt")
    open(path, "wb").write(listed.body)
    assert verify(vendor.public, "Grace Hopper", key["key"], "--revoked", path)[0] == 4
    restored = server.admin("POST", f"/v1/keys/{serial}/unrevoke")
    assert restored.status == 200 and restored.json()["revoked"] is None
    open(path, "wb").write(request(server.port, "GET", "/v1/revoked").body)
    assert verify(vendor.public, "Grace Hopper", key["key"], "--revoked", path)[0] == 0
    assert server.admin("POST", "/v1/keys/999999/revoke", {}).json()["error"] == "no_such_license"

    # Each route for its scope: no token or a wrong one 401, another scope 403.
    cases = [("GET", "/v1/keys?order=C-1", None, "read"),
             ("POST", "/v1/keys", {"name": "X", "quantity": 1}, "issue"),
             ("POST", f"/v1/keys/{serial}/revoke", {}, "revoke"),
             ("GET", "/metrics", None, "metrics")]
    for method, route, body, scope in cases:
        assert request(server.port, method, route).status == 401
        assert server.admin(method, route, body, token="x" * 40).status == 401
        for other in ("read", "issue", "revoke"):
            expected = 403 if other not in scope.split(",") else None
            reply = server.admin(method, route, body, token=vendor.token[other])
            if expected:
                assert reply.status == 403 and reply.json()["error"] == "forbidden", (route, other)
            else:
                assert reply.status in (200, 201), (route, other, reply.body)


def test_the_revocation_list_is_signed_cached_and_served_alike(server, vendor):
    first = request(server.port, "GET", "/v1/revoked")
    assert first.status == 200 and first.headers["cache-control"].startswith("public")
    tag = first.headers["etag"]
    assert request(server.port, "GET", "/v1/revoked", headers={"If-None-Match": tag}).status == 304
    assert request(server.port, "GET", "/v1/revoked",
                   headers={"If-None-Match": f'"other", W/{tag}'}).status == 304
    key = server.order({"order": "R-1", "name": "Ada", "items": [LICENSE]}).json()["keys"][0]
    server.admin("POST", f"/v1/keys/{key['serial']}/revoke", {"reason": "chargeback"})
    second = request(server.port, "GET", "/v1/revoked", headers={"If-None-Match": tag})
    assert second.status == 200 and second.headers["etag"] != tag
    lines = second.body.decode().splitlines()
    assert str(key["serial"]) in lines and lines[-1].startswith("# signature ")
    assert "revision 2" in lines[0]
    # Another server on the same file serves the same bytes.
    server.stop()
    server.start()
    assert request(server.port, "GET", "/v1/revoked").body == second.body


def test_health_and_metrics_count_what_happened(server, vendor):
    assert request(server.port, "GET", "/healthz").json() == {"status": "ok"}
    server.order({"order": "M-1", "name": "Ada", "items": [{"quantity": 3}]})
    server.order({"order": "M-2", "name": "Ada", "items": []})
    server.order({"order": "M-3", "name": "Ada", "items": [{}]}, secret="y" * 64)
    text = server.admin("GET", "/metrics").body.decode()
    assert 'vorncrypt_requests_total{route="/v1/orders",status="200"} 1' in text
    assert 'vorncrypt_requests_total{route="/v1/orders",status="400"} 1' in text
    assert 'vorncrypt_refusals_total{cause="bad_signature"} 1' in text
    assert "vorncrypt_keys_issued_total 3" in text
    assert "vorncrypt_request_seconds_count" in text and "vorncrypt_database_errors_total 0" in text


def test_an_online_backup_restored_serves_the_same_keys(server, vendor, tmp_path):
    order = {"order": "K-1", "name": "Ada Lovelace", "items": [LICENSE, {}]}
    first = server.order(order)
    source = sqlite3.connect(f"{tmp_path}/keys.db")
    target = sqlite3.connect(f"{tmp_path}/restored.db")
    source.backup(target)  # SQLite's online backup, the server running
    source.close()
    target.close()
    restored = Server(vendor, f"sqlite:{tmp_path}/restored.db").start()
    try:
        time.sleep(1.1)
        again = restored.order(order)
        assert again.status == 200 and again.body == first.body
        assert restored.keys(order="K-1")[0]["key"] == first.json()["keys"][0]["key"]
    finally:
        restored.stop()
