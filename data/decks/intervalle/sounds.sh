#!/usr/bin/env bash
# Writes the sounds of the interval deck into OUTDIR/ton: for card NN, NN.wav plays the two
# notes one after the other and NN.mp3 plays them together. Usage: sounds.sh SOX OUTDIR
set -euo pipefail
sox=$1
out=$2/ton
mkdir -p "$out"
# semitones of each card, in table order, and the lower note of each (semitones above A3)
steps=(7 4 12 3 5 2 8 6 9 1 10 11)
roots=(3 0 5 7 2 10 0 4 3 8 1 5)
for i in "${!steps[@]}"; do
    n=$(printf '%02d' $((i + 1)))
    low=$(awk -v s="${roots[$i]}" 'BEGIN { printf "%.3f", 220 * 2 ^ (s / 12) }')
    high=$(awk -v s="${roots[$i]}" -v d="${steps[$i]}" 'BEGIN { printf "%.3f", 220 * 2 ^ ((s + d) / 12) }')
    "$sox" -q -n -r 16000 -b 16 -c 1 "$out/$n.wav" \
        synth 0.8 pluck "$low" fade 0 0.8 0.15 : synth 1.1 pluck "$high" fade 0 1.1 0.4 norm -3
    "$sox" -q -n -r 22050 -c 1 "$out/$n.mp3" \
        synth 1.8 pluck "$low" pluck "$high" remix - fade 0 1.8 0.5 norm -3
done
