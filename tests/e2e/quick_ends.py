"""Starts the game RUNS times in fresh folders under WORK, ends each one by HOW (f12 or
sigterm) a random moment after its window showed, and prints a line for each run: its
folder, its exit status, the milliseconds from the start to the title shown (the pace
log's "first"), from the key or signal to the program's last line ("end") and to the
process gone. For tests/e2e/quick_end_e2e.sh.

Usage: python3 tests/e2e/quick_ends.py HOW RUNS GAME WORK TITLE
"""
import os
import random
import select
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import xlib  # noqa: E402  (found through the line above)

how, runs, game, work, title = sys.argv[1], int(sys.argv[2]), sys.argv[3], sys.argv[4], sys.argv[5]
display = xlib.open_display()
if not display:
    sys.exit("cannot open the display")
f12 = xlib.keycode(display, b"F12")
random.seed(12)


def send(process):
    """F12 through XTest, or SIGTERM; the moment it went."""
    sent = time.monotonic()
    if how == "sigterm":
        process.send_signal(signal.SIGTERM)
        return sent
    xlib.tap_key(display, f12)
    return sent


def gone(process):
    """The moment the process is gone: its pidfd turns readable then."""
    fd = os.pidfd_open(process.pid)
    try:
        poller = select.poll()
        poller.register(fd, select.POLLIN)
        if not poller.poll(5000):
            process.kill()
            sys.exit("the game did not end within 5 s")
        return time.monotonic()
    finally:
        os.close(fd)


for _ in range(runs):
    folder = tempfile.mkdtemp(dir=work, prefix="quick.")
    log = folder + "/pace.log"
    env = dict(os.environ, SDL_VIDEODRIVER="x11", TREVLO3_PACE_LOG=log,
               XDG_CONFIG_HOME=folder + ".config")
    env.pop("WAYLAND_DISPLAY", None)
    started = time.monotonic()
    with open(folder + ".stderr", "wb") as errors:
        process = subprocess.Popen([game], cwd=folder, env=env, stdout=subprocess.DEVNULL,
                                   stderr=errors)
    found = subprocess.run(["xdotool", "search", "--sync", "--name", "^%s$" % title],
                           capture_output=True, text=True, timeout=10).stdout.split()
    if not found:
        process.kill()
        sys.exit("no window within 10 s")
    # No window manager runs: the keyboard is given to the window here.
    subprocess.run(["xdotool", "windowfocus", "--sync", found[0]], capture_output=True, timeout=5)
    time.sleep(random.uniform(0.05, 0.35))
    sent = send(process)
    ended = gone(process)
    status = process.wait()
    times = {}
    with open(log) as f:
        for line in f:
            what, us = line.split()
            times.setdefault(what, int(us) / 1e6)
    first = (times["first"] - started) * 1000 if "first" in times else float("nan")
    end = (times["end"] - sent) * 1000 if "end" in times else float("nan")
    print("%s %d %.1f %.2f %.2f" % (folder, status, first, end, (ended - sent) * 1000))
