"""The key server over TLS, with a certificate the test makes (openssl
req): curl and Python's ssl, each checking the certificate, place an order
and get keys the tool accepts; a plain request to the TLS port gets no
answer and the server serves on; a TLS key that others may read is
refused. And the listen rules: plain HTTP off loopback only behind a
proxy, whose X-Forwarded-For then names the client that the limit on
failed authentication counts."""
import http.client
import json
import os
import socket
import ssl
import subprocess
import time

import pytest

from server_support import (REQUEST_SECONDS, SERVER, Server, Vendor, request, signature, trickle,
                            verify)


@pytest.fixture(scope="module")
def certificate(tmp_path_factory):
    folder = tmp_path_factory.mktemp("tls")
    key, cert = str(folder / "tls.key"), str(folder / "tls.crt")
    subprocess.run(["openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt",
                    "ec_paramgen_curve:prime256v1", "-nodes", "-keyout", key, "-out", cert,
                    "-days", "2", "-subj", "/CN=vorncrypt test", "-addext",
                    "subjectAltName=IP:127.0.0.1"], check=True, capture_output=True)
    os.chmod(key, 0o600)
    return key, cert


@pytest.fixture(scope="module")
def server(tmp_path_factory, certificate):
    folder = str(tmp_path_factory.mktemp("served"))
    key, cert = certificate
    running = Server(Vendor(folder), f"sqlite:{folder}/keys.db",
                     extra=["--tls-cert", cert, "--tls-key", key]).start()
    yield running
    running.stop()


def tls_request(port, cert, method, path, body=None, headers=None):
    context = ssl.create_default_context(cafile=cert)
    connection = http.client.HTTPSConnection("127.0.0.1", port, context=context,
                                             timeout=REQUEST_SECONDS)
    try:
        connection.request(method, path, body=body, headers=headers or {})
        response = connection.getresponse()
        return response.status, response.read()
    finally:
        connection.close()


def test_an_order_over_tls_with_curl_and_python(server, certificate):
    _, cert = certificate
    vendor = server.vendor
    assert server.process.poll() is None
    status, body = tls_request(server.port, cert, "GET", "/healthz")
    assert (status, json.loads(body)) == (200, {"status": "ok"})
    order = json.dumps({"order": "TLS-1", "name": "Ada Lovelace",
                        "items": [{"license": True, "product": 3}]}).encode()
    curl = subprocess.run(["curl", "-sS", "--max-time", str(REQUEST_SECONDS), "--cacert", cert,
                           "-H", f"VornCrypt-Signature: {signature(vendor.secret, order)}",
                           "--data-binary", "@-", f"https://127.0.0.1:{server.port}/v1/orders"],
                          input=order, capture_output=True, check=True)
    key = json.loads(curl.stdout)["keys"][0]["key"]
    assert verify(vendor.public, "Ada Lovelace", key)[0] == 0
    status, body = tls_request(server.port, cert, "POST", "/v1/orders", order,
                               {"VornCrypt-Signature": signature(vendor.secret, order,
                                                                 int(time.time()) + 1)})
    assert status == 200 and json.loads(body)["keys"][0]["key"] == key


def test_a_plain_request_to_the_tls_port_gets_no_answer(server, certificate):
    _, cert = certificate
    try:
        reply = request(server.port, "GET", "/healthz", timeout=5)
    except (http.client.HTTPException, OSError):
        reply = None
    assert reply is None, reply.status
    status, _ = tls_request(server.port, cert, "GET", "/healthz")
    assert status == 200


def test_a_client_that_sends_its_hello_a_byte_a_second_is_cut_off(server, certificate):
    _, cert = certificate
    # The start of a TLS record of a ClientHello that says 512 bytes follow.
    hello = bytes([0x16, 0x03, 0x01, 0x02, 0x00, 0x01, 0x00, 0x01, 0xfc, 0x03, 0x03]) + b"\0" * 40
    sock = socket.create_connection(("127.0.0.1", server.port), timeout=5)
    start = time.monotonic()
    cut = trickle(sock, hello)  # at most 51 s; the handshake has 10
    sock.close()
    assert cut and time.monotonic() - start < 20
    status, _ = tls_request(server.port, cert, "GET", "/healthz")
    assert status == 200


def test_a_tls_key_that_others_may_read_is_refused(tmp_path, certificate):
    key, cert = certificate
    loose = tmp_path / "loose.key"
    loose.write_bytes(open(key, "rb").read())
    os.chmod(loose, 0o644)
    vendor = Vendor(str(tmp_path))
    run = subprocess.run(Server(vendor, f"sqlite:{tmp_path}/keys.db",
                                extra=["--tls-cert", cert, "--tls-key", str(loose)]).command(),
                         capture_output=True, text=True, timeout=REQUEST_SECONDS)
    assert run.returncode != 0 and "accessible by others" in run.stderr, run.stderr


def test_plain_http_off_loopback_needs_a_proxy_in_front(tmp_path):
    vendor = Vendor(str(tmp_path))
    # Refused as the options are read, before anything is bound.
    run = subprocess.run([SERVER, "--key", vendor.key, "--order-secrets", vendor.secrets,
                          "--listen", "192.0.2.1:8080"], capture_output=True, text=True,
                         timeout=REQUEST_SECONDS)
    assert run.returncode == 2 and "--behind-proxy" in run.stderr


def test_behind_a_proxy_the_forwarded_address_is_the_one_limited(tmp_path):
    vendor = Vendor(str(tmp_path))
    running = Server(vendor, f"sqlite:{tmp_path}/keys.db", extra=["--behind-proxy"]).start()
    try:
        def attempt(client):
            return request(running.port, "GET", "/v1/keys?order=x",
                           headers={"Authorization": "Bearer " + "w" * 32,
                                    "X-Forwarded-For": f"198.51.100.9, {client}"}).status
        assert [attempt("203.0.113.1") for _ in range(21)] == [401] * 20 + [429]
        assert attempt("203.0.113.2") == 401
    finally:
        running.stop()
