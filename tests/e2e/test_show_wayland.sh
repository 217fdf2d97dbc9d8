#!/usr/bin/env bash
# A show with reveals on a Wayland compositor, as Debian's GNOME or KDE runs it: while each
# reveal runs, every pixel of the screen is the old or the new picture, never a hole the
# compositor shows through; after the reveal the screen is the new picture whole. An effect that
# slides the picture and one that scatters small blocks are shot.
source "$BRISOLO_SOURCE/tests/e2e/lib.sh"

returning_user
start_accessibility
# The way the reveals take is logged once: the show's own surface, not Qt's backing store.
export QT_LOGGING_RULES="brisolo.show.debug=true"

red='#e01010' green='#10e010'
# Pixels of a screenshot that are none of the given colours (JPEG is not exact).
stray_pixels() {
    local img=$1 colour
    shift
    local args=()
    for colour in "$@"; do args+=(-opaque "$colour"); done
    # White is marked first, so that a white shot (no window at all) counts as stray.
    convert "$img" -precision 12 -alpha off -fuzz 12% -fill black -opaque white \
        -fill '#ff00ff' "${args[@]}" -fill white -opaque '#ff00ff' \
        -fill black +opaque white -format '%[fx:round(w*h*(1-mean))]' info:
}

run_show() {
    local effect=$1 name=$2 width=$3 height=$4 scale=${5:-1}
    local all=$((width * height * scale * scale))  # the screenshot's device pixels
    set_setting Einstellung Fragen 3  # question, then answer
    set_setting Einstellung Intervall 3
    set_setting Einstellung Effektaktiv an
    set_setting Einstellung Effekt "$effect"
    set_setting Einstellung Zufall aus
    set_setting Hinweis1 aktiv aus
    rm -f "$EXTRACT_DIR"/*.jpg
    # As large as the screen, so that every pixel of it belongs to a picture once one stands.
    convert -size "${width}x$height" "xc:$red" "$EXTRACT_DIR/000001__Frage.jpg"
    convert -size "${width}x$height" "xc:$green" "$EXTRACT_DIR/000001_Antwort.jpg"

    start_brisolo
    press_button "Diashow starten" 20 || fail "$name: could not press Diashow starten"
    # The question stands whole once its own reveal is over; from then on every shot counts.
    local deadline=$((SECONDS + 20)) n=0 during=0 img stray reds greens
    until img=$(wl_shot "$name-question") && (($(pixels_of "$img" "$red") == all)); do
        kill -0 "$BRISOLO_PID" 2>/dev/null || fail "$name: the program ended: $(tail -3 "$E2E_SCRATCH/brisolo.log")"
        ((SECONDS < deadline)) || fail "$name: the question never stood whole ($img)"
        sleep 0.05
    done
    while :; do
        img=$(wl_shot "$name-$n") || fail "$name: no screenshot"
        stray=$(stray_pixels "$img" "$red" "$green")
        ((stray == 0)) || fail "$name: shot $n has $stray pixels of neither picture ($img)"
        reds=$(pixels_of "$img" "$red")
        greens=$(pixels_of "$img" "$green")
        ((reds > 0 && greens > 0)) && during=$((during + 1))
        ((greens == all)) && break
        kill -0 "$BRISOLO_PID" 2>/dev/null || fail "$name: the program ended: $(tail -3 "$E2E_SCRATCH/brisolo.log")"
        ((SECONDS < deadline)) || fail "$name: the answer never stood whole ($img)"
        n=$((n + 1))
    done
    ((during > 0)) || fail "$name: no shot caught the reveal from question to answer"
    grep -q "reveals reach the screen by Wayland: a subsurface" "$E2E_SCRATCH/brisolo.log" ||
        fail "$name: the reveals did not take the show's own surface: $(grep reveals "$E2E_SCRATCH/brisolo.log")"
    log "$name: $((n + 1)) shots, $during during the reveal, none with a stray pixel"
    kill "$BRISOLO_PID"
    wait "$BRISOLO_PID" 2>/dev/null || true
}

# Screen sizes in logical pixels, as weston's headless output takes them.
start_wayland 1920x1080
run_show 3 curtain 1920 1080
run_show 1 pixel 1920 1080
start_wayland 960x540 2
run_show 3 curtain-scale-2 960 540 2
log "ok"
