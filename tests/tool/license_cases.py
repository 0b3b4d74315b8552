"""License keys through the vorncrypt binary, case by case: the requests
of a bulk run as JSON Lines (their members, numbers and escapes, and what
is refused, by field), the ranges of the license options; values that no
issuer makes, encoded here from docs/licenses.md and signed by the C
helper's host, as the tool and the helper read them; revocation lists;
the serial file of a key (links, copies, damage, its last serials, its
lock); expiry against today; license options without --license.

    license_cases.py [--emulator COMMAND] [--license-host HOST] KNOWN_ANSWERS TOOL

--emulator runs TOOL and HOST under COMMAND, its words split at spaces
(wine for vorncrypt.exe, qemu for another processor); the lock on a serial
file is tried only when there is none, where this machine's flock is the
tool's."""

import datetime
import fcntl
import hashlib
import json
import os
import random
import shlex
import shutil
import subprocess
import sys
import tempfile
import time

from cases import Tool, check, finish


def requests(lines):
    return "".join(line + "\n" for line in lines)


def json_lines(result):
    try:
        return [json.loads(line) for line in result.lines()]
    except ValueError:
        return None


def test_requests(tool, key, public):
    """What each request is taken as: names through JSON's escapes, numbers
    at the edges of their fields."""
    # Each escape as Python's reader gives it; the license must be for
    # those UTF-8 bytes, as verify finds when given the name typed.
    names = ['Zo\\u00eb', 'Lo\\u0800ng', 'Max\\u07ff', 'Big\\uffff', 'Face\\ud83d\\ude00',
             'Tab\\tbed', 'Quote\\"d\\\\', 'Sl\\/ash', 'A\\u0041\\u0062']
    issued = tool.run("sign", "--license", "--product", "4", key, "-",
                      stdin=requests('{"name":"%s"}' % name for name in names))
    objects = json_lines(issued)
    check("bulk requests with escapes are issued", issued.status == 0 and objects is not None
          and len(objects) == len(names), repr(issued))
    if objects and len(objects) == len(names):
        typed = [json.loads('"%s"' % name) for name in names]
        for want, got in zip(typed, objects):
            check(f"the name of {want!r} as JSON reads it", got["name"] == want, repr(got))
        pairs = "".join(f"{name}\t{got['key']}\n" for name, got in zip(typed, objects)
                        if "\t" not in name)
        checked = tool.run("verify", public, "-", stdin=pairs)
        check("each escaped name's license is for its UTF-8 bytes",
              checked.status == 0 and all(line.startswith("valid ") for line in checked.lines()),
              repr(checked))

    # The largest number of each field is taken; one more is refused with
    # the field's name and range, never wrapped into a small one.
    taken = [('"product":65535', "product", 65535), ('"edition":255', "edition", 255),
             ('"seats":65535', "seats", 65535), ('"serial":4294967295', "serial", 4294967295),
             ('"seats":0', "seats", 0), ('"features":[15,0]', "features", [0, 15]),
             ('"features":[]', "features", []), ('"expires":null', "expires", None),
             ('"expires":"2149-06-06"', "expires", "2149-06-06")]
    for member, field, value in taken:
        result = tool.run("sign", "--license", "--product", "1", key, "-",
                          stdin='{"name":"Ada",%s}\n' % member)
        objects = json_lines(result)
        check(f"a request with {member} is issued with it",
              result.status == 0 and objects and objects[0][field] == value, repr(result))
    refused = [
        ('"product":65536', '"product" is a number from 0 to 65535, not 65536'),
        ('"edition":256', '"edition" is a number from 0 to 255, not 256'),
        ('"seats":65536', '"seats" is a number from 0 to 65535, not 65536'),
        ('"seats":-1', '"seats" is a number from 0 to 65535, not -1'),
        ('"serial":4294967296', '"serial" is a number from 0 to 4294967295, not 4294967296'),
        ('"serial":42949672960000000003', '"serial" is a number from 0 to 4294967295'),
        ('"product":18446744073709551619', '"product" is a number from 0 to 65535, not 18446744073709551619'),
        ('"serial":9007199254740993', '"serial" is a number from 0 to 4294967295, not 9007199254740993'),
        ('"product":2.5', '"product" is a number from 0 to 65535, not 2.5'),
        ('"product":1e2', '"product" is a number from 0 to 65535, not 1e2'),
        ('"product":"3"', '"product" is a number from 0 to 65535, not "3"'),
        ('"product":true', '"product" is a number from 0 to 65535, not true'),
        ('"product":null', '"product" is a number from 0 to 65535, not null'),
        ('"product":[3]', '"product" is a number from 0 to 65535, not an array'),
        ('"features":[16]', '"features": bit 16 is no feature; features are bits 0 to 15'),
        ('"features":[1,-1]', '"features" is an array of bit numbers from 0 to 15, not an array holding -1'),
        ('"features":[[1]]', '"features" is an array of bit numbers from 0 to 15, not an array holding an array'),
        ('"features":3', '"features" is an array of bit numbers from 0 to 15, not 3'),
        ('"expires":7', '"expires" is a day "YYYY-MM-DD", "never" or null, not 7'),
        ('"name":"Bo"', '"name" is given twice'),
        ('"seats":1,"seats":2', '"seats" is given twice'),
        ('"colour":"red"', 'a request has no member "colour"'),
        ('"product":{"id":3}', '"product" is a number from 0 to 65535, not an object'),
    ]
    lines = ['{"name":"Ada",%s}' % member for member, _ in refused]
    result = tool.run("sign", "--license", "--product", "1", key, "-", stdin=requests(lines))
    errors = result.err.splitlines()
    check("every refused request is refused, none issued",
          result.status == 2 and result.out == "" and len(errors) == len(refused), repr(result))
    for number, (member, message) in enumerate(refused, 1):
        line = next((error for error in errors if error.startswith(f"vorncrypt: line {number}: ")),
                    "")
        check(f"a request with {member} is refused by its field: {line!r}", message in line)

    # Not one object, or more than one: refused, and the rest go on.
    malformed = ['{"name":"Ada"} {"name":"Bo"}', '{"name":"Ada"}x', '{"name":"Ada"},',
                 '[{"name":"Ada"}]', '"Ada"', '', '{"name":"Ada"', '{"name":"Ada",}',
                 '{"name":"Zo\\ud800"}', '{"name":"A\x01"}', "{'name':'Ada'}"]
    result = tool.run("sign", "--license", "--product", "1", key, "-",
                      stdin=requests(malformed + ['{"name":"Last"}']))
    objects = json_lines(result)
    check("malformed requests are refused and the one after is issued",
          result.status == 2 and objects is not None and [o["name"] for o in objects] == ["Last"],
          repr(result))
    errors = result.err.splitlines()
    check("each malformed request has its own message",
          len(errors) == len(malformed) and
          all(error.startswith(f"vorncrypt: line {n}: ") for n, error in enumerate(errors, 1)),
          repr(result))
    after = [error for error in errors[:3] if "text after the object's closing brace" in error]
    check("text after the object is named as such", len(after) == 3, repr(errors[:3]))

    # A request's product comes from it or from --product; without either
    # it has none, and no license of product 0 is made up.
    result = tool.run("sign", "--license", key, "-",
                      stdin=requests(['{"name":"Ada"}', '{"name":"Bo","product":0}']))
    objects = json_lines(result)
    check("a request without a product is refused without --product",
          result.status == 2 and 'line 1: a request needs a "product", or --product' in result.err
          and objects is not None and len(objects) == 1 and objects[0]["name"] == "Bo"
          and objects[0]["product"] == 0, repr(result))


