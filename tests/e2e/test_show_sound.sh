#!/usr/bin/env bash
# A show with sounds, heard through SDL's disk driver: the question's wave plays when the show
# opens, the answer's mp3 at the next step, and Esc silences the mp3 as the show window closes.
# The device rests while nothing plays, so the mix holds the sounds back to back, without the
# silent wait between the wave's end and the answer step.
source "$BRISOLO_SOURCE/tests/e2e/lib.sh"

returning_user
# Question then answer, every 4 seconds, no reveals, both sounds on.
set_setting Einstellung Fragen 3
set_setting Einstellung Intervall 4
set_setting Einstellung Effektaktiv aus
set_setting Einstellung Zufall aus
set_setting Einstellung Ton_F an
set_setting Einstellung Ton_A an
set_setting Hinweis1 aktiv aus

convert -size 320x240 xc:'#c03030' "$EXTRACT_DIR/000001__Frage.jpg"
convert -size 320x240 xc:'#3030c0' "$EXTRACT_DIR/000001_Antwort.jpg"
sox -q -n -r 44100 -c 2 "$EXTRACT_DIR/000001__Frage.wav" synth 2.5 sine 440 vol 0.3
sox -q -n -r 44100 -c 2 "$EXTRACT_DIR/000001_Antwort.mp3" synth 30 sine 1000 vol 0.3

start_x 1024x768
MIX="$E2E_SCRATCH/mix.raw"
export SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$MIX"
RATE=44100
FRAME_BYTES=4

frames_now() { echo $(($(stat -c %s "$MIX" 2>/dev/null || echo 0) / FRAME_BYTES)); }
secs() { python3 -c "print(int($1 * $RATE))"; }
tone() { python3 "$BRISOLO_SOURCE/tests/e2e/mix_tones.py" "$MIX" tone "$1" "$2" "$3"; }
wait_frames() {
    local want=$1 deadline=$((SECONDS + 20))
    while (($(frames_now) < want)); do
        ((SECONDS < deadline)) || fail "the mix stopped growing at $(frames_now) frames"
        sleep 0.05
    done
}
# Waits until the device rests (no buffer for half a second) and prints the mix's length.
wait_rest() {
    local last now still=0 deadline=$((SECONDS + 20))
    last=$(frames_now)
    while ((still < 10)); do
        ((SECONDS < deadline)) || fail "the device never rested ($(frames_now) frames)"
        sleep 0.05
        now=$(frames_now)
        if ((now == last)); then still=$((still + 1)); else still=0 last=$now; fi
    done
    echo "$last"
}

start_brisolo
main_id=$(wait_main_window) || fail "main window did not appear"

# The audio device opens with the first show.
click_at "$main_id" 649 142
show_id=$(wait_window backform 10) || fail "show window did not open"
wait_frames 1
log "the show opened the disk device"
# The opening step has started the wave before the window appeared.
opened=$(frames_now)
shot "question"
# The answer step comes 4 s after the opening; the mix has rested from the wave's end (2.5 s)
# until then, so a good second of its mp3 lies 4 s into the mix.
wait_frames $((opened + $(secs 4.0)))
before_esc=$(frames_now)
shot "answer"
press_keys "$show_id" Escape
wait_no_window backform 10 || fail "show window stayed open after Esc"
wait_main_window 10 >/dev/null || fail "main window did not come back"
after_esc=$(frames_now)
rest=$(wait_rest)

# The opening step's wave (2.5 s long): 440 Hz as the window comes up, no mp3 yet.
a=$(tone "$opened" $((opened + $(secs 1.0))) 440)
b=$(tone "$opened" $((opened + $(secs 1.0))) 1000)
log "opening: 440 Hz at $a, 1000 Hz at $b"
((a > 3000)) || fail "the question's wave is not in the mix ($a)"
((b < 300)) || fail "the answer's mp3 played too early ($b)"
# The answer step's mp3 plays right up to Esc, the wave is over by then.
a=$(tone $((before_esc - $(secs 1.0))) "$before_esc" 440)
b=$(tone $((before_esc - $(secs 1.0))) "$before_esc" 1000)
log "answer: 440 Hz at $a, 1000 Hz at $b"
((b > 3000)) || fail "the answer's mp3 is not in the mix ($b)"
((a < 300)) || fail "the wave is still playing at the answer ($a)"
# The mp3 follows the wave in the mix: the device wrote nothing while the slide merely stood.
b=$(tone $((opened + $(secs 2.7))) $((opened + $(secs 3.2))) 1000)
log "after the wave: 1000 Hz at $b"
((b > 3000)) || fail "the device kept writing silence between the wave and the mp3 ($b)"
# After Esc the mp3 is stopped, although it has 25 s left, and the device rests at once.
log "after Esc: $((rest - after_esc)) more frames"
((rest - after_esc < $(secs 0.2))) || fail "the mp3 still plays after the show ended"
log "ok"
