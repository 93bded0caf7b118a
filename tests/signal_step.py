"""Starts a launched step in a process group of its own, signals it as a
user, a hang-up or make would, and says how it ended.

Usage: signal_step.py TO SIGNALS PID_FILE COMMAND...
Waits until PID_FILE names the step's process, then sends each of SIGNALS
(TERM, INT, HUP, QUIT; a comma between two) to COMMAND's process alone
(TO=launcher) or to its whole group (TO=group, as a terminal's Ctrl-C or
hang-up does), waits for
COMMAND and prints "exit N" or "signal N". Then, by the step's own
process id, "left running" when the step outlived COMMAND (and ends it).
"""
import os
import signal
import subprocess
import sys
import time


def step_pid(pid_file, command):
    for _ in range(200):
        try:
            with open(pid_file) as text:
                line = text.read()
            if line.endswith("\n"):
                return int(line)
        except FileNotFoundError:
            pass
        if command.poll() is not None:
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


def main():
    to, names, pid_file, *command = sys.argv[1:]
    launched = subprocess.Popen(command, start_new_session=True)
    step = step_pid(pid_file, launched)
    if step is None:
        print("no step")
    for name in names.split(","):
        number = getattr(signal, "SIG" + name)
        if to == "launcher":
            os.kill(launched.pid, number)
        else:
            os.killpg(launched.pid, number)
        time.sleep(0.1)
    try:
        status = launched.wait(timeout=20)
    except subprocess.TimeoutExpired:
        os.killpg(launched.pid, signal.SIGKILL)
        status = launched.wait()
        print("timed out")
    print(f"signal {-status}" if status < 0 else f"exit {status}")
    if step is None:
        return
    for _ in range(100):
        if not running(step):
            return
        time.sleep(0.01)
    print("left running")
    os.kill(step, signal.SIGKILL)


main()
