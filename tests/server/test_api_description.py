"""docs/server-api.yaml held to the server: every route and method it
names answers, each documented status is one the route gives (made to
give it here, where a request can), no route the server has is missing
from it, and each answer's body has the members the description
requires."""
import os
import time

import pytest
import yaml

from server_support import Server, Vendor, activation, license_key, machine, request, \
    request_text

DESCRIPTION = yaml.safe_load(open(os.environ["VORNCRYPT_API_DESCRIPTION"]))
PATHS = DESCRIPTION["paths"]
SCHEMAS = DESCRIPTION["components"]["schemas"]


@pytest.fixture(scope="module")
def server(tmp_path_factory):
    folder = str(tmp_path_factory.mktemp("api"))
    running = Server(Vendor(folder), f"sqlite:{folder}/keys.db").start()
    yield running
    running.stop()


def required(schema):
    """The members a schema requires, through $ref and allOf."""
    if "$ref" in schema:
        return required(SCHEMAS[schema["$ref"].split("/")[-1]])
    names = set(schema.get("required", []))
    for part in schema.get("allOf", []):
        names |= required(part)
    return names


def json_schema(path, method, status):
    content = PATHS[path][method]["responses"][status]
    if "$ref" in content:
        return SCHEMAS["Error"]
    return content.get("content", {}).get("application/json", {}).get("schema")


def test_the_description_names_the_routes_and_no_others(server):
    assert set(PATHS) == {"/v1/orders", "/v1/keys", "/v1/keys/{serial}/revoke",
                          "/v1/keys/{serial}/unrevoke", "/v1/revoked", "/healthz", "/metrics",
                          "/v1/activations", "/v1/activations/offline",
                          "/v1/licenses/{serial}/activations",
                          "/v1/licenses/{serial}/activations/{machine}"}
    for path, methods in PATHS.items():
        concrete = path.replace("{serial}", "1").replace("{machine}", machine(1))
        for method in ("get", "post", "put", "delete"):
            reply = request(server.port, method.upper(), concrete)
            if method in methods:
                assert reply.status not in (404, 405), (path, method, reply.status)
            else:
                assert reply.status == 405, (path, method, reply.status)
    assert request(server.port, "GET", "/v1/other").status == 404


