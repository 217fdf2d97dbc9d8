#!/usr/bin/env bash
# A deck author's round trip: a deck made with brisolo-dia from a small table is loaded in
# the program through its open dialog, and its cards show in the preview.
source "$(dirname "$0")/lib.sh"

printf '# Probe\nDas ist die erste Frage | und das die Antwort\nZweite | Karte\n' >"$E2E_SCRATCH/karten.txt"
"$BRISOLO_BUILD/bin/brisolo-dia" make "$E2E_SCRATCH/karten.txt" "$E2E_SCRATCH/Probe.dia" \
    >/dev/null 2>&1 || fail "brisolo-dia make failed"
mkdir -p "$E2E_SCRATCH/cards"
unzip -q "$E2E_SCRATCH/Probe.dia" -d "$E2E_SCRATCH/cards"

# How far a preview box (at window position x,y) is from a card picture.
distance() { preview_distance "$1" "$2" "$3" "$E2E_SCRATCH/cards/$4"; }
close_to() { awk -v d="$1" 'BEGIN { exit !(d < 0.04) }'; }

start_x 1024x768
returning_user
start_brisolo
id=$(wait_main_window) || fail "the main window did not appear"
read -r wx wy ww wh <<<"$(window_geometry "$id")"
sleep 0.5

click_at "$id" 40 15 # "DiaShow laden"
dialog=$(wait_window "DiaShow laden" 10) || fail "the open dialog did not appear"
sleep 0.5
KEY_X=200 KEY_Y=200 type_text "$dialog" "$E2E_SCRATCH/Probe.dia"
KEY_X=200 KEY_Y=200 press_keys "$dialog" Return
wait_no_window "DiaShow laden" 10 || fail "the open dialog stayed open"
sleep 1
img=$(shot loaded)
d=$(distance "$img" 0 184 000001__Frage.jpg)
close_to "$d" || fail "the question box does not show the made deck's first card ($d)"

click_at "$id" 436 143 # next picture: the answer of card 1
sleep 0.7
img=$(shot answer)
d=$(distance "$img" 408 184 000001_Antwort.jpg)
close_to "$d" || fail "the answer box does not show card 1's answer ($d)"
close_window "$id"
wait_exit "$BRISOLO_PID" 10 || fail "Brisolo did not end"
[ "$(get_setting Einstellung letzte_Datei)" = Probe.dia ] || fail "letzte_Datei is not Probe.dia"
echo "PASS"
