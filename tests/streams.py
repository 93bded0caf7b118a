"""Output cases that need a terminal or a pipe held in a given state.

Usage: streams.py CASE PROGRAM [EMULATOR...]
Prints "ok CASE" or "FAIL CASE: why" and exits 0 or 1. The pipe cases run
under an emulator too; with PARENDIAG_TEXT_MODE=1 the program writes CR LF.
"""
import os
import pty
import select
import subprocess
import sys
import threading
import time
import tty


def read_all(fd):
    data = b""
    while True:
        try:
            chunk = os.read(fd, 65536)
        except OSError:  # a terminal whose other side is gone: EIO
            break
        if not chunk:
            break
        data += chunk
    return data


def feed(stream, data):
    """Writes all of data, or what the reader takes before it leaves."""
    try:
        stream.write(data)
        stream.close()
    except BrokenPipeError:
        pass


def readable(fd, seconds):
    return bool(select.select([fd], [], [], seconds)[0])


def failure_report(stderr, status, reason):
    """What is wrong with a run that must end with one write error."""
    lines = stderr.decode(errors="replace").splitlines()
    if status != 1:
        return f"status {status}, expected 1"
    if lines != [f"parendiag: write error: {reason}"]:
        return f"standard error {lines!r}"
    return None


def terminal_hangup(program):
    """The terminal goes away after the first line: the next write fails."""
    master, slave = pty.openpty()
    tty.setraw(slave)
    child = subprocess.Popen([program], stdin=subprocess.PIPE, stdout=slave, stderr=subprocess.PIPE)
    os.close(slave)
    child.stdin.write(b"plain one\n")
    child.stdin.flush()
    if not readable(master, 5):
        child.kill()
        return "a terminal did not get the first line before more input came"
    first = os.read(master, 4096)
    os.close(master)
    child.stdin.write(b"b.c:2: warning: two\nplain three\n")
    child.stdin.close()
    stderr = child.stderr.read()
    status = child.wait(10)
    if first != b"plain one\n":
        return f"terminal got {first!r}"
    return failure_report(stderr, status, "Input/output error")


def terminal_second_write_fails(program):
    """EIO injected at the second write to a terminal: the first line only."""
    master, slave = pty.openpty()
    tty.setraw(slave)
    faults = ["strace", "-f", "-o", os.devnull, "-P", os.ttyname(slave), "-e", "trace=write",
              "-e", "inject=write:error=EIO:when=2"]
    child = subprocess.Popen(faults + [program], stdin=subprocess.PIPE, stdout=slave, stderr=subprocess.PIPE)
    os.close(slave)
    got = []
    for line in (b"plain one\n", b"b.c:2: warning: two\n", b"plain three\n"):
        try:
            child.stdin.write(line)
            child.stdin.flush()
            if readable(master, 1):
                got.append(os.read(master, 4096))
        except OSError:  # the filter has ended, and the terminal with it
            break
    try:
        child.stdin.close()
    except BrokenPipeError:
        pass
    stderr = child.stderr.read()
    status = child.wait(10)
    os.close(master)
    if got != [b"plain one\n"]:
        return f"terminal got {got!r}"
    return failure_report(stderr, status, "Input/output error")


def nonblocking_pipe(program):
    """A reader too slow for a non-blocking pipe: the output is a prefix."""
    lines = b"".join(b"f%d.c:%d: warning: w\nplain line %d\n" % (i, i, i) for i in range(50000))
    expected = b"".join(b"f%d.c(%d):  warning: w\nplain line %d\n" % (i, i, i) for i in range(50000))
    read_end, write_end = os.pipe()
    os.set_blocking(write_end, False)
    with subprocess.Popen([program], stdin=subprocess.PIPE, stdout=write_end, stderr=subprocess.PIPE) as child:
        os.close(write_end)
        feeder = threading.Thread(target=feed, args=(child.stdin, lines))
        feeder.start()
        # A slow reader: after the pipe has been full once, later writes
        # would find room again, and leave a hole behind the failed one.
        got = b""
        while True:
            time.sleep(0.002)
            if not readable(read_end, 0):
                if child.poll() is not None:
                    break
                continue
            chunk = os.read(read_end, 4096)
            if not chunk:
                break
            got += chunk
        got += read_all(read_end)
        stderr = child.stderr.read()
        feeder.join()
    child.wait()
    if not got or got == expected or not expected.startswith(got):
        return f"reader got {len(got)} bytes, not a proper prefix of the {len(expected)} expected"
    return failure_report(stderr, child.returncode, "Resource temporarily unavailable")


