#!/usr/bin/env bash
# An interval the show cannot use (here a stored one, which no validator saw) is refused
# with a plain message before anything of the show appears; the main window stays.
source "$BRISOLO_SOURCE/tests/e2e/lib.sh"

returning_user
set_setting Einstellung Fragen 0
set_setting Einstellung Intervall abc
set_setting Hinweis1 aktiv aus
convert -size 320x240 xc:'#e01010' "$EXTRACT_DIR/000001__Frage.jpg"

start_x 1024x768
start_brisolo
main_id=$(wait_main_window) || fail "main window did not appear"
click_at "$main_id" 649 142  # "Diashow starten"
box=$(wait_window "Nicht möglich" 5) || fail "no refusal came up"
shot refusal >/dev/null
wait_no_window backform 1 || fail "the show window opened behind the refusal"
xdotool search --onlyvisible --name '^FEHLER$' >/dev/null 2>&1 && fail "an error box came up"
KEY_X=20 KEY_Y=20 press_keys "$box" Return
wait_no_window "Nicht möglich" 5 || fail "Return did not close the refusal"
wait_main_window 2 >/dev/null || fail "the main window is gone"
wait_no_window backform 1 || fail "a show started after the refusal"
log "ok"
