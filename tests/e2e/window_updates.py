"""Updates a second of a window as the X server reports them (the DAMAGE extension), over
some seconds: one present sends one rectangle. For tests/e2e/pace_e2e.sh.

Usage: python3 tests/e2e/window_updates.py WINDOW_ID SECONDS
"""
import ctypes
import os
import select
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import xlib  # noqa: E402  (found through the line above)

RAW_RECTANGLES = 0  # one event per rectangle drawn into the window

window, seconds = int(sys.argv[1]), float(sys.argv[2])
damage = xlib.xdamage()
display = xlib.open_display()
event_base, error_base = ctypes.c_int(), ctypes.c_int()
if not display or not damage.XDamageQueryExtension(display, ctypes.byref(event_base),
                                                    ctypes.byref(error_base)):
    sys.exit("no X display with the DAMAGE extension")
damage.XDamageCreate(display, window, RAW_RECTANGLES)
times, event = [], xlib.XEvent()
end = time.monotonic() + seconds
while time.monotonic() < end:
    while xlib.x11.XPending(display):
        xlib.x11.XNextEvent(display, ctypes.byref(event))
        if event.xdamage.type == event_base.value and not event.xdamage.more:
            times.append(event.xdamage.timestamp)  # the server's milliseconds
    select.select([xlib.x11.XConnectionNumber(display)], [], [], 0.05)
if len(times) < 2:
    sys.exit("the window was not updated")
print("%.1f" % ((len(times) - 1) / ((times[-1] - times[0]) / 1000.0)))
