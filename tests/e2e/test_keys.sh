#!/usr/bin/env bash
# The program from the keyboard alone: Esc closes the sound notice, F5 starts the show and
# Esc ends it, Ctrl+U opens the update window with the keys and Esc closes it, Ctrl+Q ends
# the program.
source "$BRISOLO_SOURCE/tests/e2e/lib.sh"

returning_user
set_setting Einstellung Fragen 0
set_setting Einstellung Effektaktiv aus
set_setting Hinweis1 aktiv 1
convert -size 320x240 xc:'#e01010' "$EXTRACT_DIR/000001__Frage.jpg"
cp "$BRISOLO_SOURCE/tests/e2e/lib.sh" "$EXTRACT_DIR/000001__Frage.wav"  # any file will do

# Without a window manager nothing gives a window the keyboard focus on a click: do it as
# one would, so the window is active and its shortcuts apply.
focus() {
    xdotool mousemove --window "$1" 400 300 sleep 0.05
    xdotool windowfocus --sync "$1"
    sleep 0.2
}

start_x 1024x768
start_brisolo
main_id=$(wait_main_window) || fail "main window did not appear"
notice=$(wait_window "Hinweis" 5) || fail "the sound notice did not open"
sleep 0.3
KEY_X=100 KEY_Y=20 press_keys "$notice" Escape
wait_no_window "Hinweis" 5 || fail "Esc did not close the notice"
[ "$(get_setting Hinweis1 aktiv)" = 1 ] || fail "the notice stored '$(get_setting Hinweis1 aktiv)'"

focus "$main_id"
xdotool key F5
show_id=$(wait_window backform 10) || fail "F5 did not start the show"
sleep 0.5
[ "$(pixel "$(shot show)" 512 384)" != "0,64,64" ] || fail "the show has no picture"
KEY_X=10 KEY_Y=10 press_keys "$show_id" Escape
wait_no_window backform 10 || fail "Esc did not end the show"
main_id=$(wait_main_window 10) || fail "main window did not come back"

focus "$main_id"
xdotool key ctrl+u
update_id=$(wait_window Update 5) || fail "Ctrl+U did not open the update window"
sleep 0.3
# The pointer stays over the main window: the keys go to the update window only if it took
# the keyboard focus when it opened.
[ "$(xdotool getwindowfocus)" = "$update_id" ] || fail "the update window did not take the keys"
xdotool key space Escape
wait_no_window Update 5 || fail "Esc did not close the update window"
# Space ticked the switch (this user had it off); Esc closed the window as its close box
# does, which stores it.
[ "$(get_setting Einstellung Update)" = an ] || fail "the switch stored '$(get_setting Einstellung Update)'"

focus "$main_id"
xdotool key ctrl+q
wait_exit "$BRISOLO_PID" 10 || fail "Ctrl+Q did not end the program"
log "ok"
