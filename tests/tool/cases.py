"""What the tool's case-by-case tests share: a tally of checks, and the
tool run as a process with its output as text."""

import os
import subprocess

FAILURES = []
PASSED = 0


def check(what, condition, detail=""):
    """Counts a case as passed or failed; a failure is shown with detail."""
    global PASSED
    if condition:
        PASSED += 1
    else:
        FAILURES.append(what)
        print(f"FAILED: {what}" + (f"\n    {detail}" if detail else ""))


def finish():
    """Prints the tally and gives the exit status."""
    print(f"{PASSED} passed, {len(FAILURES)} failed")
    return 1 if FAILURES else 0


class Result:
    def __init__(self, status, out, err):
        self.status, self.out, self.err = status, out, err

    def __repr__(self):
        return f"status {self.status}, stdout {self.out!r}, stderr {self.err!r}"

    def lines(self):
        return self.out.splitlines()


class Tool:
    """The tool's command (under its emulator, if any)."""

    def __init__(self, command, emulated=False):
        self.command = command
        self.emulated = emulated

    def run(self, *arguments, stdin="", env=None, pass_fds=(), timeout=120):
        """Runs the tool with stdin as its standard input; env sets
        variables, or unsets those given as None. Windows' CRs are
        dropped."""
        environment = None
        if env is not None:
            environment = dict(os.environ, **{k: v for k, v in env.items() if v is not None})
            for name in (k for k, v in env.items() if v is None):
                environment.pop(name, None)
        done = subprocess.run(self.command + list(arguments), input=stdin.encode(),
                              capture_output=True, timeout=timeout, pass_fds=pass_fds,
                              env=environment)
        decode = lambda data: data.decode("utf-8", "replace").replace("\r", "")
        return Result(done.returncode, decode(done.stdout), decode(done.stderr))
