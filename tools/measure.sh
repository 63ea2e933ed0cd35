#!/bin/sh
# Measures the real program in windows under Xvfb, all on the same run: time from
# start to the first picture; CPU of one core (and the X server's beside it) and
# wake-ups in the menu and in a running game; peak memory; the present period and
# its jitter at Full Speed at scale 1 and 2; the CPU of a running game fullscreen at
# 1366x768 (the sharp fractional scale) and 1280x1024 (whole 2x); pictures a second against SLOW; how
# soon F12, the close button and SIGTERM act at the slowest speed; the busy
# game pass of the benchmark; and beside the CPU of the menu and the game, the floor:
# a bare window presenting at the same rate (trevlo3-present-floor). Builds nothing:
# give it a build folder that holds trevlo3 (and trevlo3_bench for the busy pass,
# trevlo3-present-floor for the floor).
# Usage: sh tools/measure.sh BUILD_DIR [SECONDS]   (SECONDS per CPU phase, default 10)
#
# The present times and the moment a quick exit is asked for come from the file
# the program writes when TREVLO3_PACE_LOG names one (microseconds of the same
# monotonic clock Python's time.monotonic() reads). The figures depend on the
# machine and its load, so no test passes or fails on them; the Google Benchmark
# targets (bench.targets) and the window tests are the checked ones.
set -eu

build=$(cd "${1:?usage: sh tools/measure.sh BUILD_DIR [SECONDS]}" && pwd)
seconds=${2:-10}
game=$build/trevlo3
[ -x "$game" ] || { echo "measure: $game is not built" >&2; exit 1; }
for tool in Xvfb xdotool python3 openbox; do
    command -v "$tool" >/dev/null 2>&1 || {
        echo "measure: $tool is missing (sh tools/install-deps.sh test installs it)" >&2
        exit 1
    }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/trevlo3-measure.XXXXXX")
cleanup() { [ -n "${MEASURE_KEEP:-}" ] || rm -rf "$work"; }
trap cleanup EXIT
trap 'exit 1' INT TERM

# The game's window.conf of the measurement's own, never the developer's.
XDG_CONFIG_HOME=$work/config
export XDG_CONFIG_HOME

python3 - "$game" "$seconds" "$work" "$build/screen_text_check" "$build/trevlo3_bench" \
    "$build/trevlo3-present-floor" <<'PYTHON'
"""The measurements; Xlib through ctypes, CPU and memory from /proc."""
import atexit
import ctypes
import json
import os
import random
import select
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

game, seconds, work, text_check, bench, floor_tool = sys.argv[1], float(sys.argv[2]), \
    sys.argv[3], sys.argv[4], sys.argv[5], sys.argv[6]
TITLE = b"Trevlo 3: Vembrolaxis"
# The title is printed in white in text row 9 from column 29: its cells cover
# x 224..391, y 128..143 of the picture, which sits at the window's top left.
TITLE_BOX = (224, 128, 21 * 8, 16)
WHITE = 0xFFFFFF
STARTS = 5
LATENCY_TRIES = 20
SLOWEST = 500000
PERIOD_US = 1e6 / 60
SPEEDS = [0, 2000, 4000, 8000, 16000, 50000, 100000, 500000]
# Xvfb screens that show the picture at scale 1 and 2, and a wide one for the quick exit.
SCREENS = {1: "1024x768", 2: "1280x1024"}
WIDE = "1920x1080"

x11 = ctypes.cdll.LoadLibrary("libX11.so.6")
xtest = ctypes.cdll.LoadLibrary("libXtst.so.6")
x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
x11.XDefaultRootWindow.restype = ctypes.c_ulong
x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
x11.XQueryTree.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong),
                           ctypes.POINTER(ctypes.c_ulong),
                           ctypes.POINTER(ctypes.POINTER(ctypes.c_ulong)),
                           ctypes.POINTER(ctypes.c_uint)]
x11.XFetchName.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_char_p)]
x11.XFree.argtypes = [ctypes.c_void_p]
x11.XFlush.argtypes = [ctypes.c_void_p]
x11.XStringToKeysym.restype = ctypes.c_ulong
x11.XStringToKeysym.argtypes = [ctypes.c_char_p]
x11.XKeysymToKeycode.restype = ctypes.c_ubyte
x11.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
x11.XInternAtom.restype = ctypes.c_ulong
x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
xtest.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]