def test_each_documented_status_is_given_with_the_members_described(server):
    vendor = server.vendor
    good = {"order": "API-1", "name": "Ada", "items": [{"license": True, "product": 4}]}
    key = server.order(good).json()["keys"][0]
    seat_key, serial = license_key(server, "Ada", 1)
    token = activation(server.port, "Ada", seat_key, machine(1)).json()["token"]
    held = f"/v1/licenses/{serial}/activations"
    offline = lambda text, **options: request(  # noqa: E731
        server.port, "POST", "/v1/activations/offline", text.encode(),
        {"Authorization": f"Bearer {options.get('token', vendor.admin)}"})
    time.sleep(1.1)
    calls = {
        ("/v1/activations", "post", "200"): lambda: activation(server.port, "Ada", seat_key,
                                                               machine(1)),
        ("/v1/activations", "post", "400"): lambda: activation(server.port, "Ada", seat_key, "x"),
        ("/v1/activations", "post", "403"): lambda: activation(server.port, "Eve", seat_key,
                                                               machine(1)),
        ("/v1/activations", "post", "409"): lambda: activation(server.port, "Ada", seat_key,
                                                               machine(2)),
        ("/v1/activations", "delete", "400"): lambda: activation(server.port, "Ada", seat_key,
                                                                 "x", token=token),
        ("/v1/activations", "delete", "403"): lambda: activation(server.port, "Ada", seat_key,
                                                                 machine(2), token=token),
        ("/v1/activations", "delete", "200"): lambda: activation(server.port, "Ada", seat_key,
                                                                 machine(1), token=token),
        ("/v1/activations/offline", "post", "200"):
            lambda: offline(request_text("Ada", seat_key, machine(3))),
        ("/v1/activations/offline", "post", "400"): lambda: offline("VornCrypt activation"),
        ("/v1/activations/offline", "post", "401"):
            lambda: request(server.port, "POST", "/v1/activations/offline", b""),
        ("/v1/activations/offline", "post", "403"):
            lambda: offline(request_text("Ada", seat_key, machine(4)), token=vendor.token["read"]),
        ("/v1/activations/offline", "post", "409"):
            lambda: offline(request_text("Ada", seat_key, machine(4))),
        ("/v1/licenses/{serial}/activations", "get", "200"): lambda: server.admin("GET", held),
        ("/v1/licenses/{serial}/activations", "get", "400"):
            lambda: server.admin("GET", "/v1/licenses/-/activations"),
        ("/v1/licenses/{serial}/activations", "get", "401"):
            lambda: request(server.port, "GET", held),
        ("/v1/licenses/{serial}/activations", "get", "403"):
            lambda: server.admin("GET", held, token=vendor.token["issue"]),
        ("/v1/licenses/{serial}/activations/{machine}", "delete", "200"):
            lambda: server.admin("DELETE", f"{held}/{machine(3)}"),
        ("/v1/licenses/{serial}/activations/{machine}", "delete", "400"):
            lambda: server.admin("DELETE", f"{held}/xyz"),
        ("/v1/licenses/{serial}/activations/{machine}", "delete", "401"):
            lambda: request(server.port, "DELETE", f"{held}/{machine(3)}"),
        ("/v1/licenses/{serial}/activations/{machine}", "delete", "403"):
            lambda: server.admin("DELETE", f"{held}/{machine(3)}", token=vendor.token["read"]),
        ("/v1/licenses/{serial}/activations/{machine}", "delete", "404"):
            lambda: server.admin("DELETE", f"{held}/{machine(3)}"),
        ("/v1/orders", "post", "200"): lambda: server.order(dict(good, order="API-2")),
        ("/v1/orders", "post", "400"): lambda: server.order(None, raw=b"{"),
        ("/v1/orders", "post", "401"): lambda: request(server.port, "POST", "/v1/orders", b"{}"),
        ("/v1/orders", "post", "409"): lambda: server.order(dict(good, name="Other")),
        ("/v1/orders", "post", "413"): lambda: server.order(None, raw=b" " * 70000),
        ("/v1/keys", "get", "200"): lambda: server.admin("GET", "/v1/keys?order=API-1"),
        ("/v1/keys", "get", "400"): lambda: server.admin("GET", "/v1/keys"),
        ("/v1/keys", "get", "401"): lambda: request(server.port, "GET", "/v1/keys?order=x"),
        ("/v1/keys", "get", "403"): lambda: server.admin("GET", "/v1/keys?order=x",
                                                         token=vendor.token["issue"]),
        ("/v1/keys", "post", "201"): lambda: server.admin("POST", "/v1/keys", {"name": "B"}),
        ("/v1/keys", "post", "400"): lambda: server.admin("POST", "/v1/keys", {}),
        ("/v1/keys", "post", "401"): lambda: request(server.port, "POST", "/v1/keys", b"{}"),
        ("/v1/keys", "post", "403"): lambda: server.admin("POST", "/v1/keys", {"name": "B"},
                                                          token=vendor.token["read"]),
        ("/v1/keys/{serial}/revoke", "post", "200"):
            lambda: server.admin("POST", f"/v1/keys/{key['serial']}/revoke", {"reason": "x"}),
        ("/v1/keys/{serial}/revoke", "post", "400"):
            lambda: server.admin("POST", "/v1/keys/x/revoke", {}),
        ("/v1/keys/{serial}/revoke", "post", "401"):
            lambda: request(server.port, "POST", "/v1/keys/1/revoke"),
        ("/v1/keys/{serial}/revoke", "post", "403"):
            lambda: server.admin("POST", "/v1/keys/1/revoke", {}, token=vendor.token["read"]),
        ("/v1/keys/{serial}/revoke", "post", "404"):
            lambda: server.admin("POST", "/v1/keys/4000000000/revoke", {}),
        ("/v1/keys/{serial}/unrevoke", "post", "200"):
            lambda: server.admin("POST", f"/v1/keys/{key['serial']}/unrevoke"),
        ("/v1/keys/{serial}/unrevoke", "post", "400"):
            lambda: server.admin("POST", "/v1/keys/-1/unrevoke"),
        ("/v1/keys/{serial}/unrevoke", "post", "401"):
            lambda: request(server.port, "POST", "/v1/keys/1/unrevoke"),
        ("/v1/keys/{serial}/unrevoke", "post", "403"):
            lambda: server.admin("POST", "/v1/keys/1/unrevoke", token=vendor.token["issue"]),
        ("/v1/keys/{serial}/unrevoke", "post", "404"):
            lambda: server.admin("POST", "/v1/keys/4000000000/unrevoke"),
        ("/v1/revoked", "get", "200"): lambda: request(server.port, "GET", "/v1/revoked"),
        ("/v1/revoked", "get", "304"): lambda: request(
            server.port, "GET", "/v1/revoked",
            headers={"If-None-Match": request(server.port, "GET", "/v1/revoked").headers["etag"]}),
        ("/healthz", "get", "200"): lambda: request(server.port, "GET", "/healthz"),
        ("/metrics", "get", "200"): lambda: server.admin("GET", "/metrics"),
        ("/metrics", "get", "401"): lambda: request(server.port, "GET", "/metrics"),
        ("/metrics", "get", "403"): lambda: server.admin("GET", "/metrics",
                                                         token=vendor.token["read"]),
    }
    # What a request cannot bring about here: 429 and 503 (the bad-input
    # and fault tests give them).
    untestable = {"429", "503"}
    documented = {(path, method, status) for path, methods in PATHS.items()
                  for method, operation in methods.items()
                  for status in operation["responses"] if status not in untestable}
    assert documented == set(calls)
    for (path, method, status), call in calls.items():
        reply = call()
        assert reply.status == int(status), (path, method, status, reply.body)
        schema = json_schema(path, method, status)
        if schema is not None and reply.headers.get("content-type", "").startswith(
                "application/json"):
            assert required(schema) <= set(reply.json()), (path, method, status, reply.body)
