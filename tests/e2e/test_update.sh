#!/usr/bin/env bash
# The update check against a local server: a newer version file brings the question;
# Yes fetches the vendor-signed updater, which runs and finds "bereit" once Brisolo has
# closed; an updater altered after signing is refused with a plain message and deleted.
source "$(dirname "$0")/lib.sh"

SIGN="$BRISOLO_BUILD/bin/brisolo-sign"
[ -x "$SIGN" ] || fail "brisolo-sign is not built"

# Serves a folder on 127.0.0.1 for at most two minutes; SERVER_PORT names its port.
serve() {
    local root=$1 portfile="$E2E_SCRATCH/port.$RANDOM"
    timeout 120 python3 - "$root" "$portfile" >"$E2E_SCRATCH/http.log" 2>&1 <<'PY' &
import functools, http.server, os, sys
root, portfile = sys.argv[1:]
handler = functools.partial(http.server.SimpleHTTPRequestHandler, directory=root)
server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
with open(portfile + ".tmp", "w") as f:
    f.write(str(server.server_address[1]))
os.rename(portfile + ".tmp", portfile)
server.serve_forever()
PY
    E2E_PIDS+=($!)
    local deadline=$((SECONDS + 10))
    until [ -s "$portfile" ]; do
        ((SECONDS < deadline)) || fail "the local update server did not start"
        sleep 0.05
    done
    SERVER_PORT=$(cat "$portfile")
}

# An update server folder: version file, updater, and its signature by the vendor's key.
make_release() {
    local root=$1
    mkdir -p "$root/brisolo"
    printf '2.0.1\r\nBrisolo 2.0.1\r\n' >"$root/brisolo/brisolo.ver"
    cat >"$root/brisolo/brupd.exe" <<'SH'
#!/bin/sh
# Test updater: waits until Brisolo has closed its main window, then says what it saw
# and where it ran from.
echo "$0" >"$PWD/updater-path"
conf="$XDG_CONFIG_HOME/Brisolo/Brisolo.conf"
i=0
while [ $i -lt 150 ]; do
    if grep -q '^Status=bereit' "$conf" 2>/dev/null; then
        echo bereit >"$PWD/updater-result"
        exit 0
    fi
    i=$((i + 1))
    sleep 0.1
done
echo "kein bereit" >"$PWD/updater-result"
SH
    "$SIGN" sign "$E2E_SCRATCH/vendor.key" "$root/brisolo/brupd.exe" || fail "signing failed"
}

# A user with the automatic check on, pointed at the local server, trusting the vendor key.
update_user() {
    returning_user "$1"
    set_setting Einstellung Update an
    set_setting Einstellung Updateserver "127.0.0.1:$SERVER_PORT"
    set_setting Einstellung Updateschluessel "$PUBLIC_KEY"
}

# The path of a file the program left in the user's data folders ("" when there is none).
data_file() { find "$XDG_DATA_HOME" -name "$1" -print -quit; }

# Waits for the new-version question and answers Yes.
answer_yes() {
    local ask
    ask=$(wait_window "neues Update vorhanden" 25) || fail "the new-version question did not appear"
    sleep 0.3
    shot "$1" >/dev/null
    KEY_X=20 KEY_Y=20 press_keys "$ask" Return
}

start_x 1024x768
PUBLIC_KEY=$("$SIGN" keygen "$E2E_SCRATCH/vendor.key") || fail "no key pair"

log "a newer version is offered, accepted, fetched, checked and started"
make_release "$E2E_SCRATCH/good"
serve "$E2E_SCRATCH/good"
update_user good
start_brisolo
wait_main_window >/dev/null || fail "the main window did not appear"
[ "$(get_setting Update Status)" = stop ] || fail "Update/Status is not 'stop' while running"
answer_yes question
wait_exit "$BRISOLO_PID" 20 || fail "Brisolo did not close for the updater"
deadline=$((SECONDS + 20))
until result=$(data_file updater-result) && [ -s "$result" ]; do
    if ((SECONDS >= deadline)); then
        ls -laR "$XDG_DATA_HOME" >&2
        cat "$E2E_SCRATCH/brisolo.log" "$E2E_SCRATCH/http.log" >&2
        fail "the updater did not run"
    fi
    sleep 0.1
done
[ "$(cat "$result")" = bereit ] || fail "the updater saw '$(cat "$result")' instead of bereit"
updater=$(data_file brupd.exe)
[ "$(dirname "$updater")" = "$(dirname "$result")" ] || fail "the updater did not run in its folder"
cmp -s "$updater" "$E2E_SCRATCH/good/brisolo/brupd.exe" || fail "the updater differs from the served one"
# What ran is the verified copy, in a folder of its own that only this user may enter.
ran=$(cat "$(data_file updater-path)")
[ "$(dirname "$(dirname "$ran")")" = "$XDG_RUNTIME_DIR" ] || fail "the updater ran from $ran"
[ "$(stat -c %a "$(dirname "$ran")")" = 700 ] || fail "the updater's folder is not private"
cmp -s "$ran" "$E2E_SCRATCH/good/brisolo/brupd.exe" || fail "the copy that ran differs from the served one"
[ -z "$(data_file brisolo.ver)" ] || fail "the version file was left behind"
[ ! -e "$BRISOLO_BUILD/bin/brupd.exe" ] || fail "the updater landed beside the executable"

log "an updater altered after signing is refused"
make_release "$E2E_SCRATCH/bad"
echo 'echo manipuliert >"$PWD/updater-result"' >>"$E2E_SCRATCH/bad/brisolo/brupd.exe"
serve "$E2E_SCRATCH/bad"
update_user bad
start_brisolo
main=$(wait_main_window) || fail "the main window did not appear"
answer_yes question-bad
refusal=$(wait_window "Update nicht gestartet" 20) || fail "no refusal message"
sleep 0.3
img=$(shot refusal)
# The message box has drawn its text: many colours in its middle.
read -r rx ry rw rh <<<"$(window_geometry "$refusal")"
[ "$(colours_in "$img" "$((rw - 20))x$((rh / 2))+$((rx + 10))+$((ry + 5))")" -gt 8 ] ||
    fail "the refusal message shows no text"
[ -z "$(data_file brupd.exe)" ] || fail "the refused updater was not deleted"
[ -z "$(data_file brupd.exe.sig)" ] || fail "the refused signature was not deleted"
kill -0 "$BRISOLO_PID" || fail "Brisolo closed although the updater was refused"
KEY_X=20 KEY_Y=20 press_keys "$refusal" Return
wait_no_window "Update nicht gestartet" 5 || fail "the refusal message did not close"
sleep 0.5
[ -z "$(data_file updater-result)" ] || fail "the altered updater ran"
[ "$(get_setting Update Status)" = stop ] || fail "Update/Status changed without a close"
close_window "$main"
wait_exit "$BRISOLO_PID" 10 || fail "Brisolo did not end after its window closed"
[ "$(get_setting Update Status)" = bereit ] || fail "Update/Status is not 'bereit' after closing"
echo "PASS"