def test_option_ranges(tool, key):
    """The license options' largest values are taken, the next refused with
    the option's range, never wrapped."""
    for option, value, field, want in [("--seats", "65535", "seats", 65535),
                                       ("--edition", "255", "edition", 255),
                                       ("--product", "65535", "product", 65535),
                                       ("--serial", "4294967295", "serial", 4294967295),
                                       ("--serial", "0", "serial", 0)]:
        result = tool.run("sign", "--license", "--product", "1", option, value, "--json", key,
                          "Ada")
        objects = json_lines(result)
        check(f"sign {option} {value} is issued with it",
              result.status == 0 and objects and objects[0][field] == want, repr(result))
    for option, value, message in [
            ("--seats", "65536", "--seats takes a number from 0 to 65535"),
            ("--edition", "256", "--edition takes a number from 0 to 255"),
            ("--product", "65536", "--product takes a number from 0 to 65535"),
            ("--serial", "4294967296", "--serial takes a number from 0 to 4294967295"),
            ("--serial", "18446744073709551617", "--serial takes a number from 0 to 4294967295"),
            ("--serial", "00000000000000000001", "--serial takes a number from 0 to 4294967295"),
            ("--seats", "-1", "--seats takes a number from 0 to 65535"),
            ("--seats", "+1", "--seats takes a number from 0 to 65535"),
            ("--seats", "", "--seats takes a number from 0 to 65535")]:
        result = tool.run("sign", "--license", "--product", "1", option, value, key, "Ada")
        check(f"sign {option} {value!r} is refused with its range: {result.err!r}",
              result.status == 2 and result.out == "" and message in result.err, repr(result))


