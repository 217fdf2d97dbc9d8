#!/usr/bin/env bash
# Runs the show-window harness once per screen size, each in an X server of its own, and
# passes the server's process id so that the harness can read its processor time.
# Usage: bench/show_effects.sh build/bin/bench_ui_show_effects [--FLAG...] [SIZE...]
set -eu
harness=$1
shift
flags=()
sizes=()
for arg in "$@"; do
    case $arg in
        --*) flags+=("$arg") ;;
        *) sizes+=("$arg") ;;
    esac
done
[ ${#sizes[@]} -gt 0 ] || sizes=(1024x768 1920x1080 2560x1440)
runtime=$(mktemp -d)
trap 'rm -rf "$runtime"' EXIT
chmod 700 "$runtime"
for size in "${sizes[@]}"; do
    exec {fd}<> <(:)
    Xvfb -displayfd "$fd" -screen 0 "${size}x24" -nolisten tcp 2>/dev/null &
    xvfb=$!
    read -r -u "$fd" display
    exec {fd}>&-
    XDG_RUNTIME_DIR=$runtime DISPLAY=":$display" XVFB_PID=$xvfb SDL_AUDIODRIVER=dummy \
        QT_QPA_PLATFORM=xcb "$harness" "${flags[@]}" || status=$?
    kill "$xvfb"
    wait "$xvfb" 2>/dev/null || true
    echo
    [ "${status:-0}" -eq 0 ] || exit "$status"
done
