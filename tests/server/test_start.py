"""Starting the server: an encrypted key file opens with the first line of
its passphrase file, or of the systemd credential vendor.passphrase; a
wrong passphrase, and a key, passphrase, secret or token file that others
may read, are refused before anything is served, each with its reason."""
import os
import subprocess

import pytest

from server_support import REQUEST_SECONDS, Server, Vendor, request, verify

PASSPHRASE = "correct horse battery stäple"


@pytest.fixture
def encrypted(tmp_path):
    passphrase = tmp_path / "vendor.passphrase"
    passphrase.write_text(PASSPHRASE + "\n")
    os.chmod(passphrase, 0o600)
    return Vendor(str(tmp_path), passphrase_file=str(passphrase)), str(passphrase)


def refusal(server, environment=None):
    """The server's exit status and error when it refuses to start."""
    run = subprocess.run(server.command(), capture_output=True, text=True,
                         timeout=REQUEST_SECONDS, env=environment)
    return run.returncode, run.stderr


def test_an_encrypted_key_opens_with_its_passphrase_file(encrypted, tmp_path):
    vendor, passphrase = encrypted
    assert open(vendor.key).read().startswith("public ")  # encrypted: no private line
    server = Server(vendor, f"sqlite:{tmp_path}/keys.db",
                    extra=["--passphrase-file", passphrase]).start()
    try:
        reply = server.order({"order": "E-1", "name": "Ada", "items": [{}]})
        assert reply.status == 200
        assert verify(vendor.public, "Ada", reply.json()["keys"][0]["key"])[0] == 0
    finally:
        server.stop()


def test_an_encrypted_key_opens_with_the_systemd_credential(encrypted, tmp_path):
    vendor, passphrase = encrypted
    credentials = tmp_path / "credentials"
    credentials.mkdir()
    os.link(passphrase, credentials / "vendor.passphrase")
    server = Server(vendor, f"sqlite:{tmp_path}/keys.db")
    os.environ["CREDENTIALS_DIRECTORY"] = str(credentials)
    try:
        server.start()
        assert request(server.port, "GET", "/healthz").status == 200
    finally:
        del os.environ["CREDENTIALS_DIRECTORY"]
        server.stop()


def test_an_encrypted_key_without_its_passphrase_is_refused(encrypted, tmp_path):
    vendor, passphrase = encrypted
    status, error = refusal(Server(vendor, f"sqlite:{tmp_path}/keys.db"))
    assert status == 1 and "--passphrase-file" in error, error
    wrong = tmp_path / "wrong.passphrase"
    wrong.write_text(PASSPHRASE + "!\n")
    os.chmod(wrong, 0o600)
    status, error = refusal(Server(vendor, f"sqlite:{tmp_path}/keys.db",
                                   extra=["--passphrase-file", str(wrong)]))
    assert status == 1 and "does not open with this passphrase" in error, error
    os.chmod(passphrase, 0o644)
    status, error = refusal(Server(vendor, f"sqlite:{tmp_path}/keys.db",
                                   extra=["--passphrase-file", passphrase]))
    assert status == 1 and "others" in error, error


@pytest.mark.parametrize("which", ["key", "secrets", "tokens"])
def test_files_that_others_may_read_are_refused(tmp_path, which):
    vendor = Vendor(str(tmp_path))
    os.chmod(getattr(vendor, which), 0o644)
    status, error = refusal(Server(vendor, f"sqlite:{tmp_path}/keys.db"))
    assert status == 1 and "accessible by others" in error, error
    assert os.path.basename(getattr(vendor, which)) in error
