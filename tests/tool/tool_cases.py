"""The vorncrypt tool as a user meets it, case by case: help for every
command, the manual page and docs/tool.md held to it, messages that say
how to mend a mistake, the engine VORNCRYPT_ENGINE names, PUBLIC as hex
or as a file, passphrases from files, descriptors and a real terminal
(a pseudo-terminal), and batches that write whole lines of at most a
pipe's atomic size and stop once their output is gone.

    tool_cases.py [--emulator COMMAND] [--slow-terminal PROBE] SOURCE_DIR TOOL

--emulator runs TOOL under COMMAND, its words split at spaces (wine for
vorncrypt.exe, qemu for another processor); what needs this machine's own
descriptors, terminal or sockets is tried only without one."""

import os
import re
import select
import shlex
import signal
import socket
import subprocess
import sys
import tempfile
import termios
import time

from cases import Tool, check, finish


COMMANDS = ["keygen", "pubkey", "passphrase", "sign", "verify", "machine-id", "activation",
            "activate", "deactivate", "crc", "cook", "cookkey", "demo", "help", "version"]


def options_of(usage):
    """The option names a usage text lists, one an indented line."""
    return {match for match in re.findall(r"^  --([a-z-]+)", usage, re.M)}


def test_help(tool):
    """help COMMAND, COMMAND --help and COMMAND -h print one text, exit 0;
    every text fits 80 columns and starts its descriptions at column 25;
    the overview names every command; the version under three names."""
    overview = tool.run("help")
    for alias in ("--help", "-h"):
        result = tool.run(alias)
        check(f"vorncrypt {alias} prints the overview", result.status == 0 and
              result.out == overview.out and result.err == "", repr(result))
    check("the overview names every command",
          all(re.search(rf"^  {command}\b", overview.out, re.M) for command in COMMANDS),
          overview.out)
    texts = {"": overview.out}
    for command in COMMANDS:
        result = tool.run("help", command)
        texts[command] = result.out
        check(f"help {command}", result.status == 0 and result.out.startswith(
            f"usage: vorncrypt {command}") and result.err == "", repr(result))
        for form in ([command, "--help"], [command, "-h"], [command, "x", "--bogus", "-h"]):
            other = tool.run(*form)
            check(f"{' '.join(form)} prints help {command}",
                  other.status == 0 and other.out == result.out, repr(other))
    for command, text in texts.items():
        for line in text.splitlines():
            check(f"help {command}: a line of at most 80 columns: {line!r}", len(line) <= 80)
            option = re.match(r"^  (--?[a-z-]+(?: [A-Z|a-z\[\]-]+)?)( +)(\S)", line)
            if option and not line.startswith("  " + " " * 22):
                check(f"help {command}: a description at column 25: {line!r}",
                      len(option.group(1)) + len(option.group(2)) == 22)
    version = tool.run("version")
    check("version prints vorncrypt X.Y.Z", version.status == 0 and
          re.fullmatch(r"vorncrypt \d+\.\d+\.\d+\n", version.out), repr(version))
    for alias in ("--version", "-V"):
        check(f"{alias} prints the version", tool.run(alias).out == version.out)
    result = tool.run("help", "sing")
    check("help of a misspelt command names the nearest",
          result.status == 2 and "did you mean 'sign'?" in result.err, repr(result))
    return texts


def manual_synopsis(path):
    """Each command's options as the manual page's synopsis gives them."""
    commands = {}
    current = None
    for line in open(path, encoding="utf-8"):
        if line.startswith(".SH") and current is not None and "SYNOPSIS" not in line:
            break
        command = re.match(r"^\.BR? vorncrypt ([\w\\-]+)", line)
        if command:
            current = commands.setdefault(command.group(1).replace("\\-", "-"), set())
        if current is not None:
            current.update(re.findall(r"\\-\\-([a-z][a-z\\-]*)", line))
    return {name: {option.replace("\\-", "-") for option in options}
            for name, options in commands.items()}


