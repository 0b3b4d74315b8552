"""Searches the memory of a running vorncrypt for its private key, and,
with an encrypted key file, for its passphrase and the key derived from it.

    key_memory.py TOOL KEY_FILE

The tool is paused where it waits on a pipe (reading names, or writing
its output into a full pipe), and every writable mapping it has is read
through /proc/PID/mem. The key is looked for as hex digits in either case
and as the bytes of its value, least significant first, which is how the
library's words and any word-sized copy of them lie in memory. While a
batch runs, the one copy the tool signs with must be the only one; once it
is done, there must be none. The passphrase (from a file, and from a
descriptor) and the key scrypt derives from it, computed here with
hashlib, must be gone as soon as the key file is read. Linux on x86, 64-
or 32-bit (the numbers of read and write in /proc/PID/syscall are each
one's own)."""

import fcntl
import hashlib
import os
import signal
import subprocess
import sys
import time


def system_calls(tool):
    """How /proc/PID/syscall starts while the tool reads and while it
    writes: x86-64's numbers for a 64-bit program, i386's for a 32-bit one."""
    with open(tool, "rb") as program:
        elf_class = program.read(5)[4]
    return ("3 ", "4 ") if elf_class == 1 else ("0 ", "1 ")


LARGEST_MAPPING = 1 << 28  # the sanitizers' shadow memory is no copy of anything


def private_key(path):
    words = open(path).read().split()
    return int(words[1] if words[0] == "private" else words[0], 16)


def wait_in(process, call):
    deadline = time.monotonic() + 120  # an emulated or sanitized tool is slow, never this slow
    while True:
        state = open(f"/proc/{process.pid}/syscall").read()
        if state.startswith(call):
            return
        if process.poll() is not None:
            sys.exit(f"the tool ended (status {process.returncode}) before it waited")
        if time.monotonic() > deadline:
            sys.exit(f"the tool never waited in system call {call.strip()}: {state.strip()}")
        time.sleep(0.01)


def writable_memory(process):
    """Each writable mapping of the paused process: its start and bytes."""
    os.kill(process.pid, signal.SIGSTOP)
    try:
        memory = open(f"/proc/{process.pid}/mem", "rb", 0)
        for line in open(f"/proc/{process.pid}/maps"):
            fields = line.split()
            low, high = (int(bound, 16) for bound in fields[0].split("-"))
            if not fields[1].startswith("rw") or high - low > LARGEST_MAPPING:
                continue
            try:
                memory.seek(low)
                data = memory.read(high - low)
            except OSError:
                continue
            yield low, data
    finally:
        os.kill(process.pid, signal.SIGCONT)


def copies(process, key):
    """The places a copy of the key starts, and the places hex of it lies."""
    value = key.to_bytes(32, "little").rstrip(b"\0")
    hex_text = format(key, "x")
    windows = [(at, value[at:at + 8]) for at in range(0, len(value) - 7, 2)]
    hex_windows = [text[at:at + 16].encode() for text in (hex_text, hex_text.upper())
                   for at in range(0, len(text) - 15, 4)]
    starts, hex_places = set(), set()
    for low, data in writable_memory(process):
        for offset, window in windows:
            at = data.find(window)
            while at >= 0:
                starts.add(low + at - offset)
                at = data.find(window, at + 1)
        for window in hex_windows:
            at = data.find(window)
            while at >= 0:
                hex_places.add(low + at)
                at = data.find(window, at + 1)
    return starts, hex_places


def full_pipe():
    """A pipe whose buffer is full, so that a write into it waits."""
    read_end, write_end = os.pipe()
    fcntl.fcntl(write_end, fcntl.F_SETFL, os.O_NONBLOCK)
    try:
        while True:
            os.write(write_end, b"x" * 4096)
    except BlockingIOError:
        pass
    fcntl.fcntl(write_end, fcntl.F_SETFL, 0)
    return read_end, write_end