KEY_PAIR = {}


def license_value(fields, name_bytes, version=1):
    """The 30 bytes of a license value as docs/licenses.md writes them,
    and the digest over the whole cooked name."""
    head = (bytes([version]) + fields["product"].to_bytes(2, "big") + bytes([fields["edition"]])
            + fields["features"].to_bytes(2, "big") + fields["expiry"].to_bytes(2, "big")
            + fields["seats"].to_bytes(2, "big") + fields["serial"].to_bytes(4, "big"))
    cooked = bytes(c + 32 if 0x41 <= c <= 0x5A else c for c in name_bytes if c != 0x20)
    return head + hashlib.sha256(b"VornCrypt license\0" + head + cooked).digest()[:16]


def signed(host, value):
    """The key the vendor's private key gives for a value of 30 bytes."""
    one_time = format(random.Random(value).randrange(2**200, 2**224), "x")
    done = subprocess.run(host + ["sign", KEY_PAIR["private"], one_time, value.hex()],
                          capture_output=True, timeout=120)
    return done.stdout.decode().strip()


def test_values_no_issuer_makes(tool, host):
    """A genuine digest is checked whole, a version 0 is no license at all,
    and a value made here by the format's description reads as the
    fields it carries, in the tool and in the C helper."""
    name = "Ada Lovelace"
    fields = {"product": 513, "edition": 3, "features": 0b1000000000100101, "expiry": 20999,
              "seats": 25, "serial": 4000000123}
    public = KEY_PAIR["public"]
    good = license_value(fields, name.encode())
    key = signed(host, good)
    result = tool.run("verify", "--today", "2028-01-01", public, name, key)
    check("a license encoded here reads as its fields",
          result.status == 3 and result.out ==
          "expired product=513 edition=3 features=0,2,5,15 expires=2027-06-30 days_left=-185 "
          "seats=25 serial=4000000123\n", repr(result))
    cases = [
        ("its digest's last byte changed", good[:29] + bytes([good[29] ^ 1])),
        ("its digest's last 8 bytes zero", good[:22] + bytes(8)),
        ("its digest's 9th byte changed", good[:22] + bytes([good[22] ^ 0x80]) + good[23:]),
        ("of version 0, with its own digest", license_value(fields, name.encode(), version=0)),
        ("of version 0 keeping the digest of version 1", bytes([0]) + good[1:]),
    ]
    for what, value in cases:
        key = signed(host, value)
        result = tool.run("verify", public, name, key)
        check(f"a value {what} is invalid, with no reason: {result!r}",
              result.status == 1 and result.out == "invalid\n")
        helper = subprocess.run(host + ["check", public, name.encode().hex(), key, "20000"],
                                capture_output=True, timeout=120)
        check(f"the C helper calls a value {what} invalid",
              helper.stdout.decode().strip() == "invalid", helper.stdout)
    later = license_value(fields, name.encode(), version=7)
    result = tool.run("verify", public, name, signed(host, later))
    check("a genuine license of version 7 is of an unknown version",
          result.status == 1 and result.out == "invalid: license version 7 is unknown to this checker\n",
          repr(result))


