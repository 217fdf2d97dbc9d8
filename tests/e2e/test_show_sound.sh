#!/usr/bin/env bash
# A show with sounds, heard through SDL's disk driver: the question's wave plays when the show
# opens, the answer's mp3 at the next step, and Esc silences the mp3 as the show window closes.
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
peak() { python3 "$BRISOLO_SOURCE/tests/e2e/mix_tones.py" "$MIX" peak "$1" "$2"; }
wait_frames() {
    local want=$1 deadline=$((SECONDS + 20))
    while (($(frames_now) < want)); do
        ((SECONDS < deadline)) || fail "the mix stopped growing at $(frames_now) frames"
        sleep 0.05
    done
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
# The answer step comes 4 s after the opening; give its mp3 a good second.
wait_frames $((opened + $(secs 5.6)))
before_esc=$(frames_now)
shot "answer"
press_keys "$show_id" Escape
wait_no_window backform 10 || fail "show window stayed open after Esc"
wait_main_window 10 >/dev/null || fail "main window did not come back"
after_esc=$(frames_now)
wait_frames $((after_esc + $(secs 1.5)))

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
# After Esc the device is stopped and closed: silence, although the mp3 has 25 s left.
p=$(peak $((after_esc + $(secs 0.3))) $((after_esc + $(secs 1.5))))
log "after Esc: peak $p"
((p == 0)) || fail "the mp3 still plays after the show ended (peak $p)"
log "ok"
