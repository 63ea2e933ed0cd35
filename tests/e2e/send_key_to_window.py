"""A press and a release of a key sent to a window itself (XSendEvent), which it gets
while another window has the keyboard. For tests/e2e/focus_e2e.sh.

Usage: python3 tests/e2e/send_key_to_window.py WINDOW_ID KEYSYM   (KEYSYM as in F12)
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import xlib  # noqa: E402  (found through the line above)

display = xlib.open_display()
if not display:
    sys.exit("cannot open the display")
window = int(sys.argv[1])
code = xlib.keycode(display, sys.argv[2].encode())
for kind, mask in ((xlib.KEY_PRESS, xlib.KEY_PRESS_MASK), (xlib.KEY_RELEASE, xlib.KEY_RELEASE_MASK)):
    if not xlib.send(display, window, xlib.key_event(display, window, kind, code), 1, mask):
        sys.exit("XSendEvent failed")