def test_revocation_lists(tool, work, issued, public):
    """Out of order, with trailing spaces or CRLF, the list revokes; a line
    no serial, a serial past 32 bits however written, or a list that
    cannot be read is refused, exit 2, never ignored."""
    name, key = issued
    def listing(text):
        path = os.path.join(work, "revoked")
        with open(path, "w", newline="") as file:
            file.write(text)
        return path
    for text in ["41\n7\n", "7\n41\n", "41 \n", "41\r\n", "# lost\n\n41", "4294967295\n41\n",
                 "0000000041\n"]:
        result = tool.run("verify", "--today", "2030-01-01", "--revoked", listing(text), public,
                          name, key)
        check(f"the list {text!r} revokes serial 41",
              result.status == 4 and result.out.startswith("revoked "), repr(result))
    for text in ["7\n", "# 41\n", "410\n", "4\n1\n"]:
        result = tool.run("verify", "--today", "2030-01-01", "--revoked", listing(text), public,
                          name, key)
        check(f"the list {text!r} does not revoke serial 41",
              result.status == 0 and result.out.startswith("valid "), repr(result))
    for text, line in [("41\nforty-two\n", 2), ("7\n4294967296\n", 2),
                       ("18446744073709551657\n", 1), ("00000000041\n", 1), ("-41\n", 1),
                       (" 41\n", 1), ("41 7\n", 1)]:
        result = tool.run("verify", "--today", "2030-01-01", "--revoked", listing(text), public,
                          name, key)
        check(f"the list {text!r} is refused at line {line}: {result.err!r}",
              result.status == 2 and result.out == "" and f"line {line}:" in result.err)
    result = tool.run("verify", "--revoked", os.path.join(work, "nonexistent"), public, name, key)
    check("a revocation list that is missing is refused, exit 2",
          result.status == 2 and result.out == "" and "cannot read revocation list" in result.err,
          repr(result))


def serial_of(result):
    objects = json_lines(result)
    return objects[0]["serial"] if objects and len(objects) == 1 else None


def test_serial_files(tool, work, emulated):
    """Serials belong to the key: keygen starts them at 1 beside the key
    file, a link finds them there, a copy is refused until told where
    they are, a damaged file is refused and left as it is, the last
    serials are issued and then none, and a run waits for the lock."""
    keys = os.path.join(work, "serials")
    os.mkdir(keys)
    key = os.path.join(keys, "vendor.key")
    made = tool.run("keygen", "--no-passphrase", key)
    public = made.out.strip()
    serial_file = key + ".serial"
    check("keygen makes the key's serial file, its first serial 1",
          made.status == 0 and open(serial_file).read() == f"1\npublic {public}\n", repr(made))
    sign = lambda path, *more: tool.run("sign", "--license", "--product", "7", "--json", *more,
                                        path, "Ada")
    check("the first license has serial 1", serial_of(sign(key)) == 1)
    check("the next has serial 2", serial_of(sign(key)) == 2)
    if not emulated or "wine" not in " ".join(tool.command):
        copy = os.path.join(work, "copy")
        os.mkdir(copy)
        link = os.path.join(copy, "link.key")
        os.symlink(os.path.join("..", "serials", "vendor.key"), link)
        check("a link to the key file takes the next serial, 3", serial_of(sign(link)) == 3)
        check("and leaves no serial file beside the link",
              not os.path.exists(link + ".serial") and
              open(serial_file).read() == f"4\npublic {public}\n")
    copied = os.path.join(work, "copied.key")
    shutil.copy(key, copied)
    os.chmod(copied, 0o600)
    result = sign(copied)
    check("a copy of the key file without its serial file is refused: " + result.err,
          result.status == 1 and result.out == "" and "--serial-file" in result.err and
          not os.path.exists(copied + ".serial"))
    result = sign(copied, "--serial-file", serial_file)
    check("a copy told the original's serial file goes on from it",
          serial_of(result) == int(open(serial_file).read().split()[0]) - 1, repr(result))
    fresh = os.path.join(work, "fresh.serial")
    check("--serial-file naming a new file starts it at 1",
          serial_of(sign(copied, "--serial-file", fresh)) == 1 and
          open(fresh).read() == f"2\npublic {public}\n")
    other = tool.run("keygen", "--no-passphrase", os.path.join(work, "other.key")).out.strip()

    def holding(text):
        with open(serial_file, "w", newline="") as file:
            file.write(text)
    for text, why in [("", "empty"), ("x\n", "no number"), ("0\n", "serial 0"),
                      ("4294967296\n", "past 32 bits"), (f"12\npublic {public[:-1]}x\n", "a broken public line"),
                      (f"12\nprivate {public}\n", "another line"),
                      (f"12\npublic {other}\n", "another key's")]:
        holding(text)
        result = sign(key)
        check(f"a serial file {why} is refused and left as it is: {result.err}",
              result.status == 1 and result.out == "" and open(serial_file).read() == text)
    holding("4294967294\n")
    result = sign(key)
    check("a serial file of 1.3 holding 4294967294 issues it, and is this key's from then on",
          serial_of(result) == 4294967294 and
          open(serial_file).read() == f"4294967295\npublic {public}\n", repr(result))
    result = sign(key)
    check("then every serial is taken", result.status == 1 and "every serial" in result.err,
          repr(result))
    holding(f"4294967290\npublic {public}\n")
    result = tool.run("sign", "--license", "--product", "7", key, "-",
                      stdin=requests('{"name":"N%d"}' % i for i in range(7)))
    serials = [o["serial"] for o in json_lines(result) or []]
    check("a bulk run near the end issues the last serials and refuses the rest",
          result.status == 1 and serials == [4294967290, 4294967291, 4294967292, 4294967293,
                                             4294967294] and "every serial" in result.err,
          repr(result))
    holding(f"17\r\npublic {public}\r\n")
    check("a serial file with CRLF is read", serial_of(sign(key)) == 17)
    if emulated:
        return
    # Another process holds the lock and rewrites the file: the tool waits,
    # then goes on from what that process wrote.
    holding(f"100\npublic {public}\n")
    with open(serial_file, "r+") as held:
        fcntl.flock(held, fcntl.LOCK_EX)
        waiting = subprocess.Popen(tool.command + ["sign", "--license", "--product", "7", "--json",
                                                   key, "Ada"], stdout=subprocess.PIPE,
                                   stderr=subprocess.PIPE)
        blocked = wait_in_flock(waiting.pid)
        held.seek(0)
        held.truncate()
        held.write(f"500\npublic {public}\n")
        held.flush()
        fcntl.flock(held, fcntl.LOCK_UN)
    out, err = waiting.communicate(timeout=120)
    check("a run waits for the serial file's lock and takes what the holder wrote",
          blocked and waiting.returncode == 0 and json.loads(out)["serial"] == 500 and
          open(serial_file).read() == f"501\npublic {public}\n", f"{out!r} {err!r}")


