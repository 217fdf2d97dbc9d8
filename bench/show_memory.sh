#!/usr/bin/env bash
# The peak memory (VmHWM) of the main window alone and of a show with reveals against feh showing the same picture full
# screen, each in an X server of its own per screen size (device pixels), at Qt's scale 1.
# Brisolo runs as a user would start it: a returning user's settings, three cards of question
# then answer revealed by the curtain every 3 s (the shortest interval that still reveals),
# "Diashow starten" clicked; memory is read after the fifth reveal. feh is optional (apt install feh).
# The show's resident memory at that moment is split by kind: files (libraries, fonts),
# shared memory (the pictures, which the X server reads) and the program's own heap and stacks.
# Usage: bench/show_memory.sh BUILD [SIZE...]
set -eu
build=$(cd "${1:?usage: bench/show_memory.sh BUILD [SIZE...]}" && pwd)
shift
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(1920x1080 3840x2160)
export BRISOLO_BUILD=$build BRISOLO_SOURCE
BRISOLO_SOURCE=$(cd "$(dirname "$0")/.." && pwd)
source "$BRISOLO_SOURCE/tests/e2e/lib.sh"

peak_mb() { awk '/^VmHWM/ {printf "%.0f", $2 / 1024}' "/proc/$1/status"; }
resident_mb() { awk -v k="$2:" '$1 == k {printf "%.0f", $2 / 1024}' "/proc/$1/status"; }

printf "%-10s %16s %12s %10s   %s\n" screen "main window MB" "show MB" "feh MB" \
    "show now: files / shared / own MB"
for size in "${sizes[@]}"; do
    returning_user "user-$size"
    set_setting Einstellung Fragen 3
    set_setting Einstellung Intervall 3
    set_setting Einstellung Effektaktiv an
    set_setting Einstellung Effekt 3
    set_setting Einstellung Zufall aus
    set_setting Hinweis1 aktiv aus
    # Photograph-like: smooth gradients with noise, so the JPEG decodes as a photograph does.
    for card in 1 2 3; do
        for part in _Frage Antwort; do
            convert -size "$size" gradient:"#$((card * 2))0a0c0-#e0$((card * 3))040" \
                -attenuate 0.3 +noise Uniform -quality 90 "$EXTRACT_DIR/00000${card}_$part.jpg"
        done
    done
    rm -f "$E2E_SCRATCH/displayfd"
    start_x "$size"
    start_brisolo
    main_id=$(wait_main_window) || fail "main window did not appear"
    still=$(peak_mb "$BRISOLO_PID")
    click_at "$main_id" 649 142
    wait_window backform 10 >/dev/null || fail "show window did not open"
    sleep 16  # five reveals, 3 s apart, after the first picture's
    shown=$(peak_mb "$BRISOLO_PID")
    kinds="$(resident_mb "$BRISOLO_PID" RssFile) / $(resident_mb "$BRISOLO_PID" RssShmem) / $(resident_mb "$BRISOLO_PID" RssAnon)"
    kill "$BRISOLO_PID"
    wait "$BRISOLO_PID" 2>/dev/null || true
    feh_mb=-
    if command -v feh >/dev/null; then
        feh -F "$EXTRACT_DIR/000001__Frage.jpg" &
        feh_pid=$!
        sleep 3
        feh_mb=$(peak_mb "$feh_pid")
        kill "$feh_pid"
        wait "$feh_pid" 2>/dev/null || true
    fi
    printf "%-10s %16s %12s %10s   %s\n" "$size" "$still" "$shown" "$feh_mb" "$kinds"
    for pid in "${E2E_PIDS[@]}"; do kill "$pid" 2>/dev/null || true; done
    E2E_PIDS=()
done