class XWindowAttributes(ctypes.Structure):
    _fields_ = [("x", ctypes.c_int), ("y", ctypes.c_int), ("width", ctypes.c_int),
                ("height", ctypes.c_int), ("border_width", ctypes.c_int), ("depth", ctypes.c_int),
                ("visual", ctypes.c_void_p), ("root", ctypes.c_ulong), ("class_", ctypes.c_int),
                ("bit_gravity", ctypes.c_int), ("win_gravity", ctypes.c_int),
                ("backing_store", ctypes.c_int), ("backing_planes", ctypes.c_ulong),
                ("backing_pixel", ctypes.c_ulong), ("save_under", ctypes.c_int),
                ("colormap", ctypes.c_ulong), ("map_installed", ctypes.c_int),
                ("map_state", ctypes.c_int), ("all_event_masks", ctypes.c_long),
                ("your_event_mask", ctypes.c_long), ("do_not_propagate_mask", ctypes.c_long),
                ("override_redirect", ctypes.c_int), ("screen", ctypes.c_void_p)]


class XImage(ctypes.Structure):  # the leading fields, enough to read the pixels
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.POINTER(ctypes.c_uint8)),
                ("byte_order", ctypes.c_int), ("bitmap_unit", ctypes.c_int),
                ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int),
                ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int),
                ("bits_per_pixel", ctypes.c_int)]


class XClientMessageEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong),
                ("send_event", ctypes.c_int), ("display", ctypes.c_void_p),
                ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]


class XEvent(ctypes.Union):
    _fields_ = [("xclient", XClientMessageEvent), ("pad", ctypes.c_long * 24)]


x11.XGetWindowAttributes.argtypes = [ctypes.c_void_p, ctypes.c_ulong,
                                     ctypes.POINTER(XWindowAttributes)]
x11.XGetImage.restype = ctypes.POINTER(XImage)
x11.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                          ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                           ctypes.POINTER(XEvent)]
ERROR_HANDLER = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)
ignore_errors = ERROR_HANDLER(lambda display, event: 0)  # a window may vanish while polled
x11.XSetErrorHandler(ignore_errors)
IS_VIEWABLE, Z_PIXMAP, ALL_PLANES = 2, 2, 0xFFFFFFFF
libc = ctypes.CDLL(None)
libc.free.argtypes = [ctypes.c_void_p]

started = []  # every process we start, ended at exit


@atexit.register
def end_started():
    for process in reversed(started):
        if process.poll() is None:
            process.kill()
            process.wait()


