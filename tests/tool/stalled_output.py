"""Runs a batch that lasts longer than SECONDS, however fast the tool is.

    stalled_output.py SECONDS COMMAND...

The command's standard output is a pipe that is full before it starts, so
its first write waits. Once the command has read from its standard input
(a regular file), which a batch does when it has begun, SECONDS pass
before the pipe is drained: a batch that writes before its last line has
by then been running for longer than that. The output is thrown away; the
exit status is the command's."""

import os
import subprocess
import sys
import time

from full_pipe import full_pipe


def has_read(process):
    """Whether the process has read from its standard input yet (not once
    it has ended, and its descriptors with it)."""
    try:
        for line in open(f"/proc/{process.pid}/fdinfo/0"):
            if line.startswith("pos:"):
                return int(line.split()[1]) > 0
    except OSError:
        pass
    return False


def main():
    seconds = float(sys.argv[1])
    read_end, write_end = full_pipe()
    process = subprocess.Popen(sys.argv[2:], stdout=write_end)
    os.close(write_end)
    deadline = time.monotonic() + 120  # an emulated or sanitized tool is slow, never this slow
    while not has_read(process):
        if process.poll() is not None:
            sys.exit(f"stalled_output.py: the command ended (status {process.returncode}) "
                     "before it read its input")
        if time.monotonic() > deadline:
            process.kill()
            sys.exit("stalled_output.py: the command never read its input")
        time.sleep(0.01)
    time.sleep(seconds)
    while os.read(read_end, 1 << 16):
        pass
    sys.exit(process.wait())


main()
