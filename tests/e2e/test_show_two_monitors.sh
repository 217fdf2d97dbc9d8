#!/usr/bin/env bash
# A show with a second monitor beside the first, of another size (a projector): the show
# covers exactly the monitor the main window stands on, wherever the user moved it, with the
# picture centred there, and the other monitor keeps showing the desktop.
source "$BRISOLO_SOURCE/tests/e2e/lib.sh"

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

first=1920x1080+0+0 second=1280x1024+1920+0
monitors=("$first" "$second")
start_x_monitors "${monitors[@]}"
start_brisolo
main_id=$(wait_main_window) || fail "main window did not appear"

# Moves the main window with its top-left corner to (x, y) and starts the show there, by the
# button or by F5; checks the show against the monitor WxH+X+Y and ends it with Esc.
show_on() {
    local name=$1 mx=$2 my=$3 how=$4 monitor=$5
    xdotool windowmove --sync "$main_id" "$mx" "$my"
    read -r x y w h < <(window_geometry "$main_id")
    [ "$x $y" = "$mx $my" ] || fail "$name: the main window stands at $x $y, not at $mx $my"
    if [ "$how" = F5 ]; then
        xdotool mousemove --window "$main_id" 400 300 sleep 0.05
        xdotool windowfocus --sync "$main_id"
        xdotool key F5
    else
        click_at "$main_id" 649 142  # "Diashow starten"
    fi
    local show_id
    show_id=$(wait_window backform 10) || fail "$name: the show did not open"
    read -r x y w h < <(window_geometry "$show_id")
    [ "${w}x$h+$x+$y" = "$monitor" ] ||
        fail "$name: the show window is ${w}x$h+$x+$y, not the monitor $monitor"

    local deadline=$((SECONDS + 10)) img miss m others=()
    for m in "${monitors[@]}"; do [ "$m" = "$monitor" ] || others+=("$m"); done
    until img=$(shot "$name") && miss=$(show_misses "$img" "$monitor" "$red" 320x240 \
        "$background" "${others[@]}") && [ -z "$miss" ]; do
        ((SECONDS < deadline)) || fail "$name: $miss ($img)"
        sleep 0.1
    done
    log "$name: the show covers $monitor alone"

    KEY_X=10 KEY_Y=10 press_keys "$show_id" Escape
    wait_no_window backform 10 || fail "$name: Esc did not end the show"
    main_id=$(wait_main_window 10) || fail "$name: the main window did not come back"
    read -r x y w h < <(window_geometry "$main_id")
    [ "$x $y" = "$mx $my" ] || fail "$name: the main window came back at $x $y, not at $mx $my"
}

# name, main window's corner, how the show starts, the monitor it must cover
show_on second 2100 200 button "$second"
show_on first 100 300 F5 "$first"
show_on mostly-second 1620 100 F5 "$second"  # 300 of its 778 pixels on the first
show_on mostly-first 1400 500 button "$first" # 258 on the second
log "ok"