class Screen:
    """A private X server on a free display number, and our connection to it."""

    def __init__(self, scale, size=None):
        size = size or SCREENS[scale]
        fd_file = os.path.join(work, "display.%s" % size)
        with open(fd_file, "w") as out:
            self.server = subprocess.Popen(
                ["Xvfb", "-displayfd", str(out.fileno()), "-screen", "0", size + "x24",
                 "-nolisten", "tcp"], pass_fds=[out.fileno()], stdout=subprocess.DEVNULL,
                stderr=subprocess.DEVNULL)
        started.append(self.server)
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
            self.display = x11.XOpenDisplay(self.name.encode())
            if self.display:
                break
            time.sleep(0.1)
        if not self.display:
            sys.exit("measure: cannot open the display " + self.name)
        self.root = x11.XDefaultRootWindow(self.display)
        self.scale = scale
        self.size = size

    def env(self):
        env = dict(os.environ, DISPLAY=self.name, SDL_VIDEODRIVER="x11")
        env.pop("WAYLAND_DISPLAY", None)
        return env

    def game_window(self):
        parent, root_out = ctypes.c_ulong(), ctypes.c_ulong()
        children, count = ctypes.POINTER(ctypes.c_ulong)(), ctypes.c_uint()
        if not x11.XQueryTree(self.display, self.root, ctypes.byref(root_out),
                              ctypes.byref(parent), ctypes.byref(children), ctypes.byref(count)):
            return None
        found = None
        for i in range(count.value):
            name = ctypes.c_char_p()
            if x11.XFetchName(self.display, children[i], ctypes.byref(name)) and name.value:
                if name.value == TITLE:
                    found = children[i]
                x11.XFree(name)
        if children:
            x11.XFree(children)
        return found

    def viewable(self, window):
        attributes = XWindowAttributes()
        return (x11.XGetWindowAttributes(self.display, window, ctypes.byref(attributes)) and
                attributes.map_state == IS_VIEWABLE)

    def white_pixels(self, window):
        x, y, w, h = TITLE_BOX
        s = self.scale
        image = x11.XGetImage(self.display, window, x * s, y * s, w * s, h * s, ALL_PLANES,
                              Z_PIXMAP)
        if not image:
            return 0
        im = image.contents
        if im.bits_per_pixel != 32:
            sys.exit("measure: expected a 24-bit screen of 32-bit pixels")
        row_bytes = im.bytes_per_line
        raw = ctypes.string_at(im.data, row_bytes * h * s)
        count = 0
        for row in range(h * s):
            line = memoryview(raw)[row * row_bytes:row * row_bytes + 4 * w * s].cast("I")
            count += sum(1 for p in line if p & 0xFFFFFF == WHITE)
        libc.free(im.data)  # XDestroyImage is a macro: free what XGetImage allocated
        libc.free(image)
        return count // (s * s)

    def press(self, *keys):
        subprocess.run(["xdotool", "key", *keys], env=self.env(), check=False)

    def focus(self, window):
        # No window manager runs: give the window the keyboard ourselves.
        subprocess.run(["xdotool", "windowfocus", "--sync", str(window)], env=self.env(),
                       check=False, stderr=subprocess.DEVNULL, timeout=5)

    def send_f12(self):
        """Presses and releases F12 through XTest; gives the moment it was sent."""
        code = x11.XKeysymToKeycode(self.display, x11.XStringToKeysym(b"F12"))
        sent = time.monotonic()
        xtest.XTestFakeKeyEvent(self.display, code, 1, 0)
        x11.XFlush(self.display)
        xtest.XTestFakeKeyEvent(self.display, code, 0, 0)
        x11.XFlush(self.display)
        return sent

    def send_close(self, window):
        """The close button's message, WM_DELETE_WINDOW; gives the moment it was sent."""
        event = XEvent()
        event.xclient.type = 33  # ClientMessage
        event.xclient.window = window
        event.xclient.message_type = x11.XInternAtom(self.display, b"WM_PROTOCOLS", 0)
        event.xclient.format = 32
        event.xclient.data[0] = x11.XInternAtom(self.display, b"WM_DELETE_WINDOW", 0)
        sent = time.monotonic()
        x11.XSendEvent(self.display, window, 0, 0, ctypes.byref(event))
        x11.XFlush(self.display)
        return sent


class Game:
    """The program in a fresh folder, with SLOW in its settings file and a pace log."""

    def __init__(self, screen, slow=None, args=()):
        self.screen = screen
        self.folder = tempfile.mkdtemp(dir=work)
        if slow is not None:
            lines = []
            for score in range(31, 15, -1):
                lines += ["'Qorvu!!!       ", str(score)]
            lines.append("0,-1,-1,%d,-1" % slow)
            with open(os.path.join(self.folder, "trevlo3.txt"), "w", newline="") as f:
                f.write("\r\n".join(lines) + "\r\n")
        self.log = os.path.join(self.folder, "pace.log")
        # A window.conf of each start's own: a size remembered from another run (or
        # the other X server) would change the scale measured.
        env = dict(screen.env(), TREVLO3_PACE_LOG=self.log,
                   XDG_CONFIG_HOME=os.path.join(self.folder, "config"))
        self.started = time.monotonic()
        with open(os.path.join(work, "game.stderr"), "ab") as errors:
            self.process = subprocess.Popen([game, *args], cwd=self.folder, env=env,
                                            stdout=subprocess.DEVNULL, stderr=errors)
        started.append(self.process)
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


def in_a_game(game_run):
    """True if the status line shows (row 1 from column 6: "ess: ", the ball may cover it)."""
    if not (shutil.which("import") and os.access(text_check, os.X_OK)):
        return None
    shot = os.path.join(work, "game.ppm")
    for _ in range(5):  # rain or the ball may cross the cells for a moment
        if subprocess.run(["import", "-silent", "-window", str(game_run.window), "ppm:" + shot],
                          env=game_run.screen.env(), stderr=subprocess.DEVNULL).returncode != 0:
            return None
        if subprocess.run([text_check, shot, "1", "6", "15", "ess: ", "2"],
                          stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode == 0:
            return True
        time.sleep(0.1)
    return False


def percentile(values, p):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(round(p / 100.0 * (len(ordered) - 1))))]


