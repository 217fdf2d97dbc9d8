#!/usr/bin/env bash
# Every window test gets its own home and settings folders, so no test sees another's store.
# The caller's X display is none of theirs: named but unreachable, it sends the session bus
# library looking for a bus through it, which leaves an allocation behind.
set -eu
unset DISPLAY
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/home" "$scratch/config" "$scratch/data" "$scratch/runtime"
chmod 700 "$scratch/runtime"
export HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/config" XDG_DATA_HOME="$scratch/data" \
       XDG_RUNTIME_DIR="$scratch/runtime" QT_QPA_PLATFORM=offscreen SDL_AUDIODRIVER=dummy \
       BRISOLO_TEST_SCRATCH="$scratch"
exec "$@"
