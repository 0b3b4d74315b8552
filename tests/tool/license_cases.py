"""License keys through the vorncrypt binary, case by case: the requests
of a bulk run as JSON Lines (their members, numbers and escapes, and what
is refused, by field), the ranges of the license options.

    license_cases.py [--emulator COMMAND] KNOWN_ANSWERS TOOL

--emulator runs TOOL under COMMAND, its words split at spaces (wine for
vorncrypt.exe, qemu for another processor)."""

import json
import os
import shlex
import subprocess
import sys
import tempfile

FAILURES = []
PASSED = 0


def check(what, condition, detail=""):
    global PASSED
    if condition:
        PASSED += 1
    else:
        FAILURES.append(what)
        print(f"FAILED: {what}" + (f"\n    {detail}" if detail else ""))


class Result:
    def __init__(self, status, out, err):
        self.status, self.out, self.err = status, out, err

    def __repr__(self):
        return f"status {self.status}, stdout {self.out!r}, stderr {self.err!r}"

    def lines(self):
        return self.out.splitlines()


class Tool:
    def __init__(self, command):
        self.command = command

    def run(self, *arguments, stdin="", timeout=120):
        """Runs the tool with stdin as its standard input; Windows' CRs are
        dropped."""
        done = subprocess.run(self.command + list(arguments), input=stdin.encode(),
                              capture_output=True, timeout=timeout)
        decode = lambda data: data.decode("utf-8", "replace").replace("\r", "")
        return Result(done.returncode, decode(done.stdout), decode(done.stderr))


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


def main():
    arguments = sys.argv[1:]
    emulator = []
    if arguments[0] == "--emulator":
        emulator = shlex.split(arguments[1])
        arguments = arguments[2:]
    known, program = arguments
    tool = Tool(emulator + [program])
    answers = {}
    for line in open(known, encoding="utf-8"):
        words = line.split()
        if len(words) == 2:
            answers[words[0]] = words[1]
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
    print(f"{PASSED} passed, {len(FAILURES)} failed")
    sys.exit(1 if FAILURES else 0)


main()