def docs_options(path):
    """The options table of docs/tool.md: each option and its commands."""
    text = open(path, encoding="utf-8").read()
    table = text[text.index("| option | of | does |"):]
    table = table[:table.index("\n\n")]
    commands = {}
    for row in table.splitlines()[2:]:
        cells = [cell.strip() for cell in re.split(r"(?<!\\)\|", row.strip("|"))]
        for option in re.findall(r"`--([a-z-]+)", cells[0]):
            for command in re.findall(r"`([\w-]+)`", cells[1]):
                commands.setdefault(command, set()).add(option)
    return commands


def test_manual_and_docs(source, texts):
    """The manual page's synopsis and docs/tool.md's options table list
    exactly the options each command's help lists."""
    helped = {command: options_of(text) - {"help"} for command, text in texts.items() if command}
    manual = manual_synopsis(os.path.join(source, "debian", "vorncrypt.1"))
    documented = docs_options(os.path.join(source, "docs", "tool.md"))
    for command, options in helped.items():
        check(f"the manual's synopsis of {command} lists its options",
              manual.get(command, set()) == options,
              f"help: {sorted(options)}, manual: {sorted(manual.get(command, set()))}")
        check(f"docs/tool.md's options table lists those of {command}",
              documented.get(command, set()) == options,
              f"help: {sorted(options)}, docs: {sorted(documented.get(command, set()))}")
    check("the manual's synopsis names every command", set(manual) == set(COMMANDS), sorted(manual))


def test_messages(tool, work, key, public):
    """Each mistake is named with its mend; mistakes of the command line
    end with the hint at the usage, errors in data do not."""
    pair = tool.run("sign", key, "Ada").out.strip()
    # A key file of 1.x, its private key's line alone, and a damaged one.
    old = private_file(os.path.join(work, "old.key"), open(key).read().split()[1] + "\n")
    text = open(key).read()
    damaged = private_file(os.path.join(work, "damaged.key"),
                           text[:-2] + ("1" if text[-2] != "1" else "2") + "\n")
    hint = "try 'vorncrypt --help' for usage"
    cases = [
        (["sign", "--expire", "2027-01-01", key, "Ada"], 2, "--expire: did you mean --expires?", True),
        (["sign", "--licence", key, "Ada"], 2, "--licence: did you mean --license?", True),
        (["sign", "--grup=4", key, "Ada"], 2, "--grup: did you mean --group?", True),
        (["sign", key], 2, "sign needs NAME|-: vorncrypt sign [OPTIONS] FILE NAME|-", True),
        (["sign"], 2, "sign needs FILE and NAME|-", True),
        (["keygen"], 2, "keygen needs FILE", True),
        (["sign", key, "Ada", "Lovelace"], 2, "'Lovelace' is one more (quote a name that holds spaces)", True),
        (["sign", key, "-Ann-"], 2, "goes after '--': vorncrypt sign [OPTIONS] -- FILE NAME|-", True),
        (["sign", "-product", "5", key, "Ada"], 2, "-product: options start with two dashes, --product", True),
        (["verify", "--group", "4", public, "Ada", pair], 2,
         "verify takes no option --group; 'vorncrypt help verify' lists those it takes", True),
        (["sing", key, "Ada"], 2, "unknown command 'sing': did you mean 'sign'?", True),
        (["verify", public, "Ada"], 2, "verify needs KEY after NAME", True),
        (["verify", old, "Ada", pair], 2, f"'vorncrypt pubkey {old}' prints it", False),
        (["verify", os.path.join(work, "missing"), "Ada", pair], 2,
         "is neither a public key's hex nor a file that holds one", False),
        (["sign", damaged, "Ada"], 2, "the file is damaged", False),
        (["sign", "--group", "0", key, "Ada"], 2, "--group takes a number of digits from 1 to 999", True),
        (["sign", "--group", "1000", key, "Ada"], 2, "--group takes a number of digits from 1 to 999", True),
        (["crc", "--encoding", "no-such-set", "Ada"], 2, "unknown encoding 'no-such-set'", True),
        (["keygen", "--no-passphrase", "--passphrase-file", key, os.path.join(work, "k")], 2,
         "--no-passphrase writes the key in the clear, so --passphrase-file", True),
        (["sign", "--passphrase-file", key, "--passphrase-fd", "0", key, "Ada"], 2,
         "--passphrase-file and --passphrase-fd both give the passphrase", True),
        (["passphrase", "--no-passphrase", "--new-passphrase-fd", "0", key], 2,
         "--no-passphrase writes the key in the clear, so --new-passphrase-file", True),
    ]
    for arguments, status, message, hinted in cases:
        result = tool.run(*arguments)
        check(f"vorncrypt {' '.join(arguments[:2])}...: {message}",
              result.status == status and result.out == "" and message in result.err and
              (hint in result.err) == hinted, repr(result))
    result = tool.run("sign", "--group", "999", key, "Ada")
    check("--group 999 is taken", result.status == 0 and "-" not in result.out, repr(result))
    result = tool.run("sign", "--", key, "-Ann-")
    check("a name after -- may start with a dash", result.status == 0, repr(result))
    for typed in ("0", "not a key", "10" + "0" * 130, pair[:-2]):
        result = tool.run("verify", public, "Ada", typed)
        check(f"a customer's key {typed[:12]!r} that is no key's text is invalid, exit 1",
              result.status == 1 and result.out == "invalid\n" and result.err == "", repr(result))


