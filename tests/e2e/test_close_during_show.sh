#!/usr/bin/env bash
# Closing the main window while a show runs (as a taskbar's "close" or the update hand-off
# does to the hidden window): the show window goes first, then the options are saved and
# "bereit" is written, and the program ends cleanly.
source "$(dirname "$0")/lib.sh"

returning_user
set_setting Einstellung Intervall 2
set_setting Einstellung Effektaktiv aus
set_setting Hinweis1 aktiv 1
# A small deck of our own making, with a sound, extracted as a loaded deck would be.
printf 'Erste Frage | Erste Antwort | ton.wav\nZweite Frage | Zweite Antwort\n' >"$E2E_SCRATCH/t.txt"
sox -q -n -r 8000 "$E2E_SCRATCH/ton.wav" synth 0.3 sine 440
"$BRISOLO_BUILD/bin/brisolo-dia" make "$E2E_SCRATCH/t.txt" "$E2E_SCRATCH/klein.dia" >/dev/null 2>&1 ||
    fail "brisolo-dia could not make the deck"
unzip -q "$E2E_SCRATCH/klein.dia" -d "$EXTRACT_DIR"
set_setting Einstellung letzte_Datei klein.dia

start_x 1024x768
start_brisolo
main_id=$(wait_main_window) || fail "the main window did not appear"
# The deck has a sound: the notice comes; close it with its button (switch left on).
notice=$(wait_window "Hinweis" 5) || fail "the sound notice did not open"
KEY_X=100 KEY_Y=20 press_keys "$notice" alt+s
wait_no_window "Hinweis" 5 || fail "the notice did not close"

# Choose "nur Frage zeigen" (the stored mode is 3), so the save at the close is visible.
click_at "$main_id" 14 60
sleep 0.2
click_at "$main_id" 649 142 # "Diashow starten"
show_id=$(wait_window backform 10) || fail "the show window did not open"
wait_no_window "Brisolo V.2.0.0" 5 || fail "the main window stayed visible during the show"
sleep 1
shot show-running >/dev/null
[ "$(get_setting Einstellung Fragen)" != 0 ] || fail "the options were saved before the close"

log "close the hidden main window"
close_window "$main_id"
wait_no_window backform 5 || fail "the show window stayed open"
timeout 10 tail --pid="$BRISOLO_PID" -f /dev/null || fail "Brisolo did not end"
rc=0
wait "$BRISOLO_PID" || rc=$?
[ "$rc" = 0 ] || fail "Brisolo ended with status $rc"
[ "$(get_setting Einstellung Fragen)" = 0 ] || fail "Fragen is '$(get_setting Einstellung Fragen)'"
[ "$(get_setting Update Status)" = bereit ] || fail "Update/Status is '$(get_setting Update Status)'"
[ "$(get_setting Hinweis1 aktiv)" = 1 ] || fail "the notice's switch changed"
if grep -qiE "segmentation|abort|QObject::|destroyed while" "$E2E_SCRATCH/brisolo.log"; then
    fail "trouble at the close: $(cat "$E2E_SCRATCH/brisolo.log")"
fi
echo "PASS"
