#!/usr/bin/env python3
"""Clicks one spot of a window again and again, as a person would, and measures how long
each click takes to change what the window shows there; prints the worst and fails when
one took longer than the limit.

usage: click_latency.py WINDOW X Y SECONDS LIMIT_MS"""
import ctypes
import ctypes.util
import sys
import time

x11 = ctypes.cdll.LoadLibrary(ctypes.util.find_library("X11") or "libX11.so.6")
xtst = ctypes.cdll.LoadLibrary(ctypes.util.find_library("Xtst") or "libXtst.so.6")
x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
x11.XDefaultRootWindow.restype = ctypes.c_ulong
x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
x11.XTranslateCoordinates.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong,
                                      ctypes.c_int, ctypes.c_int,
                                      ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_int),
                                      ctypes.POINTER(ctypes.c_ulong)]
x11.XGetImage.restype = ctypes.c_void_p
x11.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                          ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
x11.XGetPixel.restype = ctypes.c_ulong
x11.XGetPixel.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int]
x11.XDestroyImage.argtypes = [ctypes.c_void_p]
x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
xtst.XTestFakeMotionEvent.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int,
                                      ctypes.c_int, ctypes.c_ulong]
xtst.XTestFakeButtonEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int,
                                      ctypes.c_ulong]

ALL_PLANES = 0xFFFFFFFF
Z_PIXMAP = 2
SIZE = 12  # the watched square around the spot
GIVE_UP_S = 10.0

window = int(sys.argv[1], 0)
x, y = int(sys.argv[2]), int(sys.argv[3])
seconds, limit_ms = float(sys.argv[4]), float(sys.argv[5])

display = x11.XOpenDisplay(None)
if not display:
    sys.exit("cannot open the display")
root = x11.XDefaultRootWindow(display)
ax, ay, child = ctypes.c_int(), ctypes.c_int(), ctypes.c_ulong()
x11.XTranslateCoordinates(display, window, root, x, y, ctypes.byref(ax), ctypes.byref(ay),
                          ctypes.byref(child))


def look():
    image = x11.XGetImage(display, window, x - SIZE // 2, y - SIZE // 2, SIZE, SIZE,
                          ALL_PLANES, Z_PIXMAP)
    if not image:
        return None
    pixels = tuple(x11.XGetPixel(image, i, j) for j in range(SIZE) for i in range(SIZE))
    x11.XDestroyImage(image)
    return pixels


# The pointer rests on the spot first, so that hovering is not taken for an answer.
xtst.XTestFakeMotionEvent(display, -1, ax.value, ay.value, 0)
x11.XSync(display, 0)
time.sleep(0.5)

delays = []
end = time.monotonic() + seconds
while time.monotonic() < end:
    before = look()
    start = time.monotonic()
    xtst.XTestFakeButtonEvent(display, 1, 1, 0)
    xtst.XTestFakeButtonEvent(display, 1, 0, 0)
    x11.XSync(display, 0)
    while look() == before:
        if time.monotonic() - start > GIVE_UP_S:
            break
        time.sleep(0.001)
    delays.append((time.monotonic() - start) * 1000)
    time.sleep(0.1)

delays.sort()
worst = delays[-1]
print(f"{len(delays)} clicks over {seconds:.0f} s: worst {worst:.1f} ms, "
      f"median {delays[len(delays) // 2]:.1f} ms, limit {limit_ms:.0f} ms")
sys.exit(0 if worst <= limit_ms else 1)
