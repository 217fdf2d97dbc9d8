#!/usr/bin/env bash
# Wake-ups of every thread of Brisolo while a slide merely stands, in a private Xvfb:
#   bench/standing_slide_wakeups.sh [BUILD_DIR] [SECONDS]
# The show opens a card whose question has a short wave, so the audio device has played and
# gone quiet again; then, for SECONDS (30), it counts each thread's voluntary and involuntary
# context switches from /proc/PID/task/*/status and prints them per second. SDL_AUDIODRIVER
# picks the device (dummy unless set; the machine may have no card).
BRISOLO_SOURCE=$(cd "$(dirname "$0")/.." && pwd)
BRISOLO_BUILD=$(cd "${1:-$BRISOLO_SOURCE/build}" && pwd)
SPAN=${2:-30}
export BRISOLO_SOURCE BRISOLO_BUILD
DRIVER=${SDL_AUDIODRIVER:-dummy}
source "$BRISOLO_SOURCE/tests/e2e/lib.sh"

returning_user
# One question, shown for far longer than the count lasts; its wave plays once at the start.
set_setting Einstellung Fragen 0
set_setting Einstellung Intervall 60
set_setting Einstellung Effektaktiv aus
set_setting Einstellung Zufall aus
set_setting Einstellung Ton_F an
set_setting Hinweis1 aktiv aus
convert -size 320x240 xc:'#30a030' "$EXTRACT_DIR/000001__Frage.jpg"
sox -q -n -r 44100 -c 2 "$EXTRACT_DIR/000001__Frage.wav" synth 0.5 sine 440 vol 0.3

start_x 1024x768
# A session bus of its own, as every desktop has: without one, Qt's accessibility support
# finds no accessibility bus and gives up on it only after a time-out, a wake-up no
# desktop user's program has.
eval "$(dbus-launch --sh-syntax)"
E2E_PIDS+=("$DBUS_SESSION_BUS_PID")
export SDL_AUDIODRIVER=$DRIVER
start_brisolo
main_id=$(wait_main_window) || fail "main window did not appear"
click_at "$main_id" 649 142
wait_window backform 10 >/dev/null || fail "show window did not open"
# The wave ends and every start-up timer has run out before the count begins.
sleep 3

# "tid name switches" for every thread of the program.
sample() {
    local task
    for task in /proc/"$BRISOLO_PID"/task/*; do
        awk -v tid="${task##*/}" -v name="$(tr ' ' _ <"$task/comm")" '
            /^voluntary_ctxt_switches/ {v=$2} /^nonvoluntary_ctxt_switches/ {n=$2}
            END {print tid, name, v + n}' "$task/status"
    done
}
before=$(sample)
sleep "$SPAN"
after=$(sample)
kill -0 "$BRISOLO_PID" 2>/dev/null || fail "Brisolo ended during the count"

echo "wake-ups per second over $SPAN s of a standing slide (audio driver $DRIVER):"
# A thread that ends or starts during the count is named so; its switches cannot be counted.
awk -v span="$SPAN" '
    FNR == NR {name[$1] = $2; was[$1] = $3; next}
    {seen[$1] = 1
     if (!($1 in was)) {printf "  %-8s %-18s  started during the count\n", $1, $2; next}
     d = $3 - was[$1]; total += d; printf "  %-8s %-18s %8.2f\n", $1, $2, d / span}
    END {for (t in was) if (!(t in seen)) printf "  %-8s %-18s  ended during the count\n", t, name[t]
         printf "  all threads                 %8.2f\n", total / span}' <(echo "$before") <(echo "$after")
