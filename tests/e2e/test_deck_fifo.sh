#!/usr/bin/env bash
# A FIFO named as a deck on the command line is refused at once as an unreadable deck: the
# program never waits for a writer, and the main window keeps answering.
source "$(dirname "$0")/lib.sh"

start_x 1024x768
returning_user
start_accessibility
fifo="$E2E_SCRATCH/Rohr.dia"
mkfifo "$fifo"

start_brisolo "$fifo"
main=$(wait_main_window) || fail "the main window did not appear"
msg=$(wait_window "Brisolo" 5) || fail "no refusal within 5 s: the load waits on the FIFO"
expect_label "Ungültiges Zip-File!"
shot refusal >/dev/null
KEY_X=20 KEY_Y=20 press_keys "$msg" Return
wait_no_window "Brisolo" 5 || fail "the refusal did not close"

log "the main window answers clicks"
python3 "$BRISOLO_SOURCE/tests/e2e/click_latency.py" "$main" 319 60 3 1000 ||
    fail "a click waited longer than a second"
# Nobody holds the FIFO open for reading, so a writer that will not wait finds no reader.
python3 -c 'import os, sys
try:
    os.close(os.open(sys.argv[1], os.O_WRONLY | os.O_NONBLOCK))
    sys.exit("the program still has the FIFO open")
except OSError:
    pass' "$fifo" || fail "the FIFO is held open"
kill -0 "$BRISOLO_PID" || fail "Brisolo ended"
[ -z "$(get_setting Einstellung letzte_Datei)" ] || fail "the refused FIFO was stored as the last deck"
echo "PASS"
