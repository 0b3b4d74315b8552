"""What the key server's tests share: the server started as a process on a
port of its own, a PostgreSQL started in a temporary folder (as the
postgres user, on a Unix socket alone), signed orders and admin calls over
loopback. Every process started here is stopped when its test ends, and
at exit whatever a failed test left."""
import atexit
import hashlib
import hmac
import http.client
import json
import os
import pwd
import re
import shutil
import signal
import subprocess
import tempfile
import time
import urllib.parse

SERVER = os.environ["VORNCRYPT_SERVER"]
TOOL = os.environ["VORNCRYPT_TOOL"]
POSTGRES_BIN = os.environ.get("VORNCRYPT_POSTGRES_BIN", "/usr/lib/postgresql/15/bin")
# Every request waits this long at most; every loop of requests has its
# own bound in count and time besides.
REQUEST_SECONDS = 15

_started = []


def _stop_all():
    for process in _started:
        if process.poll() is None:
            process.kill()
            process.wait()


atexit.register(_stop_all)
signal.signal(signal.SIGTERM, lambda *_: (_stop_all(), os._exit(1)))


def started(process):
    _started.append(process)
    return process


def signature(secret, body, t=None):
    t = int(time.time()) if t is None else t
    mac = hmac.new(secret.encode(), f"{t}.".encode() + body, hashlib.sha256).hexdigest()
    return f"t={t},v1={mac}"


class Reply:
    def __init__(self, response):
        self.status = response.status
        self.headers = {k.lower(): v for k, v in response.getheaders()}
        self.body = response.read()

    def json(self):
        return json.loads(self.body)


def request(port, method, path, body=None, headers=None, timeout=REQUEST_SECONDS):
    connection = http.client.HTTPConnection("127.0.0.1", port, timeout=timeout)
    try:
        connection.request(method, path, body=body, headers=headers or {})
        return Reply(connection.getresponse())
    finally:
        connection.close()


class Vendor:
    """A vendor's files: key (in the clear, or encrypted under the first line
    of the passphrase file), order secret and admin tokens of each kind."""

    def __init__(self, folder, passphrase_file=None):
        self.folder = folder
        self.key = os.path.join(folder, "vendor.key")
        protection = ["--passphrase-file", passphrase_file] if passphrase_file else \
            ["--no-passphrase"]
        self.public = subprocess.run([TOOL, "keygen", *protection, self.key], check=True,
                                     capture_output=True, text=True).stdout.strip()
        self.secrets = os.path.join(folder, "order.secret")
        subprocess.run([SERVER, "secret", self.secrets], check=True)
        self.secret = open(self.secrets).read().strip()
        self.tokens = os.path.join(folder, "admin.tokens")
        self.token = {}
        for scopes in ("read,issue,revoke,metrics", "read", "issue", "revoke"):
            subprocess.run([SERVER, "token", scopes, self.tokens], check=True)
            self.token[scopes] = open(self.tokens).read().splitlines()[-1].split(" ")[1]
        self.admin = self.token["read,issue,revoke,metrics"]


class Server:
    """vorncrypt-server on a free loopback port."""

    def __init__(self, vendor, db, extra=(), wrap=()):
        self.vendor = vendor
        self.db = db
        self.extra = list(extra)
        self.wrap = list(wrap)
        self.process = None
        self.port = None
        self.log = os.path.join(vendor.folder, f"server-{id(self)}.log")

    def command(self):
        return self.wrap + [SERVER, "--key", self.vendor.key, "--db", self.db, "--listen",
                            "127.0.0.1:0", "--order-secrets", self.vendor.secrets,
                            "--admin-tokens", self.vendor.tokens] + self.extra

    def start(self):
        log = open(self.log, "ab")
        self.process = started(subprocess.Popen(self.command(), stdout=subprocess.PIPE,
                                                stderr=log, text=True))
        line = self.process.stdout.readline()
        match = re.search(r":(\d+)$", line.strip())
        if not match:
            self.process.wait(timeout=REQUEST_SECONDS)
            raise AssertionError(f"the server did not start: {line!r} {open(self.log).read()}")
        self.port = int(match.group(1))
        return self

    def stop(self):
        """Stops it as systemd does, with SIGTERM: it must end cleanly, and
        in a build with the sanitizers without a report."""
        if self.process and self.process.poll() is None:
            self.process.terminate()
            status = self.process.wait(timeout=REQUEST_SECONDS)
            log = open(self.log, errors="replace").read()
            assert status == 0, f"the server ended with {status}: {log[-2000:]}"
            assert "Sanitizer" not in log and "runtime error:" not in log, log[-4000:]

    def kill(self):
        if self.process and self.process.poll() is None:
            self.process.kill()
            self.process.wait(timeout=REQUEST_SECONDS)

    def order(self, order, t=None, headers=None, secret=None, raw=None, path="/v1/orders"):
        body = raw if raw is not None else json.dumps(order).encode()
        sent = {"VornCrypt-Signature": signature(secret or self.vendor.secret, body, t)}
        sent.update(headers or {})
        return request(self.port, "POST", path, body, sent)

    def admin(self, method, path, body=None, token=None):
        headers = {"Authorization": f"Bearer {token or self.vendor.admin}"}
        data = json.dumps(body).encode() if body is not None else None
        return request(self.port, method, path, data, headers)

    def keys(self, **query):
        reply = self.admin("GET", "/v1/keys?" + urllib.parse.urlencode(query))
        assert reply.status == 200, reply.body
        return reply.json()["keys"]


def verify(public, name, key, *options):
    """The tool's verdict on a key: its exit status and line."""
    run = subprocess.run([TOOL, "verify", *options, public, name, key], capture_output=True,
                         text=True)
    return run.returncode, run.stdout.strip()


