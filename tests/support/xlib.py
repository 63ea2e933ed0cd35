"""Xlib and the extensions the window tests and tools/measure.py use, through ctypes.

Only what they call is declared: the window tree, a window's pixels, keys through XTest
or sent to a window, the close button's message, DAMAGE's reports of a window's updates
and XFixes' picture of the pointer. An extension's library is loaded when first used, so
a script that needs none of them runs where it is missing.
"""
import ctypes
import functools

x11 = ctypes.cdll.LoadLibrary("libX11.so.6")

Display = ctypes.c_void_p
Window = ctypes.c_ulong
Atom = ctypes.c_ulong
KeySym = ctypes.c_ulong

# Event types and masks of X.h.
KEY_PRESS, KEY_RELEASE, CLIENT_MESSAGE = 2, 3, 33
KEY_PRESS_MASK, KEY_RELEASE_MASK = 1, 2
IS_VIEWABLE, Z_PIXMAP, ALL_PLANES = 2, 2, 0xFFFFFFFF
CURRENT_TIME = 0


class XWindowAttributes(ctypes.Structure):
    _fields_ = [("x", ctypes.c_int), ("y", ctypes.c_int), ("width", ctypes.c_int),
                ("height", ctypes.c_int), ("border_width", ctypes.c_int), ("depth", ctypes.c_int),
                ("visual", ctypes.c_void_p), ("root", Window), ("class_", ctypes.c_int),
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
                ("send_event", ctypes.c_int), ("display", Display),
                ("window", Window), ("message_type", Atom),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]


class XKeyEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", Display), ("window", Window), ("root", Window),
                ("subwindow", Window), ("time", ctypes.c_ulong), ("x", ctypes.c_int),
                ("y", ctypes.c_int), ("x_root", ctypes.c_int), ("y_root", ctypes.c_int),
                ("state", ctypes.c_uint), ("keycode", ctypes.c_uint), ("same_screen", ctypes.c_int)]


class XDamageNotifyEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", Display), ("drawable", ctypes.c_ulong),
                ("damage", ctypes.c_ulong), ("level", ctypes.c_int), ("more", ctypes.c_int),
                ("timestamp", ctypes.c_ulong)]


class XEvent(ctypes.Union):
    _fields_ = [("xclient", XClientMessageEvent), ("xkey", XKeyEvent),
                ("xdamage", XDamageNotifyEvent), ("pad", ctypes.c_long * 24)]


class XFixesCursorImage(ctypes.Structure):
    _fields_ = [("x", ctypes.c_short), ("y", ctypes.c_short), ("width", ctypes.c_ushort),
                ("height", ctypes.c_ushort), ("xhot", ctypes.c_ushort), ("yhot", ctypes.c_ushort),
                ("cursor_serial", ctypes.c_ulong), ("pixels", ctypes.POINTER(ctypes.c_ulong)),
                ("atom", Atom), ("name", ctypes.c_char_p)]


def _declare(function, restype, *argtypes):
    function.restype = restype
    function.argtypes = list(argtypes)


_declare(x11.XOpenDisplay, Display, ctypes.c_char_p)
_declare(x11.XCloseDisplay, ctypes.c_int, Display)
_declare(x11.XDefaultRootWindow, Window, Display)
_declare(x11.XQueryTree, ctypes.c_int, Display, Window, ctypes.POINTER(Window),
         ctypes.POINTER(Window), ctypes.POINTER(ctypes.POINTER(Window)),
         ctypes.POINTER(ctypes.c_uint))
_declare(x11.XFetchName, ctypes.c_int, Display, Window, ctypes.POINTER(ctypes.c_char_p))
_declare(x11.XFree, ctypes.c_int, ctypes.c_void_p)
_declare(x11.XFlush, ctypes.c_int, Display)
_declare(x11.XStringToKeysym, KeySym, ctypes.c_char_p)
_declare(x11.XKeysymToKeycode, ctypes.c_ubyte, Display, KeySym)
_declare(x11.XInternAtom, Atom, Display, ctypes.c_char_p, ctypes.c_int)
_declare(x11.XGetWindowAttributes, ctypes.c_int, Display, Window,
         ctypes.POINTER(XWindowAttributes))
_declare(x11.XGetImage, ctypes.POINTER(XImage), Display, Window, ctypes.c_int, ctypes.c_int,
         ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_int)
_declare(x11.XSendEvent, ctypes.c_int, Display, Window, ctypes.c_int, ctypes.c_long,
         ctypes.POINTER(XEvent))
_declare(x11.XPending, ctypes.c_int, Display)
_declare(x11.XNextEvent, ctypes.c_int, Display, ctypes.POINTER(XEvent))
_declare(x11.XConnectionNumber, ctypes.c_int, Display)

ERROR_HANDLER = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)
_ignore = ERROR_HANDLER(lambda display, event: 0)  # kept alive: Xlib holds the pointer


