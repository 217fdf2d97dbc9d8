#!/usr/bin/env bash
# The opening of a show as a user sees it: the show window comes up with the first picture
# already whole and where its step leaves it, centred, with reveals on as with them off; the
# first picture's reveal is never seen, the second picture's is.
source "$BRISOLO_SOURCE/tests/e2e/lib.sh"

now_ms() { echo $(($(date +%s%N) / 1000000)); }

# share COLOUR SHOT: the share (0..1) of the first picture's area (480 x 360 at 272,204,
# centred on the screen) that shows this colour ("red" or "green"), from every tenth pixel.
share() {
    local fx='r>0.6 && g<0.3 ? 1 : 0'
    [ "$1" = green ] && fx='g>0.6 && r<0.3 ? 1 : 0'
    convert "$2" -crop 480x360+272+204 +repage -sample 48x36 -fx "$fx" -colorspace Gray \
        -format '%[fx:mean]' info:
}

start_x 1024x768

# name, display mode, reveals, effect. Mode 5 reveals the question with the moving box of
# the growing rectangle, mode 0 with "Vorhang" (opening from the middle to both sides).
for row in "curtain 0 an 3" "moving-box 5 an 0" "plain 0 aus 3"; do
    read -r name mode reveals effect <<<"$row"
    returning_user "$name"
    set_setting Einstellung Fragen "$mode"
    set_setting Einstellung Intervall 3
    set_setting Einstellung Effektaktiv "$reveals"
    set_setting Einstellung Effekt "$effect"
    set_setting Hinweis1 aktiv aus
    convert -size 480x360 xc:'#e01010' "$EXTRACT_DIR/000001__Frage.jpg"
    convert -size 480x360 xc:'#10e010' "$EXTRACT_DIR/000002__Frage.jpg"
    convert -size 480x360 xc:'#1010e0' "$EXTRACT_DIR/000001_Beidseitig.jpg"
    start_brisolo
    main_id=$(wait_main_window) || fail "$name: main window did not appear"
    # "Diashow starten" acts when the button is released.
    xdotool mousemove --window "$main_id" 649 142 sleep 0.05 mousedown 1
    clicked=$(now_ms)
    xdotool mouseup 1

    # Screenshots of the first 2 s, and for a show with "Vorhang" until its second step
    # (3 s after the opening) is under way; they are looked at afterwards, so that they
    # follow each other closely.
    span=2000
    [ "$name" = curtain ] && span=4500
    times=()
    while :; do
        taken=$(now_ms)
        ((taken - clicked <= span && ${#times[@]} < 400)) || break
        shot "$name-$((${#times[@]}))" >/dev/null
        times+=($((taken - clicked)))
    done

    # Every one of the first 2 s that shows the show window shows the whole first picture.
    seen=0
    partly=""
    for i in "${!times[@]}"; do
        img="$E2E_SHOTS/$name-$i.png"
        if ((times[i] > 2000)); then
            green=$(share green "$img")
            awk -v s="$green" 'BEGIN { exit !(s > 0.05 && s < 0.95) }' && partly=$green && break
            continue
        fi
        [ "$(pixel "$img" 10 10)" = "0,64,64" ] || continue
        ((seen == 0)) && log "$name: show window first seen ${times[$i]} ms after the click"
        seen=$((seen + 1))
        red=$(share red "$img")
        awk -v s="$red" 'BEGIN { exit !(s > 0.99) }' ||
            fail "$name: the show window stood ${times[$i]} ms after the click with $red of its first picture"
    done
    ((seen > 0)) || fail "$name: none of the screenshots up to 2 s after the click shows the show window"
    log "$name: first picture whole in all $seen screenshots of the show window"
    # The second step reveals its picture as before: seen part-way.
    if [ "$name" = curtain ]; then
        [ -n "$partly" ] || fail "$name: no screenshot shows the second picture partly revealed"
        log "$name: second picture seen $partly revealed"
    fi

    show_id=$(wait_window backform 2) || fail "$name: show window is gone"
    KEY_X=10 KEY_Y=10 press_keys "$show_id" Escape
    wait_no_window backform 10 || fail "$name: Esc did not end the show"
    close_window "$main_id"
    wait_exit "$BRISOLO_PID" 20 || fail "$name: the program did not end"
done
log "ok"
