#!/usr/bin/env bash
# Runs the show-window harness once per screen size, each in a display server of its own, and
# passes the server's process id so that the harness can read its processor time.
# Usage: bench/show_effects.sh build/bin/bench_ui_show_effects [--wayland] [--scale=F]
#            [--FLAG...] [SIZE...]
# SIZE is in device pixels. By default an Xvfb per size, at Qt's scale factor F (1 unless
# given); with --wayland a headless weston (pixman renderer) with output scale F, whole only,
# and Qt's Wayland platform. Other flags go to the harness.
set -eu
harness=$1
shift
flags=()
sizes=()
wayland=0 scale=1
for arg in "$@"; do
    case $arg in
        --wayland) wayland=1 ;;
        --scale=*) scale=${arg#--scale=} ;;
        --*) flags+=("$arg") ;;
        *) sizes+=("$arg") ;;
    esac
done
[ ${#sizes[@]} -gt 0 ] || sizes=(1024x768 1920x1080 2560x1440)
runtime=$(mktemp -d)
trap 'rm -rf "$runtime"' EXIT
chmod 700 "$runtime"
for size in "${sizes[@]}"; do
    if [ "$wayland" -eq 1 ]; then
        sock="bench-$$"
        # weston's headless output takes its size in logical pixels.
        XDG_RUNTIME_DIR=$runtime weston --backend=headless-backend.so --use-pixman \
            --width="$((${size%x*} / scale))" --height="$((${size#*x} / scale))" \
            --scale="$scale" --socket="$sock" \
            --idle-time=0 >"$runtime/weston.log" 2>&1 &
        server=$!
        for _ in $(seq 100); do [ -S "$runtime/$sock" ] && break; sleep 0.05; done
        echo "weston headless $size at output scale $scale"
        env -u DISPLAY XDG_RUNTIME_DIR=$runtime WAYLAND_DISPLAY=$sock XVFB_PID=$server \
            SDL_AUDIODRIVER=dummy QT_QPA_PLATFORM=wayland "$harness" "${flags[@]}" || status=$?
    else
        exec {fd}<> <(:)
        Xvfb -displayfd "$fd" -screen 0 "${size}x24" -nolisten tcp 2>/dev/null &
        server=$!
        read -r -u "$fd" display
        exec {fd}>&-
        echo "Xvfb $size at Qt scale factor $scale"
        XDG_RUNTIME_DIR=$runtime DISPLAY=":$display" XVFB_PID=$server SDL_AUDIODRIVER=dummy \
            QT_SCALE_FACTOR=$scale QT_QPA_PLATFORM=xcb "$harness" "${flags[@]}" || status=$?
    fi
    kill "$server"
    wait "$server" 2>/dev/null || true
    echo
    [ "${status:-0}" -eq 0 ] || exit "$status"
done
