#!/bin/sh
# Measures the real program in a window under Xvfb: time from start to the first
# picture, CPU of one core in the menu and in a running game, and peak memory.
# Builds nothing: give it a build folder that holds trevlo3.
# Usage: sh tools/measure.sh BUILD_DIR [SECONDS]   (SECONDS per phase, default 10)
#
# The figures depend on the machine and its load, so no test passes or fails on
# them; the Google Benchmark targets (bench.targets) are the checked ones.
set -eu

build=$(cd "${1:?usage: sh tools/measure.sh BUILD_DIR [SECONDS]}" && pwd)
seconds=${2:-10}
game=$build/trevlo3
[ -x "$game" ] || { echo "measure: $game is not built" >&2; exit 1; }
for tool in Xvfb xdotool python3; do
    command -v "$tool" >/dev/null 2>&1 || {
        echo "measure: $tool is missing (sh tools/install-deps.sh test installs it)" >&2
        exit 1
    }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/trevlo3-measure.XXXXXX")
xvfb_pid=""
cleanup() {
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
    [ -n "${MEASURE_KEEP:-}" ] || rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM

# A private X server on a free display number, as the window tests start theirs;
# 1024x768 shows the picture at scale 1.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
i=0
while [ ! -s "$work/display" ] && [ $i -lt 100 ]; do sleep 0.1; i=$((i + 1)); done
[ -s "$work/display" ] || { echo "measure: Xvfb did not start" >&2; exit 1; }
DISPLAY=":$(tr -d '[:space:]' <"$work/display")"
export DISPLAY
# The game's window.conf of the measurement's own, never the developer's.
XDG_CONFIG_HOME=$work/config
export XDG_CONFIG_HOME

python3 - "$game" "$seconds" "$work" "$xvfb_pid" "$build/screen_text_check" <<'PYTHON'
"""Start-up by polling the window's pixels through Xlib; CPU and memory from /proc."""
import atexit
import ctypes
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

game, seconds, work, xvfb_pid, text_check = sys.argv[1], float(sys.argv[2]), sys.argv[3], \
    int(sys.argv[4]), sys.argv[5]
TITLE = b"Trevlo 3: Vembrolaxis"
# The title is printed in white in text row 9 from column 29: at scale 1 its
# cells cover x 224..391, y 128..143 of the window.
TITLE_BOX = (224, 128, 21 * 8, 16)
WHITE = 0xFFFFFF
STARTS = 5
TICKS = os.sysconf("SC_CLK_TCK")

x11 = ctypes.cdll.LoadLibrary("libX11.so.6")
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
x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]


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


x11.XGetWindowAttributes.argtypes = [ctypes.c_void_p, ctypes.c_ulong,
                                     ctypes.POINTER(XWindowAttributes)]
x11.XGetImage.restype = ctypes.POINTER(XImage)
x11.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                          ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
ERROR_HANDLER = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)
ignore_errors = ERROR_HANDLER(lambda display, event: 0)  # a window may vanish while polled
x11.XSetErrorHandler(ignore_errors)
display = x11.XOpenDisplay(None)
if not display:
    sys.exit("measure: cannot open the display")
root = x11.XDefaultRootWindow(display)
IS_VIEWABLE, Z_PIXMAP, ALL_PLANES = 2, 2, 0xFFFFFFFF
libc = ctypes.CDLL(None)
libc.free.argtypes = [ctypes.c_void_p]


def game_window():
    parent, root_out = ctypes.c_ulong(), ctypes.c_ulong()
    children, count = ctypes.POINTER(ctypes.c_ulong)(), ctypes.c_uint()
    if not x11.XQueryTree(display, root, ctypes.byref(root_out), ctypes.byref(parent),
                          ctypes.byref(children), ctypes.byref(count)):
        return None
    found = None
    for i in range(count.value):
        name = ctypes.c_char_p()
        if x11.XFetchName(display, children[i], ctypes.byref(name)) and name.value:
            if name.value == TITLE:
                found = children[i]
            x11.XFree(name)
    if children:
        x11.XFree(children)
    return found


def viewable(window):
    attributes = XWindowAttributes()
    return (x11.XGetWindowAttributes(display, window, ctypes.byref(attributes)) and
            attributes.map_state == IS_VIEWABLE)


def white_pixels(window):
    x, y, w, h = TITLE_BOX
    image = x11.XGetImage(display, window, x, y, w, h, ALL_PLANES, Z_PIXMAP)
    if not image:
        return 0
    im = image.contents
    if im.bits_per_pixel != 32:
        sys.exit("measure: expected a 24-bit screen of 32-bit pixels")
    row_bytes = im.bytes_per_line
    raw = ctypes.string_at(im.data, row_bytes * h)
    count = 0
    for row in range(h):
        line = memoryview(raw)[row * row_bytes:row * row_bytes + 4 * w].cast("I")
        count += sum(1 for p in line if p & 0xFFFFFF == WHITE)
    libc.free(im.data)  # XDestroyImage is a macro: free what XGetImage allocated
    libc.free(image)
    return count


started_games = []


@atexit.register
def end_started_games():
    for process in started_games:
        if process.poll() is None:
            process.kill()
            process.wait()