def periods_ms(presents, start_us, end_us):
    inside = [t for t in presents if start_us <= t <= end_us]
    return [(b - a) / 1000.0 for a, b in zip(inside, inside[1:])]


screens = {scale: Screen(scale) for scale in SCREENS}
one = screens[1]
wide = Screen(2, WIDE)

# Start-up, several times: the median is reported.
maps, firsts = [], []
for _ in range(STARTS):
    g = Game(one)
    mapped_at, first_at = g.wait_for_title()
    maps.append(mapped_at)
    firsts.append(first_at)
    g.stop()

# One long run at the default speed: the menu, then a running game.
g = Game(one)
g.wait_for_title()
g.screen.focus(g.window)
time.sleep(1.0)
menu_cpu, menu_x, menu_wakes = usage(g.process.pid, one.server.pid, seconds)
g.screen.press("Return")
time.sleep(0.5)
g.screen.press("space")
time.sleep(0.5)
# Space every second: after a landing it starts the ball again; while running it
# only stops the ball's own sideways speed.
game_cpu, game_x, game_wakes = usage(g.process.pid, one.server.pid, seconds,
                                     every=lambda: one.press("space"))
peak_kib = status_kib(g.process.pid, "VmHWM")
now_kib = status_kib(g.process.pid, "VmRSS")
if g.process.poll() is not None:
    sys.exit("measure: the game ended while measured")
playing = in_a_game(g)
g.stop()