def as_written(text):
    return text.replace(b"\n", b"\r\n") if os.environ.get("PARENDIAG_TEXT_MODE") == "1" else text


def pipe_gets_each_line(command):
    """A pipe reader gets each line as soon as it has been written into the
    filter, whose input stays open; a line whose end comes in a later write
    comes whole, once its end has."""
    read_end, write_end = os.pipe()
    child = subprocess.Popen(command, stdin=subprocess.PIPE, stdout=write_end)
    os.close(write_end)
    # Generous: the first start of a program under Wine can take seconds.
    wait = 20
    problem = None
    child.stdin.write(b"started\n")
    child.stdin.flush()
    started = os.read(read_end, 4096) if readable(read_end, wait) else b""
    start = time.monotonic()
    child.stdin.write(b"a.c:1: warning: w\n")
    child.stdin.flush()
    first = os.read(read_end, 4096) if readable(read_end, wait) else b""
    seconds = time.monotonic() - start
    if started != as_written(b"started\n") or first != as_written(b"a.c(1):  warning: w\n"):
        problem = f"with its input open, the reader got {started!r}, then {first!r} in {seconds:.3f} s"
    else:
        print(f"a line reached the reader in {seconds * 1000:.1f} ms, once the program had started")
    if problem is None:
        child.stdin.write(b"b.c:2: warn")
        child.stdin.flush()
        if readable(read_end, 0.3):
            problem = f"a line was passed on before its end: {os.read(read_end, 4096)!r}"
    if problem is None:
        child.stdin.write(b"ing: w\nplain\n")
        child.stdin.flush()
        second = os.read(read_end, 4096) if readable(read_end, wait) else b""
        if second != as_written(b"b.c(2):  warning: w\nplain\n"):
            problem = f"after the line's end, the reader got {second!r}"
    child.stdin.close()
    read_all(read_end)
    child.wait(wait)
    return problem


def terminal_gets_each_line(program):
    """A terminal gets each line as soon as its line feed has been read."""
    master, slave = pty.openpty()
    tty.setraw(slave)
    child = subprocess.Popen([program], stdin=subprocess.PIPE, stdout=slave)
    os.close(slave)
    got = []
    for line in (b"a.c:1: warning: w\n", b"plain\n"):
        child.stdin.write(line)
        child.stdin.flush()
        got.append(os.read(master, 4096) if readable(master, 5) else b"")
    child.stdin.close()
    child.wait(10)
    os.close(master)
    if got != [b"a.c(1):  warning: w\n", b"plain\n"]:
        return f"terminal got {got!r}, a line at a time"
    return None


CASES = {
    "terminal_hangup": terminal_hangup,
    "terminal_second_write_fails": terminal_second_write_fails,
    "nonblocking_pipe": nonblocking_pipe,
    "terminal_gets_each_line": terminal_gets_each_line,
}
# The cases that run a command, which may be an emulator and the program.
COMMAND_CASES = {
    "pipe_gets_each_line": pipe_gets_each_line,
}

if __name__ == "__main__":
    name = sys.argv[1]
    if name in COMMAND_CASES:
        problem = COMMAND_CASES[name](sys.argv[3:] + [sys.argv[2]])
    else:
        problem = CASES[name](sys.argv[2])
    print(f"FAIL {name}: {problem}" if problem else f"ok {name}")
    sys.exit(1 if problem else 0)
