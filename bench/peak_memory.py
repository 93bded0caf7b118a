#!/usr/bin/env python3
"""Prints the peak memory of a filter's run, in KiB: its VmHWM, read while
the filter waits in its last write, held there by a pipe that is full.

Usage: peak_memory.py FILTER INPUT [BYTES]
INPUT is read as a file, or, with BYTES, repeated into a pipe up to BYTES.

A process this short exits before a sampler sees its peak, and what
/usr/bin/time reports at its exit moves in steps with the pages that the
exit itself touches. Held at its last write, the filter has read all its
input and converted it: its peak is reached, and it is still alive.
"""
import fcntl
import os
import subprocess
import sys
import time

PIPE_BYTES = 4096  # the smallest pipe: one page


def source(path, size):
    """The filter's standard input, and the process that feeds it, if any."""
    if size is None:
        return open(path, "rb"), None
    feeder = subprocess.Popen(
        ["bash", "-c", 'while cat "$0"; do :; done 2>/dev/null | head -c "$1"', path, str(size)],
        stdout=subprocess.PIPE,
    )
    return feeder.stdout, feeder


def output_bytes(filter_program, path, size):
    """How much the filter writes for this input: a run of its own."""
    stdin, feeder = source(path, size)
    run = subprocess.run([filter_program], stdin=stdin, stdout=subprocess.PIPE, check=False)
    stdin.close()
    if feeder:
        feeder.wait()
    return len(run.stdout)


def waits_in_write(pid):
    with open(f"/proc/{pid}/wchan") as wchan:
        return wchan.read().strip().endswith("pipe_write")


def high_water_kib(pid):
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith("VmHWM:"):
                return int(line.split()[1])
    raise RuntimeError("no VmHWM")


def main():
    filter_program, path = sys.argv[1], sys.argv[2]
    size = int(sys.argv[3]) if len(sys.argv) > 3 else None
    total = output_bytes(filter_program, path, size)
    read_end, write_end = os.pipe()
    fcntl.fcntl(read_end, fcntl.F_SETPIPE_SZ, PIPE_BYTES)
    # Leave one byte less room in the pipe than the last write needs: read
    # all but a pipe's worth and a byte, or, for an output that a pipe
    # holds, fill the pipe beforehand so that one byte of it is left over.
    filler = max(0, PIPE_BYTES - total + 1)
    os.write(write_end, b"\0" * filler)
    unread = total + filler - PIPE_BYTES - 1
    stdin, feeder = source(path, size)
    run = subprocess.Popen([filter_program], stdin=stdin, stdout=write_end)
    os.close(write_end)
    stdin.close()
    while unread > 0:
        unread -= len(os.read(read_end, min(unread, 1 << 16)))
    for _ in range(1000):
        if waits_in_write(run.pid):
            break
        time.sleep(0.005)
    else:
        raise RuntimeError("the filter never waited in its last write")
    peak = high_water_kib(run.pid)
    while os.read(read_end, 1 << 16):
        pass
    run.wait()
    if feeder:
        feeder.wait()
    print(peak)


if __name__ == "__main__":
    main()
