#!/usr/bin/env bash
# Decks named from outside the program: one on the command line loads after the start, a
# second start with a deck hands it to the running copy and ends, and a missing file or a
# damaged archive gives its message while the program stays open with the deck it had.
source "$(dirname "$0")/lib.sh"

SETS="$E2E_SCRATCH/Saetze"
mkdir -p "$SETS/Vögel"
make_deck "$SETS/Tiere.dia" 000001__Frage.jpg=red 000001_Antwort.jpg=lime \
    000002__Frage.jpg=yellow
make_deck "$SETS/Vögel/Meisen.dia" 000001__Frage.jpg=blue 000002__Frage.jpg=cyan \
    000003__Frage.jpg=magenta
cp "$SETS/Tiere.dia" "$SETS/Kaputt.dia"
truncate -s 1500 "$SETS/Kaputt.dia"

start_x 1024x768
returning_user
start_accessibility

# A socket left behind by a run that crashed: nothing listens on it any more.
python3 -c 'import socket, sys; s = socket.socket(socket.AF_UNIX); s.bind(sys.argv[1]); s.close()' \
    "$XDG_RUNTIME_DIR/brisolo-deck.socket"

log "a deck on the command line loads at the start"
start_brisolo "$SETS/Tiere.dia"
id=$(wait_main_window) || fail "the main window did not appear"
expect_label " Diaserie Tiere.dia enthält 2 Fragen, 1 Antworten"
shot first-deck >/dev/null
[ "$(get_setting Einstellung letzte_Datei)" = Tiere.dia ] || fail "letzte_Datei not stored"
[ "$(get_setting Einstellung Pfad)" = "$SETS/" ] || fail "Pfad is '$(get_setting Einstellung Pfad)'"
sock="$XDG_RUNTIME_DIR/brisolo-deck.socket"
[ -S "$sock" ] || fail "no handover socket"
[ "$(stat -c '%a %u' "$sock")" = "600 $(id -u)" ] || fail "socket mode and owner: $(stat -c '%a %u' "$sock")"

log "a second start with a deck, named relative to its own folder, hands it over"
(cd "$SETS/Vögel" && exec "$BRISOLO_BIN" Meisen.dia) >"$E2E_SCRATCH/second.log" 2>&1 &
second=$!
E2E_PIDS+=("$second")
wait_exit "$second" 10 || fail "the second copy did not end"
wait "$second" 2>/dev/null; rc=$?
[ "$rc" -eq 0 ] || fail "the second copy ended with status $rc"
wait_no_window "Das funktioniert nicht!" 1 || fail "the second copy showed the guard's message"
expect_label " Diaserie Meisen.dia enthält 3 Fragen"
kill -0 "$BRISOLO_PID" || fail "the first copy ended"
[ "$(get_setting Einstellung letzte_Datei)" = Meisen.dia ] || fail "letzte_Datei after the handover"
[ "$(get_setting Einstellung Pfad)" = "$SETS/Vögel/" ] || fail "Pfad after the handover"
shot handed-over >/dev/null

# hands_over FILE LINE...: a second start names FILE; the running copy answers with a
# message whose lines read so.
hands_over() {
    "$BRISOLO_BIN" "$1" >>"$E2E_SCRATCH/second.log" 2>&1 &
    local pid=$!
    E2E_PIDS+=("$pid")
    wait_exit "$pid" 10 || fail "the copy that named $1 did not end"
    local msg
    msg=$(wait_window "Brisolo" 10) || fail "no message for $1"
    shot "message-$(basename "$1" .dia)" >/dev/null
    local file=$1
    shift
    local line
    for line in "$@"; do expect_label "$line"; done
    KEY_X=20 KEY_Y=20 press_keys "$msg" Return
    wait_no_window "Brisolo" 5 || fail "the message for $file did not close"
    kill -0 "$BRISOLO_PID" || fail "the program ended after the message for $file"
}

log "a file that does not exist says so and keeps the deck"
hands_over "$SETS/Fehlt.dia" "Die Datei wurde nicht gefunden:" "$SETS/Fehlt.dia"
expect_label " Diaserie Meisen.dia enthält 3 Fragen"
[ "$(get_setting Einstellung letzte_Datei)" = Meisen.dia ] || fail "a missing file changed letzte_Datei"

log "a damaged archive is refused as in the open dialog and keeps the deck"
hands_over "$SETS/Kaputt.dia" "Ungültiges Zip-File!"
expect_label " Diaserie Meisen.dia enthält 3 Fragen"
[ "$(get_setting Einstellung letzte_Datei)" = Meisen.dia ] || fail "a damaged archive changed letzte_Datei"
# The next open dialog starts where the refused archive lies.
[ "$(get_setting Einstellung Pfad)" = "$SETS/" ] || fail "Pfad is '$(get_setting Einstellung Pfad)' after a damaged archive"
echo "PASS"