def test_engines(tool):
    """VORNCRYPT_ENGINE with a name no engine has, or one this processor
    lacks, says so and lists the ones it has, as each alone shows."""
    names = ["avx512", "clmul", "pmull", "portable"]
    # VORNCRYPT_PORTABLE, which a pass of the tests sets, would win over it.
    engine = lambda name: {"VORNCRYPT_ENGINE": name, "VORNCRYPT_PORTABLE": None}
    here = [name for name in names if tool.run("crc", "Ada", env=engine(name)).status == 0]
    check("the portable engine runs everywhere", "portable" in here, here)
    listed = "this one has " + ", ".join(here)
    result = tool.run("crc", "Ada", env=engine("bogus"))
    check(f"VORNCRYPT_ENGINE=bogus: {result.err!r}", result.status == 1 and
          "VORNCRYPT_ENGINE=bogus: no engine has that name" in result.err and listed in result.err
          and "out of memory" not in result.err)
    for name in set(names) - set(here):
        result = tool.run("crc", "Ada", env=engine(name))
        check(f"VORNCRYPT_ENGINE={name}, which this processor lacks: {result.err!r}",
              result.status == 1 and "this processor or build lacks that engine" in result.err and
              listed in result.err)


def private_file(path, text):
    with open(path, "w", newline="") as file:
        file.write(text)
    os.chmod(path, 0o600)
    return path


def test_public_argument(tool, work, key, public, encrypted):
    """PUBLIC as hex, or a file holding it: a key file in the clear or
    encrypted, or the public-key file pubkey --out writes; --out never
    replaces a key file."""
    pair = tool.run("sign", key, "Ada").out.strip()
    pub = os.path.join(work, "vendor.pub")
    result = tool.run("pubkey", key, "--out", pub)
    check("pubkey --out writes a public-key file and prints the key",
          result.status == 0 and result.out == public + "\n" and
          open(pub).read() == f"public {public}\n", repr(result))
    for form in [public, public.upper(), key, pub]:
        result = tool.run("verify", form, "Ada", pair)
        check(f"PUBLIC given as {os.path.basename(form)[:16]}", result.status == 0 and
              result.out == "valid\n", repr(result))
    if encrypted:
        key_file, passphrase_file = encrypted
        own = tool.run("sign", "--passphrase-file", passphrase_file, key_file, "Ada").out.strip()
        result = tool.run("verify", key_file, "Ada", own)
        check("PUBLIC given as an encrypted key file, which needs no passphrase",
              result.status == 0 and result.out == "valid\n", repr(result))
    before = open(key).read()
    result = tool.run("pubkey", key, "--out", key)
    check("pubkey --out refuses to replace a key file",
          result.status == 2 and "is no public-key file" in result.err and open(key).read() == before,
          repr(result))
    stray = os.path.join(work, "notes.txt")
    with open(stray, "w") as file:
        file.write("not a key\n")
    result = tool.run("verify", stray, "Ada", pair)
    check("a file without a public line as PUBLIC is refused",
          result.status == 2 and "holds no public key" in result.err, repr(result))


