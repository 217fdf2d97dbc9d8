#!/usr/bin/env bash
# A window test on a headless weston of its own (pixman renderer, output scale
# BRISOLO_TEST_SCALE or 1), with the home and settings folders of run_qt_test.sh. Status 77
# when weston or Qt's Wayland platform is not installed.
set -eu
plugins=$(qtpaths6 --plugin-dir 2>/dev/null || echo /usr/lib/x86_64-linux-gnu/qt6/plugins)
if ! command -v weston >/dev/null || ! ls "$plugins"/platforms/libqwayland-*.so >/dev/null 2>&1; then
    echo "SKIP: weston or Qt's Wayland platform is not installed (scripts/deps.sh test)"
    exit 77
fi
scratch=$(mktemp -d)
mkdir -p "$scratch/home" "$scratch/config" "$scratch/data" "$scratch/runtime"
chmod 700 "$scratch/runtime"
scale=${BRISOLO_TEST_SCALE:-1}
XDG_RUNTIME_DIR="$scratch/runtime" weston --backend=headless-backend.so --use-pixman \
    --width=1280 --height=960 --scale="$scale" --socket=test --idle-time=0 \
    >"$scratch/weston.log" 2>&1 &
weston=$!
trap 'kill "$weston" 2>/dev/null; wait "$weston" 2>/dev/null; rm -rf "$scratch"' EXIT
for _ in $(seq 100); do [ -S "$scratch/runtime/test" ] && break; sleep 0.05; done
[ -S "$scratch/runtime/test" ] || { echo "weston did not start"; tail -5 "$scratch/weston.log"; exit 1; }
# Under the sanitizers, leaks are traced through libwayland's frames, which have no frame
# pointers, so that the suppressions of Qt's own find them.
ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}fast_unwind_on_malloc=0" \
env -u DISPLAY HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/config" \
    XDG_DATA_HOME="$scratch/data" XDG_RUNTIME_DIR="$scratch/runtime" WAYLAND_DISPLAY=test \
    QT_QPA_PLATFORM=wayland SDL_AUDIODRIVER=dummy "$@"
