"""Status 0 when the mouse pointer's picture (XFixes) has a visible pixel, 1 when it is
hidden. For tests/e2e/window_e2e.sh.

Usage: python3 tests/e2e/pointer_shown.py
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import xlib  # noqa: E402  (found through the line above)

_, _, pixels = xlib.cursor_image(xlib.open_display())
sys.exit(0 if any(p >> 24 for p in pixels) else 1)