def test_passphrase_files(tool, work, public_of):
    """keygen, sign and passphrase with the passphrase from a file or a
    descriptor; a wrong one says so, exit 1, and changes nothing."""
    secret = private_file(os.path.join(work, "secret"), "Geheimnis für Ada\n")
    other = private_file(os.path.join(work, "other"), "another passphrase\r\n")
    key = os.path.join(work, "encrypted.key")
    made = tool.run("keygen", "--passphrase-file", secret, key)
    text = open(key).read()
    check("keygen --passphrase-file writes an encrypted key file", made.status == 0 and
          text.startswith(f"public {made.out.strip()}\nscrypt 17 8 1 ") and "private" not in text,
          repr(made))
    check("pubkey of it needs no passphrase", tool.run("pubkey", key).out == made.out)
    signed = tool.run("sign", "--passphrase-file", secret, key, "Ada")
    check("sign --passphrase-file", signed.status == 0 and len(signed.out.strip()) == 132,
          repr(signed))
    check("its key is valid", tool.run("verify", made.out.strip(), "Ada", signed.out).status == 0)
    wrong = tool.run("sign", "--passphrase-file", other, key, "Ada")
    check("a wrong passphrase says so, exit 1",
          wrong.status == 1 and wrong.out == "" and
          f"the passphrase is not that of key file '{key}'" in wrong.err, repr(wrong))
    result = tool.run("sign", key, "Ada")
    check("without a terminal or a passphrase option, the way to give one is named",
          result.status == 1 and "--passphrase-file FILE or --passphrase-fd N" in result.err,
          repr(result))
    shared = os.path.join(work, "shared")
    with open(shared, "w") as file:
        file.write("Geheimnis für Ada\n")
    os.chmod(shared, 0o644)
    result = tool.run("sign", "--passphrase-file", shared, key, "Ada")
    check("a passphrase file others may read is refused",
          result.status == 1 and "a passphrase file must be its owner's alone" in result.err,
          repr(result))
    # passphrase: a wrong current one changes nothing; then a new one, then
    # none, then one again.
    result = tool.run("passphrase", "--passphrase-file", other, "--new-passphrase-file", other, key)
    check("passphrase with a wrong current one changes nothing",
          result.status == 1 and open(key).read() == text, repr(result))
    result = tool.run("passphrase", "--passphrase-file", secret, "--new-passphrase-file", other, key)
    check("passphrase changes it", result.status == 0 and open(key).read() != text and
          tool.run("sign", "--passphrase-file", other, key, "Ada").status == 0 and
          tool.run("sign", "--passphrase-file", secret, key, "Ada").status == 1, repr(result))
    check("and no file is left beside it", not os.path.exists(key + ".new"))
    result = tool.run("passphrase", "--passphrase-file", other, "--no-passphrase", key)
    check("passphrase --no-passphrase stores it in the clear",
          result.status == 0 and open(key).read().startswith("private ") and
          public_of(key) == made.out.strip(), repr(result))
    result = tool.run("passphrase", "--new-passphrase-file", secret, key)
    check("passphrase encrypts a file in the clear",
          result.status == 0 and open(key).read().startswith("public ") and
          tool.run("sign", "--passphrase-file", secret, key, "Ada").status == 0, repr(result))
    if tool.emulated:
        return key, secret
    # A link stays a link; the file it points to changes.
    link = os.path.join(work, "link.key")
    os.symlink(key, link)
    result = tool.run("passphrase", "--passphrase-file", secret, "--new-passphrase-file", other, link)
    check("passphrase through a link changes the file it points to",
          result.status == 0 and os.path.islink(link) and
          tool.run("sign", "--passphrase-file", other, key, "Ada").status == 0, repr(result))
    # From a descriptor: the first line, and what follows stays for others.
    read_end, write_end = os.pipe()
    os.write(write_end, b"another passphrase\nleft for someone else\n")
    os.close(write_end)
    result = tool.run("sign", "--passphrase-fd", str(read_end), key, "Ada", pass_fds=(read_end,))
    rest = os.read(read_end, 100)
    os.close(read_end)
    check("sign --passphrase-fd takes the first line and leaves the rest",
          result.status == 0 and rest == b"left for someone else\n", f"{result!r} {rest!r}")
    return key, other


