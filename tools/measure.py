#!/usr/bin/env python3
"""Measures the real program in windows under Xvfb, all on the same run.

Time from start to the first picture; CPU of one core (and the X server's beside it) and
wake-ups in the menu and in a running game; peak memory; the present period and its
jitter at Full Speed at scale 1 and 2; the CPU of a running game fullscreen at 1366x768
(the sharp fractional scale) and 1280x1024 (whole 2x), and at 1920x1080 sharp and with
--scale whole (2x); pictures a second against SLOW;
how soon F12, the close button and SIGTERM act at the slowest speed; the busy game pass
of the benchmark; and beside the CPU of the menu and the game, the floor: a bare window
presenting at the same rate (trevlo3-present-floor). Builds nothing: give it a build
folder that holds trevlo3 (and trevlo3_bench for the busy pass, trevlo3-present-floor
for the floor).

Usage: python3 tools/measure.py BUILD_DIR [SECONDS] [--fullscreens]
(SECONDS per CPU phase, default 10; --fullscreens: only the fullscreen figures, with the
sharp scale's cost against whole factor 2 at 1920x1080, as tests/e2e/fullscreen_fill_e2e.sh
prints them in CI)
MEASURE_KEEP=1 keeps its work folder (the games' folders and logs) in $TMPDIR.

The present times and the moment a quick exit is asked for come from the file the
program writes when TREVLO3_PACE_LOG names one (microseconds of the same monotonic clock
Python's time.monotonic() reads). The figures depend on the machine and its load, so no
test passes or fails on them; the Google Benchmark targets (bench.targets) and the window
tests are the checked ones.
"""
import json
import os
import random
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

from window_run import Game, Screen, Session, status_kib, usage, xlib

STARTS = 5
LATENCY_TRIES = 20
SLOWEST = 500000
PERIOD_US = 1e6 / 60
SPEEDS = [0, 2000, 4000, 8000, 16000, 50000, 100000, 500000]
# Xvfb screens that show the picture at scale 1 and 2, and a wide one for the quick exit.
SCREENS = {1: "1024x768", 2: "1280x1024"}
WIDE = "1920x1080"
# The floor is measured at the menu's and the game's rates (a pass is 1/60 s plus
# 30000 steps in the menu, 2000 in a game at the default speed).
MENU_RATE = 1e6 / (PERIOD_US + 30000)
GAME_RATE = 1e6 / (PERIOD_US + 2000)
# Fullscreen on a laptop's screen, where the sharp fractional scale fills the height,
# beside the whole factor 2 of 1280x1024; on 1920x1080 the sharp scale (2.25) beside the
# whole factor 2 asked for with --scale whole.
FULLSCREENS = [("sharp fractional, 1366x768", "1366x768", []),
               ("whole factor 2, 1280x1024", "1280x1024", []),
               ("sharp fractional, 1920x1080", "1920x1080", []),
               ("whole factor 2, 1920x1080", "1920x1080", ["--scale", "whole"])]
USAGE = "usage: python3 tools/measure.py BUILD_DIR [SECONDS] [--fullscreens]"


class Build:
    """The programs measured, in the build folder given."""

    def __init__(self, folder):
        self.game = os.path.join(folder, "trevlo3")
        self.text_check = os.path.join(folder, "screen_text_check")
        self.bench = os.path.join(folder, "trevlo3_bench")
        self.floor_tool = os.path.join(folder, "trevlo3-present-floor")


