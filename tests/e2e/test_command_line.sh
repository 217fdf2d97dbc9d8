#!/usr/bin/env bash
# The command line: --help and -h print the usage and end at once, with no window and the
# settings untouched, also while a copy runs; --version prints the version; an option the
# program does not know is refused with the usage on stderr and status 2; a deck whose name
# begins with "-" loads when it follows "--", beside one of Qt's own options.
source "$(dirname "$0")/lib.sh"

SETS="$E2E_SCRATCH/Saetze"
mkdir -p "$SETS"
make_deck "$SETS/-Tiere.dia" 000001__Frage.jpg=red 000001_Antwort.jpg=lime

# run NAME ARGS...: runs the program to its end; its status, stdout and stderr are kept.
run() {
    local name=$1
    shift
    set +e
    timeout 10 "$BRISOLO_BIN" "$@" >"$E2E_SCRATCH/$name.out" 2>"$E2E_SCRATCH/$name.err"
    RC=$?
    set -e
    OUT=$(cat "$E2E_SCRATCH/$name.out")
    ERR=$(cat "$E2E_SCRATCH/$name.err")
}

start_x 1024x768
new_user
before=$(md5sum "$SETTINGS_FILE")

log "--help and -h print the usage and change nothing"
for option in --help -h; do
    run "help$option" "$option"
    [ "$RC" -eq 0 ] || fail "$option ended with status $RC"
    [[ "$OUT" == "Aufruf: brisolo [DIASERIE.dia]"* ]] || fail "$option printed: $OUT"
    grep -qF -- "--version" <<<"$OUT" || fail "the usage does not name --version"
    [ -z "$ERR" ] || fail "$option wrote to stderr: $ERR"
done
[ "$before" = "$(md5sum "$SETTINGS_FILE")" ] || fail "the help wrote settings"
[ ! -e "$DATA_DIR" ] || fail "the help made the data folder"
wait_no_window "Brisolo V.2.0.0" 1 || fail "the help opened the main window"

log "--version prints the version"
run version --version
[ "$RC" -eq 0 ] && [ "$OUT" = "Brisolo 2.0.0" ] && [ -z "$ERR" ] ||
    fail "--version: status $RC, '$OUT', '$ERR'"

log "an unknown option is refused with the usage on stderr"
for option in --bogus -x -Tiere.dia; do
    run "unknown$option" "$option"
    [ "$RC" -eq 2 ] || fail "$option ended with status $RC"
    [ -z "$OUT" ] || fail "$option wrote to stdout: $OUT"
    [[ "$ERR" == "brisolo: unbekannte Option „$option“"* ]] || fail "$option said: $ERR"
    grep -qF "Aufruf: brisolo" <<<"$ERR" || fail "$option gave no usage"
done
[ "$before" = "$(md5sum "$SETTINGS_FILE")" ] || fail "a refused option wrote settings"

log "a deck named after -- loads, and Qt's own options still reach Qt"
set_setting Neuinstall neu 1
set_setting Einstellung Update aus
(cd "$SETS" && exec "$BRISOLO_BIN" -platform xcb -- -Tiere.dia) >"$E2E_SCRATCH/deck.log" 2>&1 &
BRISOLO_PID=$!
E2E_PIDS+=("$BRISOLO_PID")
id=$(wait_main_window) || fail "the main window did not appear"
deadline=$((SECONDS + 10))
until [ "$(get_setting Einstellung letzte_Datei)" = "-Tiere.dia" ]; do
    ((SECONDS < deadline)) || fail "-Tiere.dia was not loaded: letzte_Datei '$(get_setting Einstellung letzte_Datei)'"
    sleep 0.2
done
[ -f "$EXTRACT_DIR/000001__Frage.jpg" ] || fail "the deck's pictures were not extracted"

log "with a copy running, --help still prints the usage and no guard's message"
before=$(md5sum "$SETTINGS_FILE")
run help-beside --help
[ "$RC" -eq 0 ] && [[ "$OUT" == "Aufruf: brisolo"* ]] || fail "beside a copy --help: status $RC, '$OUT'"
wait_no_window "Das funktioniert nicht!" 1 || fail "--help showed the guard's message"
[ "$before" = "$(md5sum "$SETTINGS_FILE")" ] || fail "--help beside a copy wrote settings"
close_window "$id"
wait_exit "$BRISOLO_PID" 10 || fail "Brisolo did not end"
echo "PASS"
