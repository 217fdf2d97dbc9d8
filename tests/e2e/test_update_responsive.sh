#!/usr/bin/env bash
# The main window answers every click at once while the automatic update check probes a
# host that never answers: in a network namespace of this test's own, the loopback host is
# told to ignore echo requests, so every probe waits out its two seconds. Nothing leaves
# this namespace, and only loopback addresses are used.
if [ -z "${BRISOLO_OWN_NETWORK:-}" ]; then
    export BRISOLO_OWN_NETWORK=1
    # As root a namespace of its own; otherwise inside a user namespace, where we are root.
    # Ahead of the other tests on a busy machine (where allowed), so that what is measured
    # is the program's delay, not theirs; a blocked window still shows as seconds.
    for how in "--net" "--user --map-root-user --net"; do
        # shellcheck disable=SC2086
        unshare $how true 2>/dev/null && exec nice -n -10 unshare $how -- bash "$0" "$@"
    done
    echo "FAIL: cannot make a network namespace" >&2
    exit 1
fi
source "$(dirname "$0")/lib.sh"

ip link set lo up
# Per namespace: the machine's own loopback keeps answering.
echo 1 >/proc/sys/net/ipv4/icmp_echo_ignore_all
SILENT_HOST=127.0.0.2

# The echo requests this namespace has sent (the kernel counts them per namespace).
echoes_sent() {
    awk '/^Icmp:/ { if (!names) { for (i = 1; i <= NF; i++) if ($i == "OutEchos") col = i; names = 1 }
                    else print $col }' /proc/net/snmp
}

start_x 1024x768
returning_user
set_setting Einstellung Update an
set_setting Einstellung Updateserver "$SILENT_HOST"
start_brisolo
main=$(wait_main_window) || fail "the main window did not appear"
before=$(echoes_sent)

log "clicking 'zufällige Reihenfolge' for 30 s while the check probes $SILENT_HOST"
# The check box's square, relative to the main window. A window held up by the probe waits
# about two seconds at every probe, in every run; a stall of the whole machine (as under
# parallel builds) is rare and seldom comes twice, so a slow click is looked at once more.
clicks() { python3 "$BRISOLO_SOURCE/tests/e2e/click_latency.py" "$main" 319 60 30 100; }
if ! clicks; then
    log "a click waited longer than 100 ms; 30 s more to tell the program from the machine"
    clicks || fail "a click waited longer than 100 ms in two runs"
fi
sent=$(($(echoes_sent) - before))
log "$sent echoes went unanswered meanwhile"
# The check's first attempt comes 5 s after the start, then one every 5 s.
((sent >= 4)) || fail "only $sent echoes were sent: the check did not run"
kill -0 "$BRISOLO_PID" || fail "Brisolo ended"
echo "PASS"
