#!/usr/bin/env bash
# A reveal puts its steps on the screen past the window's backing store; when another window
# has covered the show and goes away, during the reveal or after it, the show draws the
# revealed picture again, not the one it showed before the reveal, and its background around it.
# Once on an X server with shared memory, where the show draws its window past Qt's backing
# store, and once on one without, where the backing store draws it.
source "$BRISOLO_SOURCE/tests/e2e/lib.sh"

is_green() { [[ $(pixel "$1" "$2" "$3") =~ ^([0-9]+),([0-9]+),([0-9]+)$ ]] &&
    ((BASH_REMATCH[1] < 60 && BASH_REMATCH[2] > 180 && BASH_REMATCH[3] < 60)); }

# The whole screen as it must stand: the green picture centred on the show's background.
expected="$E2E_SCRATCH/expected.png"
# Device pixels of a screenshot that differ from the expected screen (beyond JPEG's rounding).
differing() { compare -metric AE -fuzz 3% "$1" "$expected" null: 2>&1 || true; }

# Covers the screen for $2 s, waits $3 s and checks that the whole screen is the picture on its
# background; $1 names the screenshot, $4 the moment.
cover_and_check() {
    local img n
    /usr/bin/python3 "$BRISOLO_SOURCE/tests/e2e/x_cover.py" "$2" || fail "could not cover the screen"
    sleep "$3"
    img=$(shot "$1")
    n=$(differing "$img")
    [ "$n" = 0 ] || fail "$4, $n pixels differ from the picture on its background" \
        "(centre $(pixel "$img" 512 384), background $(pixel "$img" 150 100))"
}

# Runs the show on an X server started with these arguments; $1 names the round.
expose_round() {
    local round=$1
    shift
    log "$round"
    returning_user "$round"
    set_setting Einstellung Fragen 0  # "nur Frage zeigen"
    set_setting Einstellung Intervall 6
    set_setting Einstellung Effektaktiv an
    set_setting Einstellung Effekt 4  # "Mühle"
    set_setting Hinweis1 aktiv aus
    convert -size 640x480 xc:'#e01010' "$EXTRACT_DIR/000001__Frage.jpg"
    convert -size 640x480 xc:'#10e010' "$EXTRACT_DIR/000002__Frage.jpg"
    convert -size 1024x768 xc:'rgb(0,64,64)' "$EXTRACT_DIR/000002__Frage.jpg" -geometry +192+144 \
        -composite "$expected"

    start_x 1024x768 "$@"
    start_brisolo
    main_id=$(wait_main_window) || fail "main window did not appear"
    click_at "$main_id" 649 142
    wait_window backform 10 >/dev/null || fail "$round: show window did not open: $(cat "$E2E_SCRATCH/brisolo.log")"

    # The second question's reveal: at its first green the screen is covered for a moment
    # while the reveal goes on; once it has ended (about a second), the screen is the picture
    # whole.
    local deadline=$((SECONDS + 10))
    until is_green "$(shot "$round-waiting")" 512 384; do
        ((SECONDS < deadline)) || fail "$round: the second question did not come"
        sleep 0.02
    done
    cover_and_check "$round-revealed" 0.2 1.5 "$round: after a cover during the reveal"
    cover_and_check "$round-exposed" 0.3 0.5 "$round: after a cover once it has ended"

    for pid in "${E2E_PIDS[@]}"; do kill "$pid" 2>/dev/null || true; done
    for pid in "${E2E_PIDS[@]}"; do wait "$pid" 2>/dev/null || true; done
    E2E_PIDS=()
}

expose_round with-shm
expose_round without-shm -extension MIT-SHM
log "ok"
