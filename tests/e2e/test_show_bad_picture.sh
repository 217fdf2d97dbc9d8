#!/usr/bin/env bash
# A show over a deck whose only picture does not decode: every load of it raises the error
# box, and answering it lets the show go on. Neither the boxes nor their answers may end the
# program while its main window is hidden; Esc ends the show and brings the main window back.
source "$(dirname "$0")/lib.sh"

returning_user
set_setting Einstellung Fragen 0
# Long enough that the next step's box is not up yet when Esc goes to the show window.
set_setting Einstellung Intervall 4
set_setting Einstellung Effektaktiv an
set_setting Hinweis1 aktiv aus
head -c 30000 /dev/urandom >"$EXTRACT_DIR/000001__Frage.jpg"

alive() { kill -0 "$BRISOLO_PID" 2>/dev/null || fail "the program ended $1"; }

start_x 1024x768
start_brisolo
main_id=$(wait_main_window) || fail "the main window did not appear"
click_at "$main_id" 649 142 # "Diashow starten"

# The opening loads the picture into both boxes (two boxes), each step once more.
for answer in 1 2 3 4; do
    box=$(wait_window FEHLER 15) || {
        alive "before error box $answer"
        fail "error box $answer did not come"
    }
    read -r bx by bw bh < <(window_geometry "$box")
    ((bw < 1000)) || fail "error box $answer is ${bw} pixels wide"
    shot "box-$answer" >/dev/null
    # Answered as a user may: a click on "Ignorieren", the middle one of the three buttons
    # along the box's foot, or Escape, the box's Ignore, with the pointer resting elsewhere.
    if ((answer % 2 == 0)); then
        click_at "$box" $((bw / 2)) $((bh - 23))
    else
        xdotool mousemove 2 2 sleep 0.1 key Escape
    fi
    deadline=$((SECONDS + 5))
    while xdotool getwindowname "$box" >/dev/null 2>&1 &&
        xdotool search --onlyvisible --name '^FEHLER$' 2>/dev/null | grep -qx "$box"; do
        ((SECONDS < deadline)) || fail "error box $answer was not closed by its answer"
        sleep 0.1
    done
    sleep 0.5
    alive "after error box $answer was answered with Ignore"
    log "error box $answer answered with Ignore, program running"
done

show_id=$(wait_window backform 5) || fail "the show window is gone after four answers"
xdotool search --onlyvisible --name '^FEHLER$' >/dev/null 2>&1 &&
    fail "a fifth error box came before Esc"
KEY_X=10 KEY_Y=10 press_keys "$show_id" Escape
wait_no_window backform 10 || fail "Esc did not end the show"
main_id=$(wait_main_window 10) || {
    alive "after Esc"
    fail "the main window did not come back"
}
sleep 1
alive "after the show ended"
shot main-back >/dev/null
log "main window back, program running"

# The program still ends when, and because, its main window closes.
close_window "$main_id"
wait_exit "$BRISOLO_PID" 20 || fail "the program did not end with its main window"
log "ok"
