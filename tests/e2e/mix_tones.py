#!/usr/bin/env python3
"""Reads the raw mix SDL's disk driver wrote (signed 16-bit, stereo, 44100 Hz) and answers
questions about stretches of it, given as frame offsets.

  mix_tones.py MIX tone FROM TO HZ   prints the amplitude of that sine (about its peak if present)
  mix_tones.py MIX peak FROM TO      prints the largest absolute sample
"""
import math
import struct
import sys

RATE = 44100
CHANNELS = 2


def left_channel(path, start, end):
    with open(path, "rb") as f:
        f.seek(start * CHANNELS * 2)
        data = f.read((end - start) * CHANNELS * 2)
    count = len(data) // 2
    samples = struct.unpack("<%dh" % count, data[: count * 2])
    return samples[::CHANNELS], samples


def tone(samples, hz):
    n = len(samples)
    if n < 2:
        return 0.0
    w = 2.0 * math.pi * hz / RATE
    c = 2.0 * math.cos(w)
    s1 = s2 = 0.0
    wsum = 0.0
    for i, x in enumerate(samples):
        hann = 0.5 - 0.5 * math.cos(2.0 * math.pi * i / (n - 1))
        wsum += hann
        s1, s2 = hann * x + c * s1 - s2, s1
    power = s1 * s1 + s2 * s2 - c * s1 * s2
    return 2.0 * math.sqrt(max(power, 0.0)) / wsum


def main():
    path, what, start, end = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4])
    left, both = left_channel(path, start, end)
    if what == "tone":
        print(int(tone(left, float(sys.argv[5]))))
    elif what == "peak":
        print(max((abs(s) for s in both), default=0))
    else:
        sys.exit("unknown question " + what)


if __name__ == "__main__":
    main()
