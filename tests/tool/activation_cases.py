"""Activations through the vorncrypt binary, case by case: the activation
tokens of known_answers.txt checked with activation check (each status,
its exit status and what the token says, the lease's boundary minute, the
token with another name, key or machine, values that are no token, a token
cut short, the license key as a token), machine-id (64 hex digits, another
for another product, the platform's own id on Linux), the request text,
and activate and deactivate in a build that cannot reach the network.
The key server's tests run activate and deactivate against a server.

    activation_cases.py [--emulator COMMAND] [--online] KNOWN_ANSWERS TOOL

--emulator runs TOOL under COMMAND (wine, qemu); --online says that the
build reaches the network."""

import datetime
import hashlib
import re
import shlex
import sys

from cases import Tool, check, finish

EXIT = {"valid": 0, "invalid": 1, "lease_ended": 3}


def vectors(path):
    """The activation lines of the known answers, by ID: each field's
    values in order."""
    found = {}
    for line in open(path, encoding="utf-8"):
        fields = line.rstrip("\n").split(" ")
        if fields[0] == "activation":
            found.setdefault(fields[1], {}).setdefault(fields[2], []).append(" ".join(fields[3:]))
    return found


def name_of(code_points):
    return "".join(chr(int(c, 16)) for c in code_points.split())


def test_known_tokens(tool, public, tokens):
    check("the known answers hold activation tokens", len(tokens) >= 3, sorted(tokens))
    for vid, v in tokens.items():
        name, key, machine, token = name_of(v["name"][0]), v["key"][0], v["machine"][0], \
            v["token"][0]
        encoding = ["--encoding", v["encoding"][0]]
        end = datetime.datetime.strptime(v["lease_ends"][0], "%Y-%m-%dT%H:%MZ")
        before_end = (end - datetime.timedelta(minutes=1)).strftime("%Y-%m-%dT%H:%MZ")

        def status(*options, name=name, key=key, machine=machine, token=token):
            return tool.run("activation", "check", *encoding, *options, "--machine", machine,
                            public, name, key, token)
        for line in v["check"]:
            now, expected = line.split()
            result = status("--now", now)
            check(f"{vid}: at {now} {expected}", result.status == EXIT[expected] and
                  result.out == f"{expected} serial={v['serial'][0]} seat={v['seat'][0]} "
                                f"lease_ends={v['lease_ends'][0]}\n", repr(result))
            as_json = status("--now", now, "--json")
            check(f"{vid}: at {now} {expected}, as JSON", as_json.status == EXIT[expected] and
                  as_json.out == f'{{"status":"{expected}","serial":{v["serial"][0]},'
                                 f'"seat":{v["seat"][0]},"lease_ends":"{v["lease_ends"][0]}"}}\n',
                  repr(as_json))
        for line in v.get("other_name", []):
            other, expected = line.split()
            result = status("--now", before_end,
                            name=bytes.fromhex(other).decode("cp1252" if "1252" in encoding[1]
                                                             else "utf-8"))
            check(f"{vid}: another name {other}: {expected}", result.status == EXIT[expected],
                  repr(result))
        for line in v.get("other_key", []):
            other, expected = line.split()
            result = status("--now", before_end, key=other)
            check(f"{vid}: another key: {expected}", result.status == EXIT[expected], repr(result))
        for line in v.get("other_machine", []):
            other, expected = line.split()
            result = status("--now", before_end, machine=other)
            check(f"{vid}: another machine: {expected}", result.status == EXIT[expected],
                  repr(result))
        for forged in v.get("no_token", []):
            result = status("--now", before_end, token=forged)
            check(f"{vid}: a value that is no token is invalid",
                  (result.status, result.out) == (1, "invalid\n"), repr(result))
        for cut in (token[:-1], token[:66]):
            result = status("--now", before_end, token=cut)
            check(f"{vid}: a token of {len(cut)} digits is invalid", result.status == 1,
                  repr(result))
        result = status("--now", before_end, token=key)
        check(f"{vid}: the license key as the token is invalid", result.status == 1, repr(result))
        machine_upper = status("--now", before_end, machine=machine.upper())
        check(f"{vid}: the machine's id in capitals", machine_upper.status == 0,
              repr(machine_upper))