class Postgres:
    """A PostgreSQL cluster of its own in a temporary folder, run as the
    postgres user (initdb refuses root), listening on a Unix socket alone."""

    def __init__(self):
        self.folder = tempfile.mkdtemp(prefix="vorncrypt-pg-")
        user = pwd.getpwnam("postgres")
        os.chown(self.folder, user.pw_uid, user.pw_gid)
        self.data = os.path.join(self.folder, "data")
        self._as_postgres([f"{POSTGRES_BIN}/initdb", "-D", self.data, "-A", "trust", "-U",
                           "postgres", "--no-sync"])
        self.running = False

    def _as_postgres(self, command, check=True):
        return subprocess.run(["runuser", "-u", "postgres", "--"] + command, check=check,
                              capture_output=True, text=True, timeout=120)

    def start(self):
        options = f"-k {self.folder} -c listen_addresses='' -c fsync=on -c synchronous_commit=on"
        self._as_postgres([f"{POSTGRES_BIN}/pg_ctl", "-D", self.data, "-w", "-t", "60", "-o",
                           options, "-l", os.path.join(self.folder, "log"), "start"])
        self.running = True
        return self

    def stop(self, mode="fast"):
        if self.running:
            self._as_postgres([f"{POSTGRES_BIN}/pg_ctl", "-D", self.data, "-w", "-t", "60", "-m",
                               mode, "stop"], check=False)
            self.running = False

    def create(self, name):
        self._as_postgres([f"{POSTGRES_BIN}/createdb", "-h", self.folder, name])
        return self.url(name)

    def url(self, name):
        return f"postgresql://postgres@/{name}?host={urllib.parse.quote(self.folder, safe='')}"

    def tool(self, name, *arguments):
        return self._as_postgres([f"{POSTGRES_BIN}/{name}", "-h", self.folder] + list(arguments))

    def remove(self):
        self.stop("immediate")
        shutil.rmtree(self.folder, ignore_errors=True)


def until(condition, seconds, step=0.05):
    """Waits for condition, at most seconds; its last value."""
    deadline = time.monotonic() + seconds
    while True:
        value = condition()
        if value or time.monotonic() > deadline:
            return value
        time.sleep(step)


def trickle(sock, data):
    """Sends data a byte a second until the server cuts the connection off
    (an answer or the end of it), at most len(data) seconds; whether it did."""
    for byte in data:
        try:
            sock.send(bytes([byte]))
            time.sleep(1)
            sock.setblocking(False)
            try:
                sock.recv(1)  # an answer (408 or 400), or the end: cut off
                return True
            except BlockingIOError:
                pass
            finally:
                sock.setblocking(True)
        except OSError:
            return True
    return False


def machine(number):
    """A machine's id for the tests: 64 hex digits of its own for each number."""
    return hashlib.sha256(f"test machine {number}".encode()).hexdigest()


def activation(port, name, key, machine_id, encoding=None, token=None, method="POST"):
    """POST (or, with a token, DELETE) /v1/activations."""
    body = {"name": name, "key": key, "machine": machine_id}
    if encoding:
        body["encoding"] = encoding
    if token is not None:
        body["token"] = token
        method = "DELETE"
    return request(port, method, "/v1/activations", json.dumps(body).encode(),
                   {"Content-Type": "application/json"})


def cooked(name_bytes):
    return bytes(c + 0x20 if 0x41 <= c <= 0x5a else c for c in name_bytes if c != 0x20)


def token_check(library, public, name_bytes, key, machine_id, token, minute):
    """A token checked here, apart from the server's and the tool's code, on
    the library's exports and hashlib: (status, serial, seat, lease end)."""
    import vorncrypt  # noqa: E402 (the binding's path is the caller's to set)
    invalid = ("invalid", None, None, None)
    pair = library.assemble_keys(library.cook_key(token))
    license_pair = library.assemble_keys(library.cook_key(key))
    if not pair or not license_pair or not (1 <= pair[0] < vorncrypt.ORDER and
                                            pair[1] < vorncrypt.ORDER):
        return invalid
    value = library.recover(int(public, 16), pair)
    if value >= 1 << 240:
        return invalid
    data = value.to_bytes(30, "big")
    if data[0] != 0x81 or data[11:14] != bytes(3):
        return invalid
    message = (b"VornCrypt activation token\0" + data[:14] +
               license_pair[0].to_bytes(32, "big") + license_pair[1].to_bytes(32, "big") +
               bytes.fromhex(machine_id) + cooked(name_bytes))
    if hashlib.sha256(message).digest()[:16] != data[14:]:
        return invalid
    serial, seat, end = (int.from_bytes(data[1:5], "big"), int.from_bytes(data[5:7], "big"),
                         int.from_bytes(data[7:11], "big"))
    return ("valid" if minute < end else "lease_ended"), serial, seat, end


def minute_of(text):
    """Minutes since 1970 of YYYY-MM-DDTHH:MMZ."""
    import calendar  # noqa: E402
    return calendar.timegm(time.strptime(text, "%Y-%m-%dT%H:%MZ")) // 60


def license_key(server, name, seats, **fields):
    """A license issued by hand on the server: its key and serial."""
    body = dict({"name": name, "license": True, "product": 7, "seats": seats}, **fields)
    reply = server.admin("POST", "/v1/keys", body)
    assert reply.status == 201, reply.body
    key = reply.json()["keys"][0]
    return key["key"], key["serial"]


def request_text(name, key, machine_id, encoding="utf-8"):
    """An activation request as the tool writes it."""
    return (f"VornCrypt activation request\nname: {name}\nencoding: {encoding}\n"
            f"machine: {machine_id}\nkey: {key[:64]}\n  {key[64:128]}\n  {key[128:]}\n")
