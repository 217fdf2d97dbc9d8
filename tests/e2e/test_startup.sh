#!/usr/bin/env bash
# A person starts Brisolo: the main window comes up looking right; a second start is
# refused with the guard's message and leaves the settings alone; closing stores the options.
source "$(dirname "$0")/lib.sh"

start_x 1024x768

log "a brand-new user starts Brisolo"
new_user fresh
start_brisolo
id=$(wait_main_window) || fail "the main window did not appear"
read -r wx wy ww wh <<<"$(window_geometry "$id")"
[ "$ww" -eq 778 ] && [ "$wh" -eq 456 ] || fail "client area is ${ww}x${wh}, not 778x456"
# Centred on the 1024 x 768 screen.
[ $((wx + ww / 2 - 512)) -ge -2 ] && [ $((wx + ww / 2 - 512)) -le 2 ] || fail "not centred: x=$wx"
sleep 0.3
img=$(shot first-start)
# The combined box (below y=184 of the window) shows the placeholder: a dark teal card.
rgb=$(pixel "$img" $((wx + 30)) $((wy + 200)))
IFS=, read -r r g b <<<"$rgb"
[ "$g" -gt "$r" ] && [ "$b" -gt "$r" ] && [ "$g" -lt 140 ] || fail "no placeholder in the preview ($rgb)"
# The option area above is the light window background with text on it.
[ "$(colours_in "$img" "300x120+$((wx + 6))+$((wy + 52))")" -gt 8 ] || fail "the options are not drawn"
[ -f "$SETTINGS_FILE" ] || fail "no settings file after the first start"
[ "$(get_setting Update Status)" = stop ] || fail "Update/Status is not 'stop' while running"

# The first start greets a new user with a message; answered first, it cannot stand over the
# second copy's message and take the key meant for that.
info=$(wait_window "Information" 10) || fail "the first start did not greet"
KEY_X=20 KEY_Y=20 press_keys "$info" Return
wait_no_window "Information" 5 || fail "the information message did not close"
# The shipped deck is in place once the first run is marked over.
for _ in $(seq 100); do [ "$(get_setting Neuinstall neu)" = 1 ] && break; sleep 0.1; done
[ "$(get_setting Neuinstall neu)" = 1 ] || fail "the shipped deck was not loaded after the greeting"

log "the same user starts it a second time"
before=$(md5sum "$SETTINGS_FILE")
"$BRISOLO_BIN" >"$E2E_SCRATCH/second.log" 2>&1 &
second=$!
E2E_PIDS+=("$second")
msg=$(wait_window "Das funktioniert nicht!" 15) || fail "the guard's message did not appear"
shot guard-message >/dev/null
# Main window count stays one: the second copy shows no window of its own.
[ "$(xdotool search --onlyvisible --name '^Brisolo V.2.0.0$' | wc -l)" -eq 1 ] ||
    fail "the second copy opened a main window"
press_keys "$msg" Return
wait_exit "$second" 10 || fail "the second copy did not end after OK"
[ "$before" = "$(md5sum "$SETTINGS_FILE")" ] || fail "the second copy wrote settings"
kill -0 "$BRISOLO_PID" || fail "the first copy died"

log "closing the main window stores the options"
set_setting Einstellung Intervall 12 # written behind the program's back: it must overwrite
close_window "$id"
wait_exit "$BRISOLO_PID" 10 || fail "Brisolo did not end after its window closed"
[ "$(get_setting Update Status)" = bereit ] || fail "Update/Status is not 'bereit' after closing"
# The greeting was answered and the shipped deck loaded: the first run is over.
[ "$(get_setting Neuinstall neu)" = 1 ] || fail "Neuinstall/neu was not set"
[ "$(get_setting Einstellung Fragen)" = 3 ] || fail "Fragen: '$(get_setting Einstellung Fragen)'"
[ "$(get_setting Einstellung Effekt)" = 1 ] || fail "Effekt not stored"
[ "$(get_setting Einstellung Intervall)" = 5 ] || fail "Intervall: '$(get_setting Einstellung Intervall)'"
[ "$(get_setting Einstellung Farbe)" = 4210688 ] || fail "Farbe not stored"
[ "$(get_setting Einstellung Effektaktiv)" = an ] || fail "Effektaktiv not stored"

log "a crashed run leaves a lock behind that does not lock the user out"
returning_user crashed
start_brisolo
id=$(wait_main_window) || fail "no main window for the second user"
# With updates off nothing needs the network: its stack is not even loaded.
! grep -q -e libQt6Network -e libbrisolo_http "/proc/$BRISOLO_PID/maps" ||
    fail "the network stack was loaded without a transfer"
kill -9 "$BRISOLO_PID"
wait "$BRISOLO_PID" 2>/dev/null || true
ls "$XDG_RUNTIME_DIR"/brisolo.lock >/dev/null 2>&1 || fail "no lock file was left to test with"
start_brisolo
wait_main_window 15 >/dev/null || fail "a stale lock kept Brisolo from starting"
wait_no_window "Das funktioniert nicht!" 1 || fail "the guard refused after a crash"
echo "PASS"
