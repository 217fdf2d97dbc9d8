#!/usr/bin/env python3
"""Times Brisolo's start against a bare Qt Widgets window, in a private Xvfb.

Usage: python3 bench/startup.py BUILD_DIR [RUNS] [PROGRAM...]
From exec to the X server mapping the window (bench_startup_watch), medians of RUNS (15) runs
of each, interleaved:
  bare   the benchmark's own bare Qt Widgets window (bench_startup_bare)
  known  a returning user with the shipped Graffiti deck loaded: up to the main window
  new    a brand-new user: up to the main window, which the first-run message follows
  notice a brand-new user: up to the first-run message itself, which its timer holds back 500 ms
and the ratios of the first three to the bare window, also as the median of each round's
own ratio (paired). PROGRAMs (default brisolo) are names in
BUILD_DIR/bin, e.g. copies of the program linked in different ways, measured side by side.
Every run finds a session bus of its own, as on any desktop: without one, Qt's accessibility
support makes libdbus launch a bus during the start, which no user's start pays. --no-bus
measures that case all the same."""
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import zipfile

args = sys.argv[1:]
with_bus = "--no-bus" not in args
args = [a for a in args if a != "--no-bus"]
build = os.path.abspath(args[0])
runs = int(args[1]) if len(args) > 1 else 15
programs = args[2:] or ["brisolo"]
bin_dir = os.path.join(build, "bin")
watch = os.path.join(bin_dir, "bench_startup_watch")
deck = os.path.join(build, "share", "brisolo", "Dias", "Graffiti.dia")
scratch = tempfile.mkdtemp(prefix="brisolo-startup-")

r, w = os.pipe()
xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(w), "-screen", "0", "1024x768x24",
                         "-nolisten", "tcp", "-noreset"], pass_fds=(w,), stderr=subprocess.DEVNULL)
os.close(w)
display = os.read(r, 64).decode().strip()
os.close(r)

bus = None
bus_address = None
if with_bus:
    r, w = os.pipe()
    bus = subprocess.Popen(["dbus-daemon", "--session", "--nofork", f"--print-address={w}"],
                           pass_fds=(w,), stderr=subprocess.DEVNULL)
    os.close(w)
    bus_address = os.read(r, 512).decode().strip()
    os.close(r)


def settings(home, text):
    os.makedirs(home + "/config/Brisolo", exist_ok=True)
    with open(home + "/config/Brisolo/Brisolo.conf", "w") as f:
        f.write(text)


# Any update check stays on this machine: nothing listens on port 9.
NEW_USER = "[Einstellung]\nUpdateserver=127.0.0.1:9\n"
KNOWN_USER = ("[Neuinstall]\nneu=1\n\n[Einstellung]\nUpdate=aus\nletzte_Datei=Graffiti.dia\n"
              "Updateserver=127.0.0.1:9\n")


# The known user keeps the extracted deck across runs, as a real one does; each run gets a
# fresh runtime folder so no lock of the previous run is in the way.
known_home = os.path.join(scratch, "known")
with zipfile.ZipFile(deck) as z:
    z.extractall(known_home + "/data/Brisolo/Diatemp")
settings(known_home, KNOWN_USER)


def run(variant, program):
    if variant == "known":
        home = known_home
    else:
        home = tempfile.mkdtemp(dir=scratch)
        if variant != "bare":
            settings(home, NEW_USER)
    runtime = tempfile.mkdtemp(dir=scratch)
    os.chmod(runtime, 0o700)
    env = dict(os.environ, DISPLAY=":" + display, QT_QPA_PLATFORM="xcb", HOME=home,
               XDG_CONFIG_HOME=home + "/config", XDG_DATA_HOME=home + "/data",
               XDG_RUNTIME_DIR=runtime)
    env.pop("WAYLAND_DISPLAY", None)
    env.pop("DBUS_SESSION_BUS_ADDRESS", None)
    if bus_address:
        env["DBUS_SESSION_BUS_ADDRESS"] = bus_address
    title = {"bare": "bare", "known": "Brisolo V.2.0.0", "new": "Brisolo V.2.0.0",
             "notice": "Information"}[variant]
    out = subprocess.run([watch, title, os.path.join(bin_dir, program)], env=env,
                         capture_output=True, text=True, timeout=60)
    if out.returncode != 0:
        raise SystemExit(f"{program} {variant}: {out.stderr.strip()}")
    if variant != "known":
        shutil.rmtree(home)
    shutil.rmtree(runtime)
    return float(out.stdout)


try:
    cases = [("bare", "bench_startup_bare")] + [
        (v, p) for p in programs for v in ("known", "new", "notice")]
    for case in cases:  # warm the file cache
        run(*case)
    times = {case: [] for case in cases}
    for _ in range(runs):
        for case in cases:
            times[case].append(run(*case))
    med = {case: statistics.median(t) for case, t in times.items()}
    bare = med[cases[0]]
    for case in cases:
        v, p = case
        # Beside the ratio of the medians, the median of each round's own ratio: a slower
        # stretch of the machine then falls on both of a pair.
        paired = statistics.median(t / b for t, b in zip(times[case], times[cases[0]]))
        ratio = (f"  {med[case] / bare:5.2f} x bare (paired {paired:4.2f})"
                 if v != "notice" else "")
        print(f"{p:22} {v:6} median {med[case]:6.1f} ms (min {min(times[case]):6.1f},"
              f" max {max(times[case]):6.1f}){ratio}")
    print("with a session bus" if with_bus else "without a session bus")
finally:
    xvfb.terminate()
    xvfb.wait()
    if bus:
        bus.terminate()
        bus.wait()
    shutil.rmtree(scratch, ignore_errors=True)
