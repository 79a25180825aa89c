#!/usr/bin/env python3
"""Writes the demo's room music: three short pieces of our own, synthesised
here (pentatonic melodies over a soft drone), as 16-bit mono WAV files, and
one of them also as Ogg Vorbis when gst-launch-1.0 (Debian's
gstreamer1.0-tools) is there to encode it.

    make-demo-music.py MUSIC_FOLDER

The folder is the client's music folder ("Musics" in its data folder). Every
client of the demo needs the same pieces: the room commands carry only the
file name. Existing files are left as they are."""

import functools
import math
import os
import random
import shutil
import struct
import subprocess
import sys
import wave

RATE = 22050

# Pentatonic scale degrees (semitones above the tonic) over two octaves.
PENTATONIC = [0, 2, 4, 7, 9, 12, 14, 16, 19, 21]

PIECES = [
    # file name, tonic (Hz), beats per minute, seed, bars
    ("晨曲.wav", 261.63, 96, 11, 10),
    ("江南小调.wav", 293.66, 84, 23, 9),
    ("夜色.wav", 220.00, 72, 37, 8),
]
OGG_FROM = "夜色.wav"
OGG_NAME = "夜色.ogg"


@functools.lru_cache(maxsize=None)
def note(freq, seconds, volume):
    """One plucked note: a sine with two soft overtones and a decaying envelope.
    Melodies repeat their notes, so each is computed once."""
    n = int(seconds * RATE)
    attack = int(0.02 * RATE)
    out = []
    for i in range(n):
        t = i / RATE
        env = min(1.0, i / attack) * math.exp(-3.0 * t / seconds)
        s = (math.sin(2 * math.pi * freq * t)
             + 0.35 * math.sin(4 * math.pi * freq * t)
             + 0.12 * math.sin(6 * math.pi * freq * t))
        out.append(volume * env * s)
    return tuple(out)


def piece(tonic, bpm, seed, bars):
    rng = random.Random(seed)
    beat = 60.0 / bpm
    total = int(bars * 4 * beat * RATE) + RATE
    mix = [0.0] * total
    # melody: a walk over the scale, mostly steps, now and then a leap
    at, degree = 0, 4
    while at < total - RATE:
        length = rng.choice([1, 1, 1, 2, 0.5, 0.5]) * beat
        degree = max(0, min(len(PENTATONIC) - 1, degree + rng.choice([-1, -1, 1, 1, 2, -2, 0])))
        freq = tonic * 2 ** (PENTATONIC[degree] / 12.0)
        for k, v in enumerate(note(freq, length * 1.6, 0.28)):
            if at + k < total:
                mix[at + k] += v
        at += int(length * RATE)
    # drone: tonic and fifth an octave below, one long note per bar
    for bar in range(bars):
        start = int(bar * 4 * beat * RATE)
        for freq in (tonic / 2, tonic * 3 / 4):
            for k, v in enumerate(note(freq, 4 * beat * 1.2, 0.12)):
                if start + k < total:
                    mix[start + k] += v
    peak = max(1e-9, max(abs(v) for v in mix))
    return [int(32000 * 0.8 * v / peak) for v in mix]


def write_wav(path, samples):
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(struct.pack("<%dh" % len(samples), *samples))


def main():
    if len(sys.argv) != 2:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    for name, tonic, bpm, seed, bars in PIECES:
        path = os.path.join(folder, name)
        if not os.path.exists(path):
            write_wav(path, piece(tonic, bpm, seed, bars))
    ogg = os.path.join(folder, OGG_NAME)
    gst = shutil.which("gst-launch-1.0")
    if gst and not os.path.exists(ogg):
        source = os.path.join(folder, OGG_FROM)
        # gst-launch takes its pipeline as words; the paths are single words.
        run = subprocess.run([gst, "-q", "filesrc", "location=" + source, "!", "wavparse", "!",
                              "audioconvert", "!", "vorbisenc", "!", "oggmux", "!",
                              "filesink", "location=" + ogg],
                             stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, check=False)
        if run.returncode != 0:
            if os.path.exists(ogg):
                os.remove(ogg)
            print("make-demo-music: no Ogg piece (%s)" % run.stderr.decode(errors="replace").strip(),
                  file=sys.stderr)
    elif not gst:
        print("make-demo-music: gst-launch-1.0 not found, WAV pieces only", file=sys.stderr)
    return 0


if __name__ == "__main__":
    sys.exit(main())
