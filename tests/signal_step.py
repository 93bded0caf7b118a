"""Starts a launched step, signals it as a user, a terminal, a hang-up or
make would, and says how it ended.

Usage: signal_step.py TO SIGNALS PID_FILE COMMAND...
Waits until PID_FILE names the step's process, then sends each of SIGNALS
(TERM, INT, HUP, QUIT; a comma between two), with COMMAND in a process
group of its own:
  launcher  to COMMAND's process alone, as kill and make send them;
  group     to its whole group, from this process (kill -INT -PGID);
  terminal  from a terminal, as a shell with job control runs COMMAND: in
            the terminal's foreground group, which the terminal's Ctrl-C
            (INT) and Ctrl-\\ (QUIT) reach;
  leader    from a terminal whose session COMMAND leads, which its Ctrl-C
            and Ctrl-\\ reach, and its hang-up (HUP) alone;
  ended     to COMMAND alone once the step has ended, while COMMAND's
            standard error is a pipe that no one reads.
Then prints "exit N" or "signal N" for COMMAND, and, by the step's own
process id, "left running" when the step outlived COMMAND (and ends it).
What the step left behind in its group is ended too.
"""
import fcntl
import os
import signal
import subprocess
import sys
import termios
import time

TERMINAL_KEYS = {"INT": b"\x03", "QUIT": b"\x1c"}


def step_pid(pid_file, ended):
    for _ in range(200):
        try:
            with open(pid_file) as text:
                line = text.read()
            if line.endswith("\n"):
                return int(line)
        except FileNotFoundError:
            pass
        if ended():
            return None
        time.sleep(0.025)
    return None


def running(pid):
    """True while the process is there and not a zombie."""
    try:
        with open(f"/proc/{pid}/stat") as stat:
            return stat.read().rsplit(")", 1)[1].split()[0] != "Z"
    except FileNotFoundError:
        return False


def how_it_ended(returncode):
    return f"signal {-returncode}" if returncode < 0 else f"exit {returncode}"


class Launched:
    """COMMAND in a process group of its own: its pid, its group, its end."""

    def __init__(self, to, command):
        self.master = None
        self.status = None
        if to in ("terminal", "leader"):
            self.pid = self.in_terminal(command, leads=to == "leader")
        else:
            self.unread = None
            if to == "ended":
                self.unread, unread_end = os.pipe()
            self.process = subprocess.Popen(command, start_new_session=True,
                                            stderr=unread_end if to == "ended" else None)
            if to == "ended":
                os.close(unread_end)
            self.pid = self.process.pid
        self.group = self.pid

    def in_terminal(self, command, leads):
        """Forks the session's leader, which runs COMMAND itself, or as a
        shell with job control does: in a foreground group of its own,
        reporting how it ended."""
        self.master, slave = os.openpty()
        read_end, write_end = os.pipe()
        leader = os.fork()
        if leader == 0:
            os.close(self.master)
            os.close(read_end)
            os.setsid()
            fcntl.ioctl(slave, termios.TIOCSCTTY, 0)
            os.dup2(slave, 0)
            if leads:
                os.write(write_end, b"%d\n" % os.getpid())
                os.execvp(command[0], command)
            step = subprocess.Popen(command, process_group=0)
            os.tcsetpgrp(0, step.pid)
            os.write(write_end, b"%d\n" % step.pid)
            print(how_it_ended(step.wait()), flush=True)
            os._exit(0)
        os.close(slave)
        os.close(write_end)
        with os.fdopen(read_end) as started:
            launched = int(started.readline())
        self.leader = leader
        self.leads = leads
        return launched

    def ended(self):
        if self.master is None:
            return self.process.poll() is not None
        if self.status is None:
            pid, status = os.waitpid(self.leader, os.WNOHANG)
            if pid != 0:
                self.status = os.waitstatus_to_exitcode(status)
        return self.status is not None

    def send(self, to, name):
        number = getattr(signal, "SIG" + name)
        if to in ("launcher", "ended"):
            os.kill(self.pid, number)
        elif to == "group":
            os.killpg(self.pid, number)
        elif name == "HUP":
            os.close(self.master)
            self.master = -1
        else:
            os.write(self.master, TERMINAL_KEYS[name])

    def wait(self):
        """Prints how COMMAND ended, within 20 s or by SIGKILL."""
        for _ in range(2000):
            if self.ended():
                break
            time.sleep(0.01)
        else:
            print("timed out")
            os.killpg(self.group, signal.SIGKILL)
            while not self.ended():
                time.sleep(0.01)
        if self.master is None:
            print(how_it_ended(self.process.returncode))
        elif self.leads:
            print(how_it_ended(self.status))

    def end_left_behind(self):
        try:
            os.killpg(self.group, signal.SIGKILL)
        except ProcessLookupError:
            pass


def main():
    to, names, pid_file, *command = sys.argv[1:]
    launched = Launched(to, command)
    step = step_pid(pid_file, launched.ended)
    if step is None:
        print("no step")
    elif to == "ended":
        while running(step):
            time.sleep(0.01)
    for name in names.split(","):
        launched.send(to, name)
        time.sleep(0.1)
    launched.wait()
    if step is not None:
        for _ in range(100):
            if not running(step):
                break
            time.sleep(0.01)
        else:
            print("left running")
            os.kill(step, signal.SIGKILL)
    launched.end_left_behind()


main()
