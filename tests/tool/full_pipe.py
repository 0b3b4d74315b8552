"""A pipe whose buffer is full, so that a write into it waits: how the tool
tests hold a running tool still where they want it."""

import fcntl
import os


def full_pipe():
    """The pipe's two ends, its buffer full."""
    read_end, write_end = os.pipe()
    fcntl.fcntl(write_end, fcntl.F_SETFL, os.O_NONBLOCK)
    try:
        while True:
            os.write(write_end, b"x" * 4096)
    except BlockingIOError:
        pass
    fcntl.fcntl(write_end, fcntl.F_SETFL, 0)
    return read_end, write_end
