#!/usr/bin/env python3
"""Times the main window's start-up against a bare Qt window, in a private Xvfb.

Usage: python3 bench/startup.py BUILD_BIN_DIR [RUNS]
Prints the median milliseconds from exec to first paint of each and their ratio.
Every run gets a fresh returning user (settings and data folders of its own)."""
import os
import statistics
import subprocess
import sys
import tempfile
import time

bin_dir = sys.argv[1]
runs = int(sys.argv[2]) if len(sys.argv) > 2 else 15
harness = os.path.join(bin_dir, "bench_ui_startup")

r, w = os.pipe()
xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(w), "-screen", "0", "1024x768x24", "-nolisten", "tcp"],
                        pass_fds=(w,), stderr=subprocess.DEVNULL)
os.close(w)
display = os.read(r, 64).decode().strip()
os.close(r)

def run(variant):
    with tempfile.TemporaryDirectory() as home:
        env = dict(os.environ, DISPLAY=":" + display, QT_QPA_PLATFORM="xcb", HOME=home,
                   XDG_CONFIG_HOME=home + "/config", XDG_DATA_HOME=home + "/data",
                   XDG_RUNTIME_DIR=home + "/run")
        os.makedirs(home + "/run", mode=0o700)
        os.makedirs(home + "/config/Brisolo")
        with open(home + "/config/Brisolo/Brisolo.conf", "w") as f:
            f.write("[Neuinstall]\nneu=1\n\n[Einstellung]\nUpdate=aus\n")
        start = time.monotonic_ns()
        out = subprocess.run([harness, variant, str(start)], env=env, capture_output=True,
                             text=True, timeout=30).stdout
        return float(out.split()[1])

try:
    for v in ("bare", "haupt"):  # warm the file cache
        run(v)
    times = {"bare": [], "haupt": []}
    for _ in range(runs):
        for v in times:
            times[v].append(run(v))
    bare = statistics.median(times["bare"])
    main = statistics.median(times["haupt"])
    print(f"bare Qt window: median {bare:.1f} ms (min {min(times['bare']):.1f}, max {max(times['bare']):.1f})")
    print(f"haupt:          median {main:.1f} ms (min {min(times['haupt']):.1f}, max {max(times['haupt']):.1f})")
    print(f"ratio haupt / bare: {main / bare:.2f}")
finally:
    xvfb.terminate()
    xvfb.wait()