def main():
    tool, key_file = sys.argv[1:3]
    key = private_key(key_file)
    reading, writing = system_calls(tool)
    failures = []

    def expect(what, process, most):
        starts, hex_places = copies(process, key)
        if len(starts) > most or hex_places:
            failures.append(f"{what}: {len(starts)} copies of the key's value (at most {most} "
                            f"allowed), {len(hex_places)} places with its hex")

    # A batch waiting for its first name, then for its second.
    batch = subprocess.Popen([tool, "sign", key_file, "-"], stdin=subprocess.PIPE,
                             stdout=subprocess.PIPE)
    wait_in(batch, reading)
    expect("a batch, once the key file is read", batch, 1)
    batch.stdin.write(b"Ada Lovelace\n")
    batch.stdin.flush()
    batch.stdout.readline()
    wait_in(batch, reading)
    expect("a batch, once a key is signed", batch, 1)
    batch.stdin.close()
    batch.wait()

    # Commands done with the key, writing their output into a full pipe.
    for command in (["sign", key_file, "Ada Lovelace"], ["pubkey", key_file]):
        read_end, write_end = full_pipe()
        process = subprocess.Popen([tool] + command, stdout=write_end)
        os.close(write_end)
        wait_in(process, writing)
        expect(" ".join(command[:1]) + ", once done", process, 0)
        process.kill()
        process.wait()
        os.close(read_end)

    encrypted_runs(tool, key_file, key, reading, writing, failures)
    for failure in failures:
        print("FAILED:", failure)
    sys.exit(1 if failures else 0)


def places(process, needle):
    """How many times the bytes lie in the process's writable memory."""
    return sum(data.count(needle) for _, data in writable_memory(process))


def encrypted_runs(tool, key_file, key, reading, writing, failures):
    """The key file encrypted under a passphrase given by a file and by a
    descriptor: a batch that has read it, and a single sign once done."""
    folder = os.path.dirname(os.path.abspath(key_file))
    passphrase = b"Passphrase in memory? 4f9d2c"
    passphrase_file = os.path.join(folder, "memory_passphrase")
    with open(os.open(passphrase_file, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o600), "wb") as out:
        out.write(passphrase + b"\n")
    encrypted = os.path.join(folder, "memory_encrypted.key")
    with open(key_file, "rb") as source, \
            open(os.open(encrypted, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o600), "wb") as copy:
        copy.write(source.read())
    made = subprocess.run([tool, "passphrase", "--new-passphrase-file", passphrase_file, encrypted],
                          capture_output=True)
    if made.returncode != 0:
        if b"built without libcrypto" not in made.stderr:
            failures.append(f"the key file could not be encrypted: {made.stderr!r}")
        return
    lines = open(encrypted).read().split("\n")
    log2_n, r, p, salt = lines[1].split()[1:]
    derived = hashlib.scrypt(passphrase, salt=bytes.fromhex(salt), n=2 ** int(log2_n), r=int(r),
                             p=int(p), maxmem=1 << 30, dklen=32)

    def expect_none_but_the_key(what, process, most):
        starts, hex_places = copies(process, key)
        passphrases, keys = places(process, passphrase), places(process, derived)
        # The bytes the cipher opened, most significant first.
        opened = places(process, key.to_bytes(32, "big"))
        if len(starts) > most or hex_places or passphrases or keys or opened:
            failures.append(f"{what}: {len(starts)} copies of the private key (at most {most}), "
                            f"{len(hex_places)} of its hex, {opened} of its opened bytes, "
                            f"{passphrases} of the passphrase, {keys} of the key derived from it")

    read_end, write_end = os.pipe()
    os.write(write_end, passphrase + b"\n")
    os.close(write_end)
    for how, extra, fds in ((f"--passphrase-file", [passphrase_file], ()),
                            ("--passphrase-fd", [str(read_end)], (read_end,))):
        batch = subprocess.Popen([tool, "sign", how, *extra, encrypted, "-"], stdin=subprocess.PIPE,
                                 stdout=subprocess.PIPE, pass_fds=fds)
        wait_in(batch, reading)
        expect_none_but_the_key(f"a batch with {how}, once the key file is read", batch, 1)
        batch.stdin.close()
        batch.wait()
    os.close(read_end)
    read_end, write_end = full_pipe()
    process = subprocess.Popen([tool, "sign", "--passphrase-file", passphrase_file, encrypted,
                                "Ada Lovelace"], stdout=write_end)
    os.close(write_end)
    wait_in(process, writing)
    expect_none_but_the_key("sign with an encrypted key file, once done", process, 0)
    process.kill()
    process.wait()
    os.close(read_end)


main()