def test_refusals(tool, public, tokens):
    v = tokens["ascii"]
    common = [public, name_of(v["name"][0]), v["key"][0]]
    cases = [
        (["activation", "check", *common, v["token"][0]], "give the machine's id with --machine"),
        (["activation", "check", "--machine", v["machine"][0][:-1], *common, v["token"][0]],
         "--machine takes the machine's id, 64 hex digits"),
        (["activation", "check", "--machine", v["machine"][0], "--now", "2027-03-01 10:00",
          *common, v["token"][0]], "--now takes a minute YYYY-MM-DDTHH:MMZ"),
        (["activation", "check", "--machine", v["machine"][0], "--now", "2027-03-01T24:00Z",
          *common, v["token"][0]], "--now takes a minute YYYY-MM-DDTHH:MMZ"),
        (["activation", "check", "--machine", v["machine"][0], *common],
         "activation check needs PUBLIC, NAME, KEY and TOKEN"),
        (["activation", "check-in", "--machine", v["machine"][0], *common],
         "activation takes check or request"),
        (["activation", "request", "--machine", v["machine"][0], *common],
         "activation request needs NAME and KEY"),
        (["machine-id"], "machine-id needs --product N"),
        (["machine-id", "--product", "65536"], "--product"),
    ]
    for words, message in cases:
        result = tool.run(*words)
        check(f"{' '.join(words[:2])}: '{message}'", result.status == 2 and message in result.err,
              repr(result))


def test_machine_id(tool, emulated):
    seven, eight = tool.run("machine-id", "--product", "7"), tool.run("machine-id", "--product", "8")
    if seven.status == 1 and "no id of its platform's" in seven.err:
        print("this machine has no id of its platform's; machine-id is not tested")
        return
    check("machine-id prints 64 hex digits", seven.status == 0 and
          re.fullmatch(r"[0-9a-f]{64}\n", seven.out), repr(seven))
    check("another product sees another id", eight.status == 0 and eight.out != seven.out)
    if emulated:
        return
    for path in ("/etc/machine-id", "/var/lib/dbus/machine-id"):
        try:
            platform = open(path, "rb").read().split(b"\n")[0].rstrip(b" \t\r")
        except OSError:
            continue
        if platform:
            wanted = hashlib.sha256(b"VornCrypt machine id\0" + (7).to_bytes(2, "big") +
                                    platform).hexdigest()
            check(f"machine-id is that of {path}", seven.out.strip() == wanted, seven.out)
            return


def test_request(tool, tokens):
    v = tokens["cp1252"]
    name = name_of(v["name"][0])
    grouped = "-".join(v["key"][0][i:i + 6] for i in range(0, 132, 6)).upper()
    result = tool.run("activation", "request", "--encoding", "windows-1252", "--machine",
                      v["machine"][0].upper(), name, grouped)
    key = v["key"][0]
    wanted = (f"VornCrypt activation request\nname: {name}\nencoding: windows-1252\n"
              f"machine: {v['machine'][0]}\nkey: {key[:64]}\n  {key[64:128]}\n  {key[128:]}\n")
    check("the request text, the key cooked and wrapped, the id in lower case",
          result.status == 0 and result.out == wanted, repr(result))
    check("no line of a request is longer than 76 characters",
          all(len(line.encode()) <= 76 for line in result.out.splitlines()))


def test_offline_build(tool, tokens):
    v = tokens["ascii"]
    for words in (["activate", "--machine", v["machine"][0], "http://127.0.0.1:9", "Ada", v["key"][0]],
                  ["deactivate", "--machine", v["machine"][0], "http://127.0.0.1:9", "Ada",
                   v["key"][0], v["token"][0]]):
        result = tool.run(*words)
        check(f"{words[0]} in a build that cannot reach the network says so",
              result.status == 1 and "cannot reach the network" in result.err, repr(result))


def main():
    arguments = sys.argv[1:]
    emulator, online = [], False
    while arguments and arguments[0].startswith("--"):
        if arguments[0] == "--emulator":
            emulator = shlex.split(arguments[1])
            arguments = arguments[2:]
        elif arguments[0] == "--online":
            online = True
            arguments = arguments[1:]
    known, program = arguments
    tool = Tool(emulator + [program], emulated=bool(emulator))
    tokens = vectors(known)
    public = next(line.split()[1] for line in open(known) if line.startswith("public_key "))
    test_known_tokens(tool, public, tokens)
    test_refusals(tool, public, tokens)
    test_machine_id(tool, bool(emulator))
    test_request(tool, tokens)
    if not online:
        test_offline_build(tool, tokens)
    return finish()


if __name__ == "__main__":
    sys.exit(main())
