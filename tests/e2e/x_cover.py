#!/usr/bin/env python3
"""Covers the whole screen with a window of its own for a moment and takes it away again, so
that the X server asks every window below to draw itself anew (an expose)."""
import ctypes
import ctypes.util
import sys
import time

x11 = ctypes.cdll.LoadLibrary(ctypes.util.find_library("X11") or "libX11.so.6")
x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
x11.XDefaultScreen.argtypes = [ctypes.c_void_p]
x11.XRootWindow.restype = ctypes.c_ulong
x11.XRootWindow.argtypes = [ctypes.c_void_p, ctypes.c_int]
x11.XDisplayWidth.argtypes = [ctypes.c_void_p, ctypes.c_int]
x11.XDisplayHeight.argtypes = [ctypes.c_void_p, ctypes.c_int]


class SetWindowAttributes(ctypes.Structure):
    _fields_ = [("background_pixmap", ctypes.c_ulong), ("background_pixel", ctypes.c_ulong),
                ("border_pixmap", ctypes.c_ulong), ("border_pixel", ctypes.c_ulong),
                ("bit_gravity", ctypes.c_int), ("win_gravity", ctypes.c_int),
                ("backing_store", ctypes.c_int), ("backing_planes", ctypes.c_ulong),
                ("backing_pixel", ctypes.c_ulong), ("save_under", ctypes.c_int),
                ("event_mask", ctypes.c_long), ("do_not_propagate_mask", ctypes.c_long),
                ("override_redirect", ctypes.c_int), ("colormap", ctypes.c_ulong),
                ("cursor", ctypes.c_ulong)]


x11.XCreateWindow.restype = ctypes.c_ulong
x11.XCreateWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                              ctypes.c_uint, ctypes.c_uint, ctypes.c_uint, ctypes.c_int,
                              ctypes.c_uint, ctypes.c_void_p, ctypes.c_ulong,
                              ctypes.POINTER(SetWindowAttributes)]
for name in ("XMapRaised", "XUnmapWindow", "XDestroyWindow"):
    getattr(x11, name).argtypes = [ctypes.c_void_p, ctypes.c_ulong]
x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
x11.XCloseDisplay.argtypes = [ctypes.c_void_p]

display = x11.XOpenDisplay(None)
if not display:
    sys.exit("cannot open the display")
screen = x11.XDefaultScreen(display)
attributes = SetWindowAttributes()
attributes.background_pixel = 0  # black
attributes.override_redirect = 1
CW_BACK_PIXEL, CW_OVERRIDE_REDIRECT = 1 << 1, 1 << 9
cover = x11.XCreateWindow(display, x11.XRootWindow(display, screen), 0, 0,
                          x11.XDisplayWidth(display, screen), x11.XDisplayHeight(display, screen),
                          0, 0, 1, None, CW_BACK_PIXEL | CW_OVERRIDE_REDIRECT,
                          ctypes.byref(attributes))  # depth and visual from the parent
x11.XMapRaised(display, cover)
x11.XSync(display, 0)
time.sleep(float(sys.argv[1]) if len(sys.argv) > 1 else 0.3)
x11.XUnmapWindow(display, cover)
x11.XDestroyWindow(display, cover)
x11.XSync(display, 0)
x11.XCloseDisplay(display)