def floor_usage(rate):
    """A bare window presenting at this rate on the same X server (trevlo3-present-floor)."""
    if not os.access(floor_tool, os.X_OK):
        return None
    process = subprocess.Popen([floor_tool, "%.4f" % rate, "%.1f" % (seconds + 2)],
                               env=one.env(), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    started.append(process)
    time.sleep(1.0)
    measured = usage(process.pid, one.server.pid, seconds)
    process.wait()
    return measured


# Right after, the floor under those two figures: what presenting at the menu's and the
# game's rates costs any program on this machine now, so the game's own share stands apart
# from the machine's state (which moves all of these by up to two times).
MENU_RATE = 1e6 / (PERIOD_US + 30000)
GAME_RATE = 1e6 / (PERIOD_US + 2000)
floors = {"menu": floor_usage(MENU_RATE), "game": floor_usage(GAME_RATE)}

# Full Speed at each scale: the present period and its jitter, and the CPU.
full = {}
for scale, screen in screens.items():
    g = Game(screen, slow=0)
    g.play()
    t0 = time.monotonic()
    cpu, x_cpu, wakes = usage(g.process.pid, screen.server.pid, seconds,
                              every=lambda s=screen: s.press("space"))
    t1 = time.monotonic()
    g.stop()
    presents, _ = g.pace()
    p = periods_ms(presents, t0 * 1e6, t1 * 1e6)
    full[scale] = (statistics.mean(p), percentile(p, 1), percentile(p, 99), max(p), len(p), cpu,
                   x_cpu, wakes)

# Pictures a second against SLOW, in a running game (a pass: 1/60 s plus SLOW us).
speeds = []
for slow in SPEEDS:
    g = Game(one, slow=slow)
    g.play()
    t0 = time.monotonic()
    time.sleep(3.0 if slow < 100000 else 6.0)
    t1 = time.monotonic()
    g.stop()
    presents, _ = g.pace()
    p = periods_ms(presents, t0 * 1e6, t1 * 1e6)
    speeds.append((slow, 1000.0 / statistics.mean(p), 1e6 / (PERIOD_US + slow), len(p)))


# How soon a quick exit acts at the slowest speed: from sending F12 to the program
# taking it (its log's "quit" line), and to its end, the settings saved.
def latency(screen, send):
    g = Game(screen, slow=SLOWEST)
    g.play()
    time.sleep(random.uniform(0.0, 0.6))  # anywhere in the pass of 517 ms
    sent = send(g)
    ended = g.ended()
    _, quit_at = g.pace()
    if quit_at is None:
        sys.exit("measure: the game ended without taking the quick exit")
    return (quit_at / 1e6 - sent) * 1000.0, (ended - sent) * 1000.0


random.seed(1)
f12 = {screen.size: [latency(screen, lambda g: g.screen.send_f12()) for _ in range(LATENCY_TRIES)]
       for screen in (one, wide)}
closes = [latency(one, lambda g: g.screen.send_close(g.window)) for _ in range(5)]


def send_sigterm(g):
    sent = time.monotonic()
    g.process.send_signal(signal.SIGTERM)
    return sent


terms = [latency(one, send_sigterm) for _ in range(LATENCY_TRIES)]

# The busy game pass of the benchmark (MAKELEVEL and CALCANDDISPLAY, six lit
# buildings, eight helicopters, six rings, 128 drops, two bolts, four lights).
busy = None
if os.access(bench, os.X_OK):
    result = os.path.join(work, "busy.json")
    out = subprocess.run([bench, "--benchmark_filter=^BM_BusyFramePass$",
                          "--benchmark_repetitions=9", "--benchmark_report_aggregates_only=true",
                          "--benchmark_out=" + result, "--benchmark_out_format=json"],
                         stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    if out.returncode == 0:
        with open(result) as f:
            for b in json.load(f)["benchmarks"]:
                if b.get("aggregate_name") == "median":
                    busy = b["cpu_time"]



# Fullscreen under a window manager, in a running game at the default speed: on a laptop's
# screen, where the sharp fractional scale fills the height, beside the whole factor 2 of
# 1280x1024; the floor beside them is the game's of the window above.
FULLSCREENS = [("sharp fractional, 1366x768", "1366x768"), ("whole factor 2, 1280x1024", "1280x1024")]


def fullscreen_usage(size):
    screen = Screen(2, size)
    manager = subprocess.Popen(["openbox", "--sm-disable"], env=screen.env(),
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    started.append(manager)
    time.sleep(1.0)
    g = Game(screen, args=["--fullscreen"])
    time.sleep(2.0)  # openbox gives the fullscreen window the keyboard
    screen.press("Return")
    time.sleep(0.5)
    screen.press("space")
    time.sleep(0.5)
    measured = usage(g.process.pid, screen.server.pid, seconds, every=lambda: screen.press("space"))
    shot = os.path.join(work, "fullscreen.ppm")
    shown = None
    if shutil.which("import") and os.access(text_check, os.X_OK):
        subprocess.run(["import", "-silent", "-window", "root", "ppm:" + shot], env=screen.env(),
                       stderr=subprocess.DEVNULL)
        shown = subprocess.run([text_check, shot, "1", "6", "15", "ess: ", "2"],
                               stdout=subprocess.PIPE, text=True).stdout.strip().splitlines()[-1:]
    screen.press("F12")
    g.ended()
    manager.kill()
    manager.wait()
    return measured, (shown[0] if shown else "not checked")


fullscreens = [(what, fullscreen_usage(size)) for what, size in FULLSCREENS]

cpu_model = "unknown"
with open("/proc/cpuinfo") as f:
    for line in f:
        if line.startswith("model name"):
            cpu_model = line.split(":", 1)[1].strip()
            break
print("machine: %d cores (nproc), %s; load average %.1f" %
      (len(os.sched_getaffinity(0)), cpu_model, os.getloadavg()[0]))
print("Xvfb %s (scale 1) and %s (scale 2), 24 bits; CPU phases of %.0f s" %
      (SCREENS[1], SCREENS[2], seconds))
print("status line shown at the end of the game phase: %s" %
      {True: "yes", False: "NO (the game may not have been running)", None: "not checked"}[playing])
print()
print("what                                          measured     target")
print("start to window mapped (median of %d)          %7.1f ms" %
      (STARTS, 1000 * statistics.median(maps)))
print("start to first picture (median of %d)          %7.1f ms    <= 45 ms   (all: %s)" %
      (STARTS, 1000 * statistics.median(firsts), ", ".join("%.0f" % (1000 * t) for t in firsts)))
print("CPU in the menu, scale 1                      %7.2f %%     <= 0.4 %%  (X server %.2f %%, "
      "%.0f wake-ups a second)" % (menu_cpu, menu_x, menu_wakes))
print("CPU in a running game, scale 1, SLOW 2000     %7.2f %%     <= 1 %%    (X server %.2f %%, "
      "%.0f wake-ups a second)" % (game_cpu, game_x, game_wakes))
for what, rate, cpu in (("menu", MENU_RATE, menu_cpu), ("game", GAME_RATE, game_cpu)):
    floor = floors[what]
    if floor is None:
        print("  floor: %s is not built" % floor_tool)
        continue
    print("  floor, a bare window at the %s's %4.1f/s    %7.2f %%                (X server %.2f %%, "
          "%.0f wake-ups a second): the %s %+.2f %% above it" %
          (what, rate, floor[0], floor[1], floor[2], what, cpu - floor[0]))
for scale in SCREENS:
    mean, p1, p99, worst, n, cpu, x_cpu, wakes = full[scale]
    print("CPU in a running game, scale %d, Full Speed    %7.2f %%                (X server %.2f %%, "
          "%.0f wake-ups a second)" % (scale, cpu, x_cpu, wakes))
for what, ((cpu, x_cpu, wakes), shown) in fullscreens:
    print("CPU in a running game, fullscreen, %s  %7.2f %%     %s (X server %.2f %%, %.0f wake-ups a "
          "second; floor %s)" % (what.ljust(26)[:26], cpu, "<= 4 %  " if what.startswith("sharp") else "        ",
                                 x_cpu, wakes, "%.2f %%" % floors["game"][0] if floors["game"] else "not built"))
    print("  status line: %s" % shown)
print("peak memory (VmHWM)                           %7.1f MB    < 40 MB    (VmRSS at the end: "
      "%.1f MB)" % (peak_kib / 1024.0, now_kib / 1024.0))
for scale in SCREENS:
    mean, p1, p99, worst, n, cpu, x_cpu, wakes = full[scale]
    print("present period at Full Speed, scale %d         %7.3f ms    16.67 +- 0.05 (%d periods)" %
          (scale, mean, n))
    print("  its jitter p99 - p1, scale %d                %7.3f ms    < 1 ms     (p1 %.3f, p99 %.3f,"
          " longest %.3f)" % (scale, p99 - p1, p1, p99, worst))
for size, runs in f12.items():
    taken = [t for t, _ in runs]
    done = [e for _, e in runs]
    print("F12 to the quick exit, SLOW %d, %-9s %7.2f ms    <= 2 ms    (max of %d; median %.2f)" %
          (SLOWEST, size, max(taken), len(taken), statistics.median(taken)))
    print("  F12 to the process gone, saved, %-9s  %7.2f ms    <= 3 ms    (max of %d; median %.2f)"
          % (size, max(done), len(done), statistics.median(done)))
print("close button to the quick exit, scale 1       %7.2f ms    <= 2 ms    (max of %d)" %
      (max(t for t, _ in closes), len(closes)))
print("SIGTERM to the quick exit, scale 1            %7.2f ms    <= 2 ms    (max of %d)" %
      (max(t for t, _ in terms), len(terms)))
print("  SIGTERM to the process gone, saved, scale 1  %7.2f ms    <= 3 ms    (max of %d; median %.2f)"
      % (max(e for _, e in terms), len(terms), statistics.median(e for _, e in terms)))
if busy is not None:
    print("busy game pass (benchmark, median of 9)       %7.1f us    < 167 us" % busy)
else:
    print("busy game pass: %s is not built" % bench)
print()
print("SLOW     pictures a second   expected (1 / (1/60 s + SLOW us))")
for slow, measured, expected, n in speeds:
    print("%6d   %8.2f            %8.2f   (%d periods)" % (slow, measured, expected, n))
print()
print("The floor is build/trevlo3-present-floor: a 1024x768 window showing a 640x480 picture")
print("through shared memory at the game's rate, waiting for the X server's answer as SDL")
print("does, one pixel changed a picture, nothing else.")
print("CPU is the share of one core from /proc/PID/task/*/schedstat; wake-ups are voluntary")
print("context switches; the first picture is the first poll (every 1 ms, through Xlib) at")
print("which the title's white pixels show; present times and quick-exit requests are the")
print("program's own (TREVLO3_PACE_LOG), taken in a running game.")
PYTHON
