"""The real program under tools/measure.py: private X servers, the game started in them and
looked at through Xlib, and what /proc says a process costs (CPU, wake-ups, memory)."""
import os
import select
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests",
                                "support"))
import xlib  # noqa: E402  (found through the line above)

TITLE = b"Trevlo 3: Vembrolaxis"
# The title is printed in white in text row 9 from column 29: its cells cover
# x 224..391, y 128..143 of the picture, which sits at the window's top left.
TITLE_BOX = (224, 128, 21 * 8, 16)
WHITE = 0xFFFFFF


class Session:
    """One measurement's work folder and every process it starts, all ended by end()."""

    def __init__(self, work):
        self.work = work
        self.started = []

    def start(self, argv, **options):
        process = subprocess.Popen(argv, **options)
        self.started.append(process)
        return process

    def end(self):
        for process in reversed(self.started):
            if process.poll() is None:
                process.kill()
                process.wait()


class Screen:
    """A private X server on a free display number, and our connection to it."""

    def __init__(self, session, scale, size):
        fd_file = os.path.join(session.work, "display.%s" % size)
        with open(fd_file, "w") as out:
            self.server = session.start(
                ["Xvfb", "-displayfd", str(out.fileno()), "-screen", "0", size + "x24",
                 "-nolisten", "tcp"], pass_fds=[out.fileno()], stdout=subprocess.DEVNULL,
                stderr=subprocess.DEVNULL)
        for _ in range(100):
            with open(fd_file) as f:
                number = f.read().strip()
            if number:
                break
            time.sleep(0.1)
        else:
            sys.exit("measure: Xvfb did not start")
        self.name = ":" + number
        self.display = None
        for _ in range(50):
            self.display = xlib.open_display(self.name.encode())
            if self.display:
                break
            time.sleep(0.1)
        if not self.display:
            sys.exit("measure: cannot open the display " + self.name)
        self.scale = scale
        self.size = size

    def env(self):
        env = dict(os.environ, DISPLAY=self.name, SDL_VIDEODRIVER="x11")
        env.pop("WAYLAND_DISPLAY", None)
        return env

    def game_window(self):
        return xlib.top_window_named(self.display, TITLE)

    def viewable(self, window):
        return xlib.viewable(self.display, window)

    def white_pixels(self, window):
        """White pixels of the title's cells, counted in the picture's own pixels."""
        x, y, w, h = TITLE_BOX
        s = self.scale
        try:
            rows = xlib.pixel_rows(self.display, window, x * s, y * s, w * s, h * s)
        except ValueError as fault:
            sys.exit("measure: %s" % fault)
        if rows is None:
            return 0
        count = sum(1 for line in rows for p in line if p & 0xFFFFFF == WHITE)
        return count // (s * s)

    def press(self, *keys):
        subprocess.run(["xdotool", "key", *keys], env=self.env(), check=False)

    def focus(self, window):
        # No window manager runs: give the window the keyboard ourselves.
        subprocess.run(["xdotool", "windowfocus", "--sync", str(window)], env=self.env(),
                       check=False, stderr=subprocess.DEVNULL, timeout=5)

    def send_f12(self):
        """Presses and releases F12 through XTest; gives the moment it was sent."""
        code = xlib.keycode(self.display, b"F12")
        sent = time.monotonic()
        xlib.tap_key(self.display, code)
        return sent

    def send_close(self, window):
        """The close button's message, WM_DELETE_WINDOW; gives the moment it was sent."""
        event = xlib.close_event(self.display, window)
        sent = time.monotonic()
        xlib.send(self.display, window, event)
        return sent


def settings_with_speed(slow):
    """The default table and settings file, with SLOW as the game speed."""
    lines = []
    for score in range(31, 15, -1):
        lines += ["'Qorvu!!!       ", str(score)]
    lines.append("0,-1,-1,%d,-1" % slow)
    return "\r\n".join(lines) + "\r\n"


