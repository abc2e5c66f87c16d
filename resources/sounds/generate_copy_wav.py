#!/usr/bin/env python3
"""Writes copy.wav: a short two-note chime (about 0.16 s, 44.1 kHz, 16-bit mono).

Each note is a sine with a quiet octave overtone under a fast attack and an
exponential decay; the second note starts 45 ms after the first, a fifth higher.
Run it from this folder: python3 generate_copy_wav.py
"""
import math
import struct
import wave

RATE = 44100
LENGTH = 0.16


def note(t, start, frequency, decay):
    if t < start:
        return 0.0
    t -= start
    attack = min(1.0, t / 0.004)
    envelope = attack * math.exp(-t / decay)
    return envelope * (math.sin(2 * math.pi * frequency * t) + 0.25 * math.sin(4 * math.pi * frequency * t))


def main():
    frames = bytearray()
    count = int(RATE * LENGTH)
    for i in range(count):
        t = i / RATE
        value = 0.45 * note(t, 0.0, 1318.5, 0.035) + 0.40 * note(t, 0.045, 1975.5, 0.040)
        fade = min(1.0, (count - i) / (RATE * 0.01))  # no click at the end
        sample = max(-1.0, min(1.0, value * fade))
        frames += struct.pack("<h", int(sample * 32767))
    with wave.open("copy.wav", "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(2)
        out.setframerate(RATE)
        out.writeframes(bytes(frames))


if __name__ == "__main__":
    main()