def test_known_encrypted_file(tool, source, work, encryption):
    """The encrypted key file of the known answers, which docs/tool.md
    shows: the tool opens it with its passphrase alone, or, in a build
    without encryption, says it cannot."""
    fields = next(line.split()[1:] for line in
                  open(os.path.join(source, "bindings", "known_answers.txt"), encoding="utf-8")
                  if line.startswith("encrypted_key_text "))
    passphrase, text = (bytes.fromhex(field).decode() for field in fields)
    known = {line.split()[0]: line.split()[1] for line in
             open(os.path.join(source, "bindings", "known_answers.txt"), encoding="utf-8")
             if line.split()[:1] in (["private_key"], ["public_key"])}
    license = {line.split()[2]: " ".join(line.split()[3:]) for line in
               open(os.path.join(source, "bindings", "known_answers.txt"), encoding="utf-8")
               if line.startswith("license ascii ")}
    result = tool.run("verify", "--today", "2027-01-01", known["public_key"], "Ada Lovelace",
                      license["key"])
    if encryption:
        check("a license key is checked", result.status == 0 and
              result.out.startswith("valid product=7 "), repr(result))
    docs = " ".join(open(os.path.join(source, "docs", "tool.md"), encoding="utf-8").read().split())
    check("the known encrypted key file is of 253 bytes, as docs/tool.md says",
          len(text.encode()) == 253 and "and of its 253 bytes)" in docs)
    check("docs/tool.md shows the known encrypted key file",
          text in open(os.path.join(source, "docs", "tool.md"), encoding="utf-8").read())
    key = private_file(os.path.join(work, "known_encrypted.key"), text)
    right = private_file(os.path.join(work, "known_passphrase"), passphrase + "\n")
    wrong = private_file(os.path.join(work, "known_wrong"), passphrase.upper() + "\n")
    result = tool.run("pubkey", key)
    check("pubkey of the known encrypted file, with no passphrase",
          result.status == 0 and result.out == known["public_key"] + "\n", repr(result))
    result = tool.run("sign", "--passphrase-file", right, key, "Ada")
    if not encryption:
        check("a build without encryption says it cannot read the known file",
              result.status == 2 and "can neither read nor write" in result.err, repr(result))
        return
    check("sign opens the known encrypted file with its passphrase",
          result.status == 0 and tool.run("verify", known["public_key"], "Ada",
                                          result.out).status == 0, repr(result))
    result = tool.run("sign", "--passphrase-file", wrong, key, "Ada")
    check("and not with another", result.status == 1 and result.out == "", repr(result))


class Terminal:
    """The tool on a pseudo-terminal of its own, as a person runs it."""

    def __init__(self, command, preload=None):
        self.pid, self.master = os.forkpty()
        if self.pid == 0:
            # Ctrl-C ends a program as it would at a shell's prompt, however
            # this test was started.
            signal.signal(signal.SIGINT, signal.SIG_DFL)
            if preload:
                os.environ["LD_PRELOAD"] = preload
            os.execvp(command[0], command)
        self.seen = b""
        self.echo_after = None

    def expect(self, text, seconds=60):
        deadline = time.monotonic() + seconds
        while text.encode() not in self.seen and time.monotonic() < deadline:
            ready, _, _ = select.select([self.master], [], [], 0.1)
            if ready:
                try:
                    chunk = os.read(self.master, 4096)
                except OSError:
                    break
                if not chunk:
                    break
                self.seen += chunk
        return text.encode() in self.seen

    def type(self, text):
        os.write(self.master, text.encode())

    def echoing(self):
        return bool(termios.tcgetattr(self.master)[3] & termios.ECHO)

    def finish(self, seconds=60):
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            pid, status = os.waitpid(self.pid, os.WNOHANG)
            if pid:
                self.expect("\0", 0.2)  # what is left to read
                self.echo_after = self.echoing()
                os.close(self.master)
                return os.waitstatus_to_exitcode(status)
            self.expect("\0", 0.1)
        os.kill(self.pid, signal.SIGKILL)
        os.waitpid(self.pid, 0)
        return None