class Game:
    """The program in a fresh folder, with SLOW in its settings file and a pace log."""

    def __init__(self, session, program, screen, slow=None, args=()):
        self.screen = screen
        self.folder = tempfile.mkdtemp(dir=session.work)
        if slow is not None:
            with open(os.path.join(self.folder, "trevlo3.txt"), "w", newline="") as f:
                f.write(settings_with_speed(slow))
        self.log = os.path.join(self.folder, "pace.log")
        # A window.conf of each start's own: a size remembered from another run (or
        # the other X server) would change the scale measured.
        env = dict(screen.env(), TREVLO3_PACE_LOG=self.log,
                   XDG_CONFIG_HOME=os.path.join(self.folder, "config"))
        self.started = time.monotonic()
        with open(os.path.join(session.work, "game.stderr"), "ab") as errors:
            self.process = session.start([program, *args], cwd=self.folder, env=env,
                                         stdout=subprocess.DEVNULL, stderr=errors)
        self.window = None

    def wait_for_title(self, limit=10.0):
        """Seconds from the start to the window being mapped, and to the title's pixels."""
        mapped_at = None
        while time.monotonic() - self.started < limit:
            if self.process.poll() is not None:
                sys.exit("measure: the game ended during start-up")
            # Looked up anew each time: SDL may replace its first window by another
            # of the same name when the renderer needs a different kind of window.
            window = self.screen.game_window()
            if window is not None:
                if mapped_at is None and self.screen.viewable(window):
                    mapped_at = time.monotonic() - self.started
                # The title's glyphs have about 300 white pixels; half is the picture.
                if mapped_at is not None and self.screen.white_pixels(window) > 100:
                    self.window = window
                    return mapped_at, time.monotonic() - self.started
            time.sleep(0.001)
        sys.exit("measure: no title within %.0f s" % limit)

    def play(self):
        """From the menu into a running game."""
        self.wait_for_title()
        self.screen.focus(self.window)
        time.sleep(0.3)
        self.screen.press("Return")  # Play Game
        time.sleep(0.5)
        self.screen.press("space")  # start
        time.sleep(0.3)

    def stop(self):
        self.screen.focus(self.window)
        self.screen.press("F12")  # the quick exit: saves and ends
        return self.ended()

    def ended(self, limit=5.0):
        """The moment the process is gone: its pidfd turns readable then. (Popen.wait with a
        time limit sleeps in doubling steps, and would see the end up to twice as late.)"""
        fd = os.pidfd_open(self.process.pid)
        try:
            poller = select.poll()
            poller.register(fd, select.POLLIN)
            if not poller.poll(limit * 1000):
                self.process.kill()
                self.process.wait()
                sys.exit("measure: the game did not end within %.0f s" % limit)
            gone = time.monotonic()
        finally:
            os.close(fd)
        self.process.wait()
        return gone

    def pace(self):
        """The present times (us) and the first quick-exit request (us or None)."""
        presents, quit_at = [], None
        with open(self.log) as f:
            for line in f:
                what, us = line.split()
                if what == "present":
                    presents.append(int(us))
                elif what == "quit" and quit_at is None:
                    quit_at = int(us)
        return presents, quit_at


def task_files(pid, name):
    try:
        tasks = os.listdir("/proc/%d/task" % pid)
    except FileNotFoundError:
        return []
    return ["/proc/%d/task/%s/%s" % (pid, t, name) for t in tasks]


def cpu_ns(pid):
    """CPU time of all the process's threads, in nanoseconds (schedstat)."""
    total = 0
    for path in task_files(pid, "schedstat"):
        try:
            with open(path) as f:
                total += int(f.read().split()[0])
        except (FileNotFoundError, ProcessLookupError):
            pass
    return total


def wakeups(pid):
    """Voluntary context switches of all the threads: how often the process slept."""
    total = 0
    for path in task_files(pid, "status"):
        try:
            with open(path) as f:
                for line in f:
                    if line.startswith("voluntary_ctxt_switches:"):
                        total += int(line.split()[1])
        except (FileNotFoundError, ProcessLookupError):
            pass
    return total


def status_kib(pid, key):
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith(key + ":"):
                return int(line.split()[1])
    return 0


def usage(game_pid, server_pid, duration, every=None):
    """Share of one core of the game and of the X server, and the game's wake-ups a second."""
    before = (cpu_ns(game_pid), cpu_ns(server_pid), wakeups(game_pid))
    t0 = time.monotonic()
    while time.monotonic() - t0 < duration:
        time.sleep(min(1.0, duration - (time.monotonic() - t0)))
        if every:
            every()
    elapsed = time.monotonic() - t0
    after = (cpu_ns(game_pid), cpu_ns(server_pid), wakeups(game_pid))
    return (100.0 * (after[0] - before[0]) / 1e9 / elapsed,
            100.0 * (after[1] - before[1]) / 1e9 / elapsed,
            (after[2] - before[2]) / elapsed)