def ignore_errors():
    """Errors no longer end the program (Xlib's default): a window may vanish while polled."""
    x11.XSetErrorHandler(_ignore)


@functools.cache
def xtest():
    library = ctypes.cdll.LoadLibrary("libXtst.so.6")
    _declare(library.XTestFakeKeyEvent, ctypes.c_int, Display, ctypes.c_uint, ctypes.c_int,
             ctypes.c_ulong)
    return library


@functools.cache
def xdamage():
    library = ctypes.cdll.LoadLibrary("libXdamage.so.1")
    _declare(library.XDamageQueryExtension, ctypes.c_int, Display, ctypes.POINTER(ctypes.c_int),
             ctypes.POINTER(ctypes.c_int))
    _declare(library.XDamageCreate, ctypes.c_ulong, Display, ctypes.c_ulong, ctypes.c_int)
    return library


@functools.cache
def xfixes():
    library = ctypes.cdll.LoadLibrary("libXfixes.so.3")
    _declare(library.XFixesGetCursorImage, ctypes.POINTER(XFixesCursorImage), Display)
    return library


@functools.cache
def _libc():
    library = ctypes.CDLL(None)
    _declare(library.free, None, ctypes.c_void_p)
    return library


def open_display(name=None):
    """A connection to the X server NAME (bytes; None: $DISPLAY's), or None."""
    return x11.XOpenDisplay(name)


def keycode(display, name):
    """The key that gives the keysym NAME (bytes, as in b"F12") on this server."""
    return x11.XKeysymToKeycode(display, x11.XStringToKeysym(name))


def tap_key(display, code):
    """A press and a release of the key through XTest, as if typed: to the focused window."""
    for down in (1, 0):
        xtest().XTestFakeKeyEvent(display, code, down, 0)
        x11.XFlush(display)


def key_event(display, window, kind, code):
    """A KeyPress or KeyRelease of the key, addressed to WINDOW itself."""
    event = XEvent()
    event.xkey.type = kind
    event.xkey.window = window
    event.xkey.root = x11.XDefaultRootWindow(display)
    event.xkey.keycode = code
    event.xkey.same_screen = 1
    return event


def close_event(display, window):
    """The close button's message: WM_DELETE_WINDOW of the WM_PROTOCOLS."""
    event = XEvent()
    event.xclient.type = CLIENT_MESSAGE
    event.xclient.window = window
    event.xclient.message_type = x11.XInternAtom(display, b"WM_PROTOCOLS", 0)
    event.xclient.format = 32
    event.xclient.data[0] = x11.XInternAtom(display, b"WM_DELETE_WINDOW", 0)
    event.xclient.data[1] = CURRENT_TIME
    return event


def send(display, window, event, propagate=0, mask=0):
    """Sends the event to the window and flushes; false if Xlib could not."""
    sent = x11.XSendEvent(display, window, propagate, mask, ctypes.byref(event))
    x11.XFlush(display)
    return bool(sent)


def top_window_named(display, name):
    """The last child of the root window whose name is NAME (bytes), or None."""
    root, parent = Window(), Window()
    children, count = ctypes.POINTER(Window)(), ctypes.c_uint()
    if not x11.XQueryTree(display, x11.XDefaultRootWindow(display), ctypes.byref(root),
                          ctypes.byref(parent), ctypes.byref(children), ctypes.byref(count)):
        return None
    found = None
    for i in range(count.value):
        title = ctypes.c_char_p()
        if x11.XFetchName(display, children[i], ctypes.byref(title)) and title.value:
            if title.value == name:
                found = children[i]
            x11.XFree(title)
    if children:
        x11.XFree(children)
    return found


def viewable(display, window):
    attributes = XWindowAttributes()
    return bool(x11.XGetWindowAttributes(display, window, ctypes.byref(attributes)) and
                attributes.map_state == IS_VIEWABLE)


def pixel_rows(display, window, x, y, width, height):
    """The 32-bit pixels of a rectangle of the window, a memoryview a row; None when the
    window cannot be read. A server of another depth is a fault (ValueError)."""
    image = x11.XGetImage(display, window, x, y, width, height, ALL_PLANES, Z_PIXMAP)
    if not image:
        return None
    im = image.contents
    try:
        if im.bits_per_pixel != 32:
            raise ValueError("expected a 24-bit screen of 32-bit pixels")
        raw = memoryview(ctypes.string_at(im.data, im.bytes_per_line * height))
        step = im.bytes_per_line
        return [raw[row * step:row * step + 4 * width].cast("I") for row in range(height)]
    finally:
        _libc().free(im.data)  # XDestroyImage is a macro: free what XGetImage allocated
        _libc().free(image)


def cursor_image(display):
    """The pointer's picture: its width, height and ARGB pixels."""
    image = xfixes().XFixesGetCursorImage(display).contents
    return image.width, image.height, [image.pixels[i] for i in range(image.width * image.height)]