def test_terminal(tool, work, slow_terminal):
    """The passphrase asked on the terminal: twice at keygen, once at use,
    never shown; two that differ, or a signal while asked, leave the
    terminal as it was and no key file."""
    key = os.path.join(work, "typed.key")
    terminal = Terminal(tool.command + ["keygen", key])
    asked = terminal.expect(f"New passphrase for '{key}': ")
    echo_off = not terminal.echoing()
    terminal.type("typed Passwort\n")
    again = terminal.expect("The same passphrase again: ")
    terminal.type("typed Passwort\n")
    status = terminal.finish()
    check("keygen asks twice on the terminal, without echo, and writes the key",
          asked and again and echo_off and status == 0 and os.path.exists(key) and
          open(key).read().startswith("public "), terminal.seen)
    check("what was typed is not shown", b"Passwort" not in terminal.seen, terminal.seen)
    terminal = Terminal(tool.command + ["sign", key, "Ada"])
    asked = terminal.expect(f"Passphrase for key file '{key}': ")
    terminal.type("typed Passwort\n")
    status = terminal.finish()
    check("sign asks once and signs", asked and status == 0 and
          re.search(rb"\n[0-9a-f]{132}\r?\n", terminal.seen), terminal.seen)
    terminal = Terminal(tool.command + ["sign", key, "Ada"])
    terminal.expect("Passphrase for key file")
    terminal.type("wrong\n")
    status = terminal.finish()
    check("a wrong passphrase typed says so, exit 1",
          status == 1 and b"the passphrase is not that of key file" in terminal.seen, terminal.seen)
    differ = os.path.join(work, "differ.key")
    terminal = Terminal(tool.command + ["keygen", differ])
    terminal.expect("New passphrase")
    terminal.type("one\n")
    terminal.expect("The same passphrase again: ")
    terminal.type("two\n")
    status = terminal.finish()
    check("two passphrases that differ write nothing", status == 1 and
          b"the two passphrases differ" in terminal.seen and not os.path.exists(differ),
          terminal.seen)
    terminal = Terminal(tool.command + ["keygen", differ])
    terminal.expect("New passphrase")
    terminal.type("\n")
    status = terminal.finish()
    check("an empty passphrase is refused, naming --no-passphrase",
          status == 1 and b"--no-passphrase" in terminal.seen and not os.path.exists(differ),
          terminal.seen)
    terminal = Terminal(tool.command + ["keygen", differ])
    terminal.expect("New passphrase")
    quiet = not terminal.echoing()
    terminal.type("\x03")  # Ctrl-C
    status = terminal.finish()
    check("interrupted while asked, the tool ends by the signal and gives the echo back",
          quiet and status == -signal.SIGINT and terminal.echo_after and
          not os.path.exists(differ), terminal.seen)
    if slow_terminal:
        # The signal comes while the prompt's write still returns, before
        # the tool waits to read: it must end the wait all the same.
        terminal = Terminal(tool.command + ["keygen", differ], preload=slow_terminal)
        terminal.expect("New passphrase")
        terminal.type("\x03")
        status = terminal.finish(seconds=10)
        check("interrupted before the tool waits to read, it ends by the signal all the same",
              status == -signal.SIGINT and terminal.echo_after and not os.path.exists(differ),
              (status, terminal.seen))