def start_game():
    folder = tempfile.mkdtemp(dir=work)
    env = dict(os.environ, SDL_VIDEODRIVER="x11")
    env.pop("WAYLAND_DISPLAY", None)
    started = time.monotonic()
    process = subprocess.Popen([game], cwd=folder, env=env, stdout=subprocess.DEVNULL,
                               stderr=open(os.path.join(folder, "..", "game.stderr"), "ab"))
    started_games.append(process)
    return process, started


def wait_for_title(process, started, limit=10.0):
    """Seconds from the start to the window being mapped, and to the title's pixels."""
    mapped_at = None
    while time.monotonic() - started < limit:
        if process.poll() is not None:
            sys.exit("measure: the game ended during start-up")
        # Looked up anew each time: SDL may replace its first window by another
        # of the same name when the renderer needs a different kind of window.
        window = game_window()
        if window is not None:
            if mapped_at is None and viewable(window):
                mapped_at = time.monotonic() - started
            # The title's glyphs have about 300 white pixels; half of them is the picture.
            if mapped_at is not None and white_pixels(window) > 100:
                return window, mapped_at, time.monotonic() - started
        time.sleep(0.001)
    sys.exit("measure: no title within %.0f s" % limit)


def focus(window):
    # No window manager runs: give the window the keyboard ourselves.
    subprocess.run(["xdotool", "windowfocus", "--sync", str(window)], check=False,
                   stderr=subprocess.DEVNULL, timeout=5)


def press(*keys):
    subprocess.run(["xdotool", "key", *keys], check=False)


def cpu_ticks(pid):
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return int(fields[11]) + int(fields[12])  # utime + stime


def status_kib(pid, key):
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith(key + ":"):
                return int(line.split()[1])
    return 0


def cpu_share(pids, duration, every=None):
    """Share of one core each process used over the duration; every: called each second."""
    before = [cpu_ticks(p) for p in pids]
    t0 = time.monotonic()
    while time.monotonic() - t0 < duration:
        time.sleep(min(1.0, duration - (time.monotonic() - t0)))
        if every:
            every()
    elapsed = time.monotonic() - t0
    return [100.0 * (cpu_ticks(p) - b) / TICKS / elapsed for p, b in zip(pids, before)]


def in_a_game(window):
    """True if the status line shows (row 1 from column 6: "ess: ", the ball may cover it)."""
    if not (shutil.which("import") and os.access(text_check, os.X_OK)):
        return None
    shot = os.path.join(work, "game.ppm")
    for _ in range(5):  # rain or the ball may cross the cells for a moment
        if subprocess.run(["import", "-silent", "-window", str(window), "ppm:" + shot],
                          stderr=subprocess.DEVNULL).returncode != 0:
            return None
        if subprocess.run([text_check, shot, "1", "6", "15", "ess: ", "2"],
                          stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode == 0:
            return True
        time.sleep(0.1)
    return False


def stop(process, window):
    focus(window)
    press("F12")  # the quick exit: saves and ends
    try:
        process.wait(5)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()


# Start-up, several times: the median is reported.
maps, firsts = [], []
for _ in range(STARTS):
    process, started = start_game()
    window, mapped_at, first_at = wait_for_title(process, started)
    maps.append(mapped_at)
    firsts.append(first_at)
    stop(process, window)

# One long run: the menu, then a running game.
process, started = start_game()
window, _, _ = wait_for_title(process, started)
focus(window)
time.sleep(1.0)
menu_game, menu_x = cpu_share([process.pid, xvfb_pid], seconds)
press("Return")  # Play Game
time.sleep(0.5)
press("space")  # start
time.sleep(0.5)
# Space every second: after a landing it starts the ball again; while running it
# only stops the ball's own sideways speed.
game_game, game_x = cpu_share([process.pid, xvfb_pid], seconds,
                              every=lambda: press("space"))
peak_kib = status_kib(process.pid, "VmHWM")
now_kib = status_kib(process.pid, "VmRSS")
if process.poll() is not None:
    sys.exit("measure: the game ended while measured")
playing = in_a_game(window)
stop(process, window)

cpu_model = "unknown"
with open("/proc/cpuinfo") as f:
    for line in f:
        if line.startswith("model name"):
            cpu_model = line.split(":", 1)[1].strip()
            break
print("machine: %d cores (nproc), %s; Xvfb 1024x768x24, picture at scale 1" %
      (len(os.sched_getaffinity(0)), cpu_model))
print("status line shown at the end of the game phase: %s" %
      {True: "yes", False: "NO (the game may not have been running)", None: "not checked"}[playing])

print("what                                   measured   target")
print("start to window mapped (median of %d)   %6.1f ms" % (STARTS, 1000 * statistics.median(maps)))
print("start to first picture (median of %d)   %6.1f ms   < 100 ms   (all: %s)" %
      (STARTS, 1000 * statistics.median(firsts), ", ".join("%.0f" % (1000 * t) for t in firsts)))
print("CPU in the menu, %2.0f s                  %6.1f %%    < 2 %%     (X server: %.1f %%)" %
      (seconds, menu_game, menu_x))
print("CPU in a running game, %2.0f s            %6.1f %%    < 4 %%     (X server: %.1f %%)" %
      (seconds, game_game, game_x))
print("peak memory (VmHWM)                    %6.1f MB   < 40 MB   (VmRSS at the end: %.1f MB)" %
      (peak_kib / 1024.0, now_kib / 1024.0))
print("CPU is the share of one core from /proc/PID/stat; the first picture is the first")
print("poll (every 1 ms, through Xlib) at which the title's white pixels show in the window.")
PYTHON
