#!/usr/bin/env bash
# What the show tests with two monitors share: a user whose show is one red picture revealed
# on a dark blue background, the first monitor (the test sets the second beside it, and all in
# monitors), and the wait for a show that covers one monitor alone. Sourced after lib.sh.

returning_user
set_setting Einstellung Fragen 0  # questions only
set_setting Einstellung Intervall 30
set_setting Einstellung Effektaktiv an
set_setting Einstellung Effekt 3  # "Vorhang": the reveal draws on the monitor too
set_setting Einstellung Zufall aus
set_setting Einstellung Farbe $((0x802010))
set_setting Hinweis1 aktiv aus
red='#e01010' background='#102080'
convert -size 320x240 "xc:$red" "$EXTRACT_DIR/000001__Frage.jpg"

first=1920x1080+0+0

# Waits until the screen is the show on the monitor WxH+X+Y alone, where the compositor
# scales by SCALE (1 unless given).
expect_show_on() {
    local name=$1 monitor=$2 scale=${3:-1} deadline=$((SECONDS + 10)) img miss m others=()
    for m in "${monitors[@]}"; do [ "$m" = "$monitor" ] || others+=("$m"); done
    until img=$(shot "$name") && miss=$(show_misses "$img" "$monitor" "$red" \
        "$((320 * scale))x$((240 * scale))" "$background" "${others[@]}") && [ -z "$miss" ]; do
        program_running
        ((SECONDS < deadline)) || fail "$name: $miss ($img)"
        sleep 0.1
    done
    log "$name: the show covers $monitor alone"
}
