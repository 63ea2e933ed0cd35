#!/usr/bin/env python3
"""Asks an X window to close as a window manager's close button does: the WM_DELETE_WINDOW
message of the WM_PROTOCOLS the window takes part in (xdotool's windowclose destroys the
window instead, which no user can do). For the window tests, the game's own and wine's.

Usage: python3 tests/support/close_request.py WINDOW_ID
"""
import sys

import xlib  # beside this file

display = xlib.open_display()
if not display:
    sys.exit("cannot open the display")
window = int(sys.argv[1])
if not xlib.send(display, window, xlib.close_event(display, window)):
    sys.exit("XSendEvent failed")
xlib.x11.XCloseDisplay(display)