def test_batch_writes(tool, key, public):
    """Each write of a batch ends at a line end and holds at most 4,096
    bytes, or one longer line alone: seen write by write on a socket
    that keeps each write a record of its own."""
    names = ["N" * size for size in (1900, 1900, 100, 4000, 10, 10, 2000, 2100, 50)]
    ours, theirs = socket.socketpair(socket.AF_UNIX, socket.SOCK_SEQPACKET)
    process = subprocess.Popen(tool.command + ["sign", key, "-"], stdin=subprocess.PIPE,
                               stdout=theirs, stderr=subprocess.DEVNULL)
    theirs.close()
    process.stdin.write("".join(name + "\n" for name in names).encode())
    process.stdin.close()
    records = []
    ours.settimeout(120)
    while True:
        record = ours.recv(1 << 20)
        if not record:
            break
        records.append(record)
    process.wait(timeout=120)
    ours.close()
    lines = b"".join(records).decode().splitlines()
    check("every name is issued, in order",
          [line.split("\t")[0] for line in lines] == names, len(lines))
    for record in records:
        whole = record.endswith(b"\n")
        alone = record.count(b"\n") == 1
        check(f"a write of {len(record)} bytes ends at a line end, and is at most 4096 bytes "
              "unless it is one line", whole and (len(record) <= 4096 or alone))


def test_stopping_on_lost_output(tool, key, public, licenses):
    """With endless input and a reader that has gone, a batch ends: the
    write fails (EPIPE), the tool says so and stops, exit 1."""
    pair = tool.run("sign", key, "Ada").out.strip()
    batches = [(["sign", key, "-"], b"Ada\n"),
               (["verify", public, "-"], f"Ada\t{pair}\n".encode())]
    if licenses:
        batches.append((["sign", "--license", "--product", "3", "--serial", "auto", key, "-"],
                        b'{"name":"Ada"}\n'))
    for arguments, line in batches:
        feeder = subprocess.Popen(["sh", "-c", 'while :; do printf "%s" "$0"; done', line.decode()],
                                  stdout=subprocess.PIPE)
        tool_process = subprocess.Popen(tool.command + arguments, stdin=feeder.stdout,
                                        stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        feeder.stdout.close()
        head = subprocess.Popen(["head", "-n", "1"], stdin=tool_process.stdout,
                                stdout=subprocess.PIPE)
        tool_process.stdout.close()
        first = head.communicate(timeout=120)[0]
        try:
            status = tool_process.wait(timeout=120)
        except subprocess.TimeoutExpired:
            tool_process.kill()
            status = None
        error = tool_process.stderr.read().decode()
        feeder.kill()
        feeder.wait()
        check(f"{' '.join(arguments[:2])} - into head -n 1 ends, saying why",
              status == 1 and first.endswith(b"\n") and "cannot write standard output" in error,
              f"status {status}, stderr {error!r}")


def main():
    arguments = sys.argv[1:]
    emulator = []
    slow_terminal = None
    if arguments[0] == "--emulator":
        emulator = shlex.split(arguments[1])
        arguments = arguments[2:]
    if arguments[0] == "--slow-terminal":
        slow_terminal = arguments[1]
        arguments = arguments[2:]
    source, program = arguments
    tool = Tool(emulator + [program], bool(emulator))
    texts = test_help(tool)
    test_manual_and_docs(source, texts)
    with tempfile.TemporaryDirectory() as work:
        key = os.path.join(work, "vendor.key")
        public = tool.run("keygen", "--no-passphrase", key).out.strip()
        public_of = lambda path: tool.run("pubkey", path).out.strip()
        test_messages(tool, work, key, public)
        test_engines(tool)
        probe = tool.run("keygen", "--passphrase-file", private_file(os.path.join(work, "probe"), "x\n"),
                         os.path.join(work, "probe.key"))
        encryption = probe.status == 0
        if not encryption:
            check("a build without encryption says so and names --no-passphrase",
                  probe.status == 2 and "--no-passphrase" in probe.err, repr(probe))
        encrypted = test_passphrase_files(tool, work, public_of) if encryption else None
        test_known_encrypted_file(tool, source, work, encryption)
        test_public_argument(tool, work, key, public, encrypted)
        licenses = tool.run("sign", "--license", "--product", "1", "--serial", "1", key, "Ada")
        if not emulator:
            if encryption:
                test_terminal(tool, work, slow_terminal)
            test_batch_writes(tool, key, public)
            test_stopping_on_lost_output(tool, key, public, licenses.status == 0)
    sys.exit(finish())


main()
