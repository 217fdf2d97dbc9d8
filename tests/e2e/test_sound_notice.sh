#!/usr/bin/env bash
# The sound notice as a user meets it: a deck with sounds brings the light-yellow notice a
# second after the start; ticking its switch and closing it keeps it away from then on.
source "$(dirname "$0")/lib.sh"

DECK="$BRISOLO_BUILD/share/brisolo/Dias/Intervalle.dia"
[ -f "$DECK" ] || fail "the shipped deck with sounds was not built: $DECK"

start_x 1024x768
returning_user
# The program makes its own extraction folder on its first start; fill every folder of that
# name below the data home, so the test does not depend on where exactly it lies.
start_brisolo
id=$(wait_main_window) || fail "the main window did not appear"
mapfile -t extract < <(find "$XDG_DATA_HOME" -type d -name Diatemp)
[ "${#extract[@]}" -gt 0 ] || fail "no extraction folder was made"
wait_no_window "Hinweis" 2 || fail "a notice opened without a deck with sounds"
close_window "$id"
wait_exit "$BRISOLO_PID" 10 || fail "Brisolo did not end"

log "a deck with sounds is in the extraction folder"
for folder in "${extract[@]}"; do unzip -q "$DECK" -d "$folder"; done
set_setting Einstellung letzte_Datei Intervalle.dia
start_brisolo
id=$(wait_main_window) || fail "the main window did not appear"
start=$SECONDS
notice=$(wait_window "Hinweis" 5) || fail "the sound notice did not open"
sleep 0.3
img=$(shot notice)
read -r mx my mw mh <<<"$(window_geometry "$id")"
read -r nx ny nw nh <<<"$(window_geometry "$notice")"
[ "$nw" -eq 380 ] && [ "$nh" -eq 142 ] || fail "the notice is ${nw}x${nh}, not 380x142"
# Centred over the main window, light yellow.
[ $((nx + nw / 2 - mx - mw / 2)) -ge -3 ] && [ $((nx + nw / 2 - mx - mw / 2)) -le 3 ] ||
    fail "the notice is not centred over the main window"
[ "$(pixel "$img" $((nx + 4)) $((ny + nh / 2)))" = "255,255,192" ] || fail "the notice is not light yellow"

log "tick the switch and close with the button, from the keyboard"
# The switch is the first control that takes the focus; the button's access key is S.
KEY_X=100 KEY_Y=20 press_keys "$notice" space
sleep 0.2
shot notice-ticked >/dev/null
KEY_X=100 KEY_Y=20 press_keys "$notice" alt+s
wait_no_window "Hinweis" 5 || fail "Alt+S did not close the notice"
[ "$(get_setting Hinweis1 aktiv)" = 0 ] || fail "the switch stored '$(get_setting Hinweis1 aktiv)'"
close_window "$id"
wait_exit "$BRISOLO_PID" 10 || fail "Brisolo did not end"

log "the next start leaves the notice shut"
start_brisolo
id=$(wait_main_window) || fail "the main window did not appear"
wait_no_window "Hinweis" 1 || true
sleep 2
if wait_window "Hinweis" 1 >/dev/null; then fail "the notice opened although it was switched off"; fi
close_window "$id"
wait_exit "$BRISOLO_PID" 10 || fail "Brisolo did not end"
echo "PASS"