def wait_in_flock(pid):
    """Whether the process came to wait in flock(2) (x86-64's 73, i386's
    143) within two minutes."""
    deadline = time.monotonic() + 120
    while time.monotonic() < deadline:
        try:
            call = open(f"/proc/{pid}/syscall").read().split()[0]
        except (OSError, IndexError):
            return False
        if call in ("73", "143"):
            return True
        time.sleep(0.01)
    return False


def local_days():
    """Yesterday, today and tomorrow by this machine's local clock, as the
    tool reckons them, or None when the day turned while asked."""
    before = datetime.date.today()
    days = [before + datetime.timedelta(days=d) for d in (-1, 0, 1)]
    return days if datetime.date.today() == before else None


def test_today_and_expiry(tool, key, public):
    """Today is the local day: a license that ran out yesterday is expired
    without --today, one that runs out today valid. An expiry before today
    is refused unless allowed, and --today moves today; no day before
    1970-01-01 is taken; a date that does not exist says why."""
    days = local_days() or local_days()
    yesterday, today, tomorrow = (day.isoformat() for day in days)
    issue = lambda *more: tool.run("sign", "--license", "--product", "2", "--serial", "9", *more,
                                   key, "Ada")
    result = issue("--expires", yesterday)
    check(f"an expiry of yesterday is refused, naming today: {result.err!r}",
          result.status == 2 and result.out == "" and f"before today, {today}" in result.err and
          "--allow-expired" in result.err)
    result = issue("--expires", "2020-01-01")
    check("an expiry of 2020-01-01 is refused", result.status == 2 and result.out == "",
          repr(result))
    expired = issue("--expires", yesterday, "--allow-expired")
    valid = issue("--expires", today)
    check("--allow-expired issues it, and today is issued without it",
          expired.status == 0 and valid.status == 0, f"{expired!r} {valid!r}")
    if local_days() == days:
        result = tool.run("verify", public, "Ada", expired.out)
        check(f"yesterday's license is expired by the local clock: {result.out!r}",
              result.status == 3 and "days_left=-1 " in result.out)
        result = tool.run("verify", public, "Ada", valid.out)
        check(f"today's license is valid on its last day: {result.out!r}",
              result.status == 0 and "days_left=0 " in result.out)
    result = issue("--expires", "2020-01-01", "--today", "2019-12-01")
    check("--today moves today for sign", result.status == 0, repr(result))
    result = tool.run("sign", "--license", "--product", "2", key, "-",
                      stdin=requests(['{"name":"Bo","expires":"2020-01-01"}',
                                      '{"name":"Cy","expires":"%s"}' % tomorrow]))
    objects = json_lines(result)
    check("in bulk, a request that expires before today is refused by its line",
          result.status == 2 and objects is not None and [o["name"] for o in objects] == ["Cy"]
          and 'line 1: "expires": 2020-01-01 is before today' in result.err, repr(result))
    for command in (["verify", "--today", "1969-12-31", public, "Ada", valid.out],
                    ["sign", "--license", "--product", "2", "--today", "1969-12-31", key, "Ada"]):
        result = tool.run(*command)
        check(f"{command[0]} --today 1969-12-31 is refused: {result.err!r}",
              result.status == 2 and result.out == "" and "1970-01-01" in result.err)
    for value, message in [("2027-02-30", "2027-02-30: February 2027 has 28 days"),
                           ("2028-02-30", "2028-02-30: February 2028 has 29 days"),
                           ("2027-04-31", "2027-04-31: April 2027 has 30 days"),
                           ("2027-13-01", "2027-13-01: the month is 01 to 12"),
                           ("2027-6-30", "'2027-6-30' is no day: a day is written YYYY-MM-DD"),
                           ("1969-12-31", "1969-12-31: days are counted from 1970-01-01")]:
        result = issue("--expires", value)
        check(f"--expires {value} says why: {result.err!r}",
              result.status == 2 and message in result.err)
    result = issue("--features", "0,16")
    check(f"--features 0,16 names the bit: {result.err!r}",
          result.status == 2 and "bit 16 is no feature; features are bits 0 to 15" in result.err)


