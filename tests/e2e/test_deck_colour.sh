#!/usr/bin/env bash
# A person picks the show's background colour in the colour dialog: the choice is kept
# and stored at exit; opening the dialog again and cancelling keeps it too.
source "$(dirname "$0")/lib.sh"

start_x 1024x768
returning_user
start_brisolo
id=$(wait_main_window) || fail "the main window did not appear"
sleep 0.5

open_colours() {
    click_at "$id" 650 168
    dialog=$(wait_window "Hintergrundfarbe wählen" 10) || fail "the colour dialog did not appear"
    sleep 0.5
    read -r dx dy _ _ <<<"$(window_geometry "$dialog")"
}

log "choose pure red among the basic colours"
open_colours
img=$(shot colour-dialog)
# The basic colour in the fourth row, second column is pure red.
[ "$(pixel "$img" $((dx + 53)) $((dy + 115)))" = "255,0,0" ] ||
    fail "no red swatch where expected ($(pixel "$img" $((dx + 53)) $((dy + 115))))"
click_at "$dialog" 53 115
KEY_X=300 KEY_Y=300 press_keys "$dialog" Return
wait_no_window "Hintergrundfarbe wählen" 5 || fail "the dialog did not close on OK"

log "open it again and cancel"
open_colours
# The dialog offers the colour chosen before.
img=$(shot colour-again)
[ "$(pixel "$img" $((dx + 310)) $((dy + 288)))" = "255,0,0" ] ||
    fail "the dialog does not start with red ($(pixel "$img" $((dx + 310)) $((dy + 288))))"
KEY_X=300 KEY_Y=300 press_keys "$dialog" Escape
wait_no_window "Hintergrundfarbe wählen" 5 || fail "the dialog did not close on Escape"

close_window "$id"
wait_exit "$BRISOLO_PID" 10 || fail "Brisolo did not end"
[ "$(get_setting Einstellung Farbe)" = 255 ] ||
    fail "Farbe is '$(get_setting Einstellung Farbe)', not red (255)"
log "ok"