class Measure:
    """The phases of one measurement, each keeping its figures for the report."""

    def __init__(self, session, build, seconds):
        self.session = session
        self.build = build
        self.seconds = seconds
        self.screens = {scale: Screen(session, scale, size) for scale, size in SCREENS.items()}
        self.one = self.screens[1]
        self.wide = Screen(session, 2, WIDE)

    def game(self, screen, slow=None, args=()):
        return Game(self.session, self.build.game, screen, slow, args)

    def status_line_check(self):
        return shutil.which("import") and os.access(self.build.text_check, os.X_OK)

    def start_up(self):
        """Start-up, several times: the median is reported."""
        self.maps, self.firsts = [], []
        for _ in range(STARTS):
            g = self.game(self.one)
            mapped_at, first_at = g.wait_for_title()
            self.maps.append(mapped_at)
            self.firsts.append(first_at)
            g.stop()

    def menu_and_game(self):
        """One long run at the default speed: the menu, then a running game."""
        one, seconds = self.one, self.seconds
        g = self.game(one)
        g.wait_for_title()
        g.screen.focus(g.window)
        time.sleep(1.0)
        self.menu = usage(g.process.pid, one.server.pid, seconds)
        g.screen.press("Return")
        time.sleep(0.5)
        g.screen.press("space")
        time.sleep(0.5)
        # Space every second: after a landing it starts the ball again; while running it
        # only stops the ball's own sideways speed.
        self.running = usage(g.process.pid, one.server.pid, seconds,
                             every=lambda: one.press("space"))
        self.peak_kib = status_kib(g.process.pid, "VmHWM")
        self.now_kib = status_kib(g.process.pid, "VmRSS")
        if g.process.poll() is not None:
            sys.exit("measure: the game ended while measured")
        self.playing = self.in_a_game(g)
        g.stop()

    def in_a_game(self, game_run):
        """True if the status line shows (row 1 from column 6: "ess: ", the ball may cover it)."""
        if not self.status_line_check():
            return None
        shot = os.path.join(self.session.work, "game.ppm")
        for _ in range(5):  # rain or the ball may cross the cells for a moment
            if subprocess.run(["import", "-silent", "-window", str(game_run.window),
                               "ppm:" + shot], env=game_run.screen.env(),
                              stderr=subprocess.DEVNULL).returncode != 0:
                return None
            if subprocess.run([self.build.text_check, shot, "1", "6", "15", "ess: ", "2"],
                              stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL).returncode == 0:
                return True
            time.sleep(0.1)
        return False

    def floors(self):
        """Right after, the floor under those two figures: what presenting at the menu's and
        the game's rates costs any program on this machine now, so the game's own share
        stands apart from the machine's state (which moves all of these by up to two times)."""
        self.floor = {"menu": self.floor_usage(MENU_RATE), "game": self.floor_usage(GAME_RATE)}

    def floor_usage(self, rate):
        """A bare window presenting at this rate on the same X server (trevlo3-present-floor)."""
        if not os.access(self.build.floor_tool, os.X_OK):
            return None
        process = self.session.start(
            [self.build.floor_tool, "%.4f" % rate, "%.1f" % (self.seconds + 2)],
            env=self.one.env(), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        time.sleep(1.0)
        measured = usage(process.pid, self.one.server.pid, self.seconds)
        process.wait()
        return measured

    def full_speed(self):
        """Full Speed at each scale: the present period and its jitter, and the CPU."""
        self.full = {}
        for scale, screen in self.screens.items():
            g = self.game(screen, slow=0)
            g.play()
            t0 = time.monotonic()
            cpu, x_cpu, wakes = usage(g.process.pid, screen.server.pid, self.seconds,
                                      every=lambda s=screen: s.press("space"))
            t1 = time.monotonic()
            g.stop()
            presents, _ = g.pace()
            p = periods_ms(presents, t0 * 1e6, t1 * 1e6)
            self.full[scale] = (statistics.mean(p), percentile(p, 1), percentile(p, 99), max(p),
                                len(p), cpu, x_cpu, wakes)

    def speeds(self):
        """Pictures a second against SLOW, in a running game (a pass: 1/60 s plus SLOW us)."""
        self.rates = []
        for slow in SPEEDS:
            g = self.game(self.one, slow=slow)
            g.play()
            t0 = time.monotonic()
            time.sleep(3.0 if slow < 100000 else 6.0)
            t1 = time.monotonic()
            g.stop()
            presents, _ = g.pace()
            p = periods_ms(presents, t0 * 1e6, t1 * 1e6)
            self.rates.append((slow, 1000.0 / statistics.mean(p), 1e6 / (PERIOD_US + slow),
                               len(p)))

    def latency(self, screen, send):
        """How soon a quick exit acts at the slowest speed: from sending it to the program
        taking it (its log's "quit" line), and to its end, the settings saved."""
        g = self.game(screen, slow=SLOWEST)
        g.play()
        time.sleep(random.uniform(0.0, 0.6))  # anywhere in the pass of 517 ms
        sent = send(g)
        ended = g.ended()
        _, quit_at = g.pace()
        if quit_at is None:
            sys.exit("measure: the game ended without taking the quick exit")
        return (quit_at / 1e6 - sent) * 1000.0, (ended - sent) * 1000.0

    def quick_exits(self):
        random.seed(1)
        self.f12 = {screen.size: [self.latency(screen, lambda g: g.screen.send_f12())
                                  for _ in range(LATENCY_TRIES)]
                    for screen in (self.one, self.wide)}
        self.closes = [self.latency(self.one, lambda g: g.screen.send_close(g.window))
                       for _ in range(5)]
        self.terms = [self.latency(self.one, send_sigterm) for _ in range(LATENCY_TRIES)]

    def busy_pass(self):
        """The busy game pass of the benchmark (MAKELEVEL and CALCANDDISPLAY, six lit
        buildings, eight helicopters, six rings, 128 drops, two bolts, four lights)."""
        self.busy = None
        if not os.access(self.build.bench, os.X_OK):
            return
        result = os.path.join(self.session.work, "busy.json")
        out = subprocess.run([self.build.bench, "--benchmark_filter=^BM_BusyFramePass$",
                              "--benchmark_repetitions=9",
                              "--benchmark_report_aggregates_only=true",
                              "--benchmark_out=" + result, "--benchmark_out_format=json"],
                             stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        if out.returncode == 0:
            with open(result) as f:
                for b in json.load(f)["benchmarks"]:
                    if b.get("aggregate_name") == "median":
                        self.busy = b["cpu_time"]

    def fullscreens(self):
        """Fullscreen under a window manager, in a running game at the default speed; the
        floor beside them is the game's of the window above."""
        self.fulls = [(what, self.fullscreen_usage(size, args)) for what, size, args in FULLSCREENS]

    def fullscreen_usage(self, size, args=()):
        screen = Screen(self.session, 2, size)
        manager = self.session.start(["openbox", "--sm-disable"], env=screen.env(),
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        time.sleep(1.0)
        g = self.game(screen, args=["--fullscreen"] + list(args))
        time.sleep(2.0)  # openbox gives the fullscreen window the keyboard
        screen.press("Return")
        time.sleep(0.5)
        screen.press("space")
        time.sleep(0.5)
        measured = usage(g.process.pid, screen.server.pid, self.seconds,
                         every=lambda: screen.press("space"))
        shot = os.path.join(self.session.work, "fullscreen.ppm")
        shown = None
        if self.status_line_check():
            subprocess.run(["import", "-silent", "-window", "root", "ppm:" + shot],
                           env=screen.env(), stderr=subprocess.DEVNULL)
            whole = ["--whole"] if "whole" in args else []
            shown = subprocess.run([self.build.text_check] + whole +
                                   [shot, "1", "6", "15", "ess: ", "2"],
                                   stdout=subprocess.PIPE,
                                   text=True).stdout.strip().splitlines()[-1:]
        screen.press("F12")
        g.ended()
        manager.kill()
        manager.wait()
        return measured, (shown[0] if shown else "not checked")

    def run(self):
        self.start_up()
        self.menu_and_game()
        self.floors()
        self.full_speed()
        self.speeds()
        self.quick_exits()
        self.busy_pass()
        self.fullscreens()


def send_sigterm(g):
    sent = time.monotonic()
    g.process.send_signal(signal.SIGTERM)
    return sent


def percentile(values, p):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(round(p / 100.0 * (len(ordered) - 1))))]


def periods_ms(presents, start_us, end_us):
    inside = [t for t in presents if start_us <= t <= end_us]
    return [(b - a) / 1000.0 for a, b in zip(inside, inside[1:])]


def cpu_model():
    with open("/proc/cpuinfo") as f:
        for line in f:
            if line.startswith("model name"):
                return line.split(":", 1)[1].strip()
    return "unknown"


def report(m):
    print("machine: %d cores (nproc), %s; load average %.1f" %
          (len(os.sched_getaffinity(0)), cpu_model(), os.getloadavg()[0]))
    print("Xvfb %s (scale 1) and %s (scale 2), 24 bits; CPU phases of %.0f s" %
          (SCREENS[1], SCREENS[2], m.seconds))
    print("status line shown at the end of the game phase: %s" %
          {True: "yes", False: "NO (the game may not have been running)",
           None: "not checked"}[m.playing])
    print()
    print("what                                          measured     target")
    print("start to window mapped (median of %d)          %7.1f ms" %
          (STARTS, 1000 * statistics.median(m.maps)))
    print("start to first picture (median of %d)          %7.1f ms    <= 45 ms   (all: %s)" %
          (STARTS, 1000 * statistics.median(m.firsts),
           ", ".join("%.0f" % (1000 * t) for t in m.firsts)))
    report_cpu(m)
    print("peak memory (VmHWM)                           %7.1f MB    < 40 MB    (VmRSS at the end: "
          "%.1f MB)" % (m.peak_kib / 1024.0, m.now_kib / 1024.0))
    report_pace(m)
    report_quick_exits(m)
    if m.busy is not None:
        print("busy game pass (benchmark, median of 9)       %7.1f us    < 167 us" % m.busy)
    else:
        print("busy game pass: %s is not built" % m.build.bench)
    print()
    print("SLOW     pictures a second   expected (1 / (1/60 s + SLOW us))")
    for slow, measured, expected, n in m.rates:
        print("%6d   %8.2f            %8.2f   (%d periods)" % (slow, measured, expected, n))
    print()
    print("The floor is build/trevlo3-present-floor: a 1024x768 window showing a 640x480 picture")
    print("through shared memory at the game's rate, waiting for the X server's answer as SDL")
    print("does, one pixel changed a picture, nothing else.")
    print("CPU is the share of one core from /proc/PID/task/*/schedstat; wake-ups are voluntary")
    print("context switches; the first picture is the first poll (every 1 ms, through Xlib) at")
    print("which the title's white pixels show; present times and quick-exit requests are the")
    print("program's own (TREVLO3_PACE_LOG), taken in a running game.")


def report_cpu(m):
    menu_cpu, menu_x, menu_wakes = m.menu
    game_cpu, game_x, game_wakes = m.running
    print("CPU in the menu, scale 1                      %7.2f %%     <= 0.4 %%  (X server %.2f %%, "
          "%.0f wake-ups a second)" % (menu_cpu, menu_x, menu_wakes))
    print("CPU in a running game, scale 1, SLOW 2000     %7.2f %%     <= 1 %%    (X server %.2f %%, "
          "%.0f wake-ups a second)" % (game_cpu, game_x, game_wakes))
    for what, rate, cpu in (("menu", MENU_RATE, menu_cpu), ("game", GAME_RATE, game_cpu)):
        floor = m.floor[what]
        if floor is None:
            print("  floor: %s is not built" % m.build.floor_tool)
            continue
        print("  floor, a bare window at the %s's %4.1f/s    %7.2f %%                (X server "
              "%.2f %%, %.0f wake-ups a second): the %s %+.2f %% above it" %
              (what, rate, floor[0], floor[1], floor[2], what, cpu - floor[0]))
    for scale in SCREENS:
        mean, p1, p99, worst, n, cpu, x_cpu, wakes = m.full[scale]
        print("CPU in a running game, scale %d, Full Speed    %7.2f %%                (X server "
              "%.2f %%, %.0f wake-ups a second)" % (scale, cpu, x_cpu, wakes))
    game_floor = "%.2f %%" % m.floor["game"][0] if m.floor["game"] else "not built"
    for what, ((cpu, x_cpu, wakes), shown) in m.fulls:
        target = "<= 4 %  " if what.startswith("sharp") else "        "
        print("CPU in a running game, fullscreen, %s  %7.2f %%     %s (X server %.2f %%, %.0f "
              "wake-ups a second; floor %s)" % (what.ljust(27)[:27], cpu, target, x_cpu, wakes,
                                                game_floor))
        print("  status line: %s" % shown)


def report_pace(m):
    for scale in SCREENS:
        mean, p1, p99, worst, n, cpu, x_cpu, wakes = m.full[scale]
        print("present period at Full Speed, scale %d         %7.3f ms    16.67 +- 0.05 (%d periods)"
              % (scale, mean, n))
        print("  its jitter p99 - p1, scale %d                %7.3f ms    < 1 ms     (p1 %.3f, p99 "
              "%.3f, longest %.3f)" % (scale, p99 - p1, p1, p99, worst))


def report_quick_exits(m):
    for size, runs in m.f12.items():
        taken = [t for t, _ in runs]
        done = [e for _, e in runs]
        print("F12 to the quick exit, SLOW %d, %-9s %7.2f ms    <= 2 ms    (max of %d; median %.2f)"
              % (SLOWEST, size, max(taken), len(taken), statistics.median(taken)))
        print("  F12 to the process gone, saved, %-9s  %7.2f ms    <= 3 ms    (max of %d; median "
              "%.2f)" % (size, max(done), len(done), statistics.median(done)))
    print("close button to the quick exit, scale 1       %7.2f ms    <= 2 ms    (max of %d)" %
          (max(t for t, _ in m.closes), len(m.closes)))
    print("SIGTERM to the quick exit, scale 1            %7.2f ms    <= 2 ms    (max of %d)" %
          (max(t for t, _ in m.terms), len(m.terms)))
    print("  SIGTERM to the process gone, saved, scale 1  %7.2f ms    <= 3 ms    (max of %d; median "
          "%.2f)" % (max(e for _, e in m.terms), len(m.terms),
                     statistics.median(e for _, e in m.terms)))


def report_fullscreens(m):
    """Only the fullscreen figures, and what the sharp scale costs against whole factor 2 on
    the same 1920x1080 screen."""
    print("machine: %d cores (nproc); load average %.1f; CPU phases of %.0f s" %
          (len(os.sched_getaffinity(0)), os.getloadavg()[0], m.seconds))
    for what, ((cpu, x_cpu, wakes), shown) in m.fulls:
        print("CPU in a running game, fullscreen, %s  %7.2f %%  (X server %.2f %%, %.0f "
              "wake-ups a second; status line: %s)" % (what.ljust(27)[:27], cpu, x_cpu, wakes,
                                                      shown))
    cpu = {what: usage[0][0] for what, usage in m.fulls}
    sharp, whole = cpu["sharp fractional, 1920x1080"], cpu["whole factor 2, 1920x1080"]
    if whole > 0:
        print("1920x1080, sharp against whole factor 2        %7.2fx     <= 1.5x" % (sharp / whole))


def arguments(argv):
    """The build folder, the seconds of a CPU phase and whether only the fullscreen figures
    are asked for; ends the program on a fault."""
    only_fullscreens = "--fullscreens" in argv[2:]
    argv = [a for a in argv if a != "--fullscreens"]
    if len(argv) not in (2, 3):
        sys.exit(USAGE)
    folder = os.path.abspath(argv[1])
    if not os.path.isdir(folder):
        sys.exit("measure: %s is not a folder\n%s" % (argv[1], USAGE))
    try:
        seconds = float(argv[2]) if len(argv) == 3 else 10.0
    except ValueError:
        sys.exit(USAGE)
    build = Build(folder)
    if not os.access(build.game, os.X_OK):
        sys.exit("measure: %s is not built" % build.game)
    for tool in ("Xvfb", "xdotool", "openbox"):
        if not shutil.which(tool):
            sys.exit("measure: %s is missing (sh tools/install-deps.sh test installs it)" % tool)
    return build, seconds, only_fullscreens


def main(argv):
    build, seconds, only_fullscreens = arguments(argv)
    # SIGTERM ends the run as Ctrl-C does: every process started is ended, the folder gone.
    signal.signal(signal.SIGTERM, lambda number, frame: sys.exit(1))
    work = tempfile.mkdtemp(prefix="trevlo3-measure.")
    # The game's window.conf of the measurement's own, never the developer's.
    os.environ["XDG_CONFIG_HOME"] = os.path.join(work, "config")
    xlib.ignore_errors()  # a window may vanish while polled
    session = Session(work)
    try:
        m = Measure(session, build, seconds)
        if only_fullscreens:
            m.fullscreens()
            report_fullscreens(m)
        else:
            m.run()
            report(m)
    except KeyboardInterrupt:
        sys.exit(1)
    finally:
        session.end()
        if not os.environ.get("MEASURE_KEEP"):
            shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main(sys.argv)
