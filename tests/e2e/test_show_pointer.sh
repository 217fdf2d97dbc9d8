#!/usr/bin/env bash
# The pointer in the show: gone a second after the mouse last moved, back when it moves,
# and a click with the pointer hidden still ends the show.
source "$BRISOLO_SOURCE/tests/e2e/lib.sh"

pointer_seen() { python3 "$BRISOLO_SOURCE/tests/e2e/x_pointer.py"; }
# Waits until the pointer shows no pixel; fails after the timeout.
wait_pointer_hidden() {
    local deadline=$((SECONDS + $1))
    while (($(pointer_seen) > 0)); do
        ((SECONDS < deadline)) || fail "$2"
        sleep 0.1
    done
}

returning_user
set_setting Einstellung Fragen 0
set_setting Einstellung Effektaktiv aus
set_setting Hinweis1 aktiv aus
convert -size 320x240 xc:'#e01010' "$EXTRACT_DIR/000001__Frage.jpg"

start_x 1024x768
start_brisolo
main_id=$(wait_main_window) || fail "main window did not appear"
(($(pointer_seen) > 0)) || fail "no pointer over the main window"
click_at "$main_id" 649 142  # "Diashow starten"
show_id=$(wait_window backform 10) || fail "show window did not open"
(($(pointer_seen) > 0)) || fail "the pointer went at once, not a second after the last move"
wait_pointer_hidden 5 "the pointer stayed in the show"

xdotool mousemove_relative 40 30
(($(pointer_seen) > 0)) || fail "moving the mouse did not bring the pointer back"
wait_pointer_hidden 5 "the pointer stayed after the mouse had moved"

xdotool click 1
wait_no_window backform 10 || fail "a click with the pointer hidden did not end the show"
wait_main_window 10 >/dev/null || fail "main window did not come back"
(($(pointer_seen) > 0)) || fail "no pointer over the main window after the show"
log "ok"