def test_license_options_need_license(tool, key):
    """License options without --license would issue a plain key unaware;
    they are refused, naming them and --license."""
    result = tool.run("sign", "--product", "513", "--edition", "3", "--expires", "2027-06-30",
                      "--seats", "25", key, "Ada")
    check(f"license options without --license are refused: {result.err!r}",
          result.status == 2 and result.out == "" and "--license" in result.err and
          all(f"--{name}" in result.err for name in ("product", "edition", "expires", "seats")))
    for option in (["--serial", "5"], ["--features", "1"], ["--allow-expired"],
                   ["--serial-file", "x"], ["--today", "2027-01-01"]):
        result = tool.run("sign", *option, key, "Ada")
        check(f"sign {' '.join(option)} without --license is refused",
              result.status == 2 and result.out == "" and "--license" in result.err, repr(result))
    result = tool.run("sign", key, "Ada")
    check("a plain key without them is issued", result.status == 0 and len(result.out.strip()) == 132,
          repr(result))


def main():
    arguments = sys.argv[1:]
    emulator, host = [], None
    while arguments[0].startswith("--"):
        if arguments[0] == "--emulator":
            emulator = shlex.split(arguments[1])
        elif arguments[0] == "--license-host":
            host = arguments[1]
        arguments = arguments[2:]
    known, program = arguments
    tool = Tool(emulator + [program])
    answers = {}
    for line in open(known, encoding="utf-8"):
        words = line.split()
        if len(words) == 2:
            answers[words[0]] = words[1]
    KEY_PAIR.update(private=answers["private_key"], public=answers["public_key"])
    with tempfile.TemporaryDirectory() as work:
        key = os.path.join(work, "vendor.key")
        descriptor = os.open(key, os.O_WRONLY | os.O_CREAT | os.O_EXCL, 0o600)
        os.write(descriptor, f"private {answers['private_key']}\npublic {answers['public_key']}\n"
                 .encode())
        os.close(descriptor)
        # Its serial file, as keygen makes it beside the key files it writes.
        with open(key + ".serial", "w") as serials:
            serials.write(f"1\npublic {answers['public_key']}\n")
        test_requests(tool, key, answers["public_key"])
        test_option_ranges(tool, key)
        if host:
            test_values_no_issuer_makes(tool, emulator + [host])
        issued = tool.run("sign", "--license", "--product", "9", "--serial", "41", "--expires",
                          "2030-01-31", key, "Jürgen")
        test_revocation_lists(tool, work, ("Jürgen", issued.out.strip()), answers["public_key"])
        test_serial_files(tool, work, bool(emulator))
        test_today_and_expiry(tool, key, answers["public_key"])
        test_license_options_need_license(tool, key)
    sys.exit(finish())


main()
