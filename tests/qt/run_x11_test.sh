#!/usr/bin/env bash
# A window test on an X server of its own (Xvfb picks a free display), with the home and
# settings folders of run_qt_test.sh.
set -eu
scratch=$(mktemp -d)
exec {fd}<> <(:)
Xvfb -displayfd "$fd" -screen 0 640x480x24 -nolisten tcp 2>/dev/null &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null; wait "$xvfb" 2>/dev/null; rm -rf "$scratch"' EXIT
read -r -t 20 -u "$fd" display
exec {fd}>&-
mkdir -p "$scratch/home" "$scratch/config" "$scratch/data" "$scratch/runtime"
chmod 700 "$scratch/runtime"
HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/config" XDG_DATA_HOME="$scratch/data" \
    XDG_RUNTIME_DIR="$scratch/runtime" DISPLAY=":$display" QT_QPA_PLATFORM=xcb \
    SDL_AUDIODRIVER=dummy "$@"
