#!/usr/bin/env python3
"""Draws and synthesises the program's own pictures and sounds.

Writes into data/ (or the folder given as the first argument):
  images/face/01.Gif ... 120.Gif   the emoticons, 24 x 24, transparent GIF
  images/face/Face.html            the emoticon page of the picker
  images/Man.Png, Man_.Png, WoMan.Png, WoMan_.Png   contact heads, 48 x 48
  Sound/PubMes.wav, RoomMes.wav, CmdMes.wav, IMMes.wav, Notice.wav
  demo/expert/1.png, 2.png, 3.png  the demo experts' photos, 128 x 128

Only the standard library is used, so the output is the same on every
machine: shapes are inside-tests sampled 4 x 4 per pixel, GIF and PNG are
encoded here, and the sounds are sums of decaying sine partials.
"""

import math
import os
import struct
import sys
import wave
import zlib

SS = 4  # samples per pixel along each axis


# --- shapes: functions (x, y) -> bool in picture units ------------------

def circle(cx, cy, r):
    return lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def ellipse(cx, cy, rx, ry):
    return lambda x, y: ((x - cx) / rx) ** 2 + ((y - cy) / ry) ** 2 <= 1.0


def ring(cx, cy, r, w):
    def f(x, y):
        d = math.hypot(x - cx, y - cy)
        return abs(d - r) <= w / 2
    return f


def segment(ax, ay, bx, by, w):
    dx, dy = bx - ax, by - ay
    ll = dx * dx + dy * dy

    def f(x, y):
        t = 0.0 if ll == 0 else max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / ll))
        return math.hypot(x - (ax + t * dx), y - (ay + t * dy)) <= w / 2
    return f


def arc(cx, cy, r, a0, a1, w):
    """An arc from angle a0 to a1 (degrees, y pointing down, clockwise)."""
    ends = [(cx + r * math.cos(math.radians(a)), cy + r * math.sin(math.radians(a)))
            for a in (a0, a1)]

    def f(x, y):
        a = math.degrees(math.atan2(y - cy, x - cx)) % 360
        lo, hi = a0 % 360, a1 % 360
        inside = lo <= a <= hi if lo <= hi else (a >= lo or a <= hi)
        if inside:
            return abs(math.hypot(x - cx, y - cy) - r) <= w / 2
        return any(math.hypot(x - ex, y - ey) <= w / 2 for ex, ey in ends)
    return f


def heart(cx, cy, s):
    def f(x, y):
        u = (x - cx) / s
        v = -(y - cy) / s + 0.25
        return (u * u + v * v - 1) ** 3 - u * u * v ** 3 <= 0
    return f


def both(a, b):
    return lambda x, y: a(x, y) and b(x, y)


def below(y0):
    return lambda x, y: y >= y0


def above(y0):
    return lambda x, y: y <= y0


def rounded_rect(x0, y0, x1, y1, r):
    def f(x, y):
        qx = max(x0 + r - x, 0, x - (x1 - r))
        qy = max(y0 + r - y, 0, y - (y1 - r))
        return qx * qx + qy * qy <= r * r
    return f


# --- rendering ----------------------------------------------------------

def render(w, h, layers):
    """layers: (shape, colour) painted in order; colour is (r, g, b) or a
    function (x, y) -> (r, g, b). Returns rows of (r, g, b, a) in 0..255."""
    out = []
    n = SS * SS
    for py in range(h):
        row = []
        for px in range(w):
            acc = [0.0, 0.0, 0.0]
            hits = 0
            for sy in range(SS):
                y = py + (sy + 0.5) / SS
                for sx in range(SS):
                    x = px + (sx + 0.5) / SS
                    colour = None
                    for shape, c in reversed(layers):
                        if shape(x, y):
                            colour = c(x, y) if callable(c) else c
                            break
                    if colour is not None:
                        hits += 1
                        acc[0] += colour[0]
                        acc[1] += colour[1]
                        acc[2] += colour[2]
            if hits:
                row.append((round(acc[0] / hits), round(acc[1] / hits), round(acc[2] / hits),
                            round(255 * hits / n)))
            else:
                row.append((0, 0, 0, 0))
        out.append(row)
    return out


def shade(base, lx, ly, span):
    """Light from the upper left: a face looks round, not flat."""
    def f(x, y):
        k = 1.10 - 0.22 * min(1.0, math.hypot(x - lx, y - ly) / span)
        return tuple(max(0, min(255, round(c * k))) for c in base)
    return f


def darker(c, k=0.55):
    return tuple(round(v * k) for v in c)


# --- GIF ----------------------------------------------------------------

def lzw(indices, min_size):
    clear, end = 1 << min_size, (1 << min_size) + 1
    out = bytearray()
    bits = 0
    nbits = 0
    size = min_size + 1

    def put(code):
        nonlocal bits, nbits
        bits |= code << nbits
        nbits += size
        while nbits >= 8:
            out.append(bits & 0xFF)
            bits >>= 8
            nbits -= 8

    table = {(i,): i for i in range(clear)}
    nxt = end + 1
    put(clear)
    w = ()
    for k in indices:
        wk = w + (k,)
        if wk in table:
            w = wk
            continue
        put(table[w])
        if nxt < 4096:
            table[wk] = nxt
            nxt += 1
            if nxt - 1 == (1 << size) and size < 12:
                size += 1
        else:
            put(clear)
            table = {(i,): i for i in range(clear)}
            nxt = end + 1
            size = min_size + 1
        w = (k,)
    if w:
        put(table[w])
    put(end)
    if nbits:
        out.append(bits & 0xFF)
    return bytes(out)


def write_gif(path, pixels, background=(255, 255, 255)):
    """Edge pixels are blended over the panes' white; faint ones are clear."""
    h, w = len(pixels), len(pixels[0])
    step = 8
    while True:
        palette = [(0, 0, 0)]  # index 0: transparent
        index = {}
        indices = []
        for row in pixels:
            for r, g, b, a in row:
                if a < 90:
                    indices.append(0)
                    continue
                k = a / 255
                c = tuple(min(255, (round((v * k + bg * (1 - k)) / step) * step))
                          for v, bg in zip((r, g, b), background))
                if c not in index:
                    index[c] = len(palette)
                    palette.append(c)
                indices.append(index[c])
        if len(palette) <= 256:
            break
        step *= 2
    bits = max(2, (len(palette) - 1).bit_length())
    palette += [(0, 0, 0)] * ((1 << bits) - len(palette))
    data = bytearray(b"GIF89a")
    data += struct.pack("<HHBBB", w, h, 0x80 | (bits - 1), 0, 0)
    for c in palette:
        data += bytes(c)
    data += b"\x21\xF9\x04\x01\x00\x00\x00\x00"  # index 0 is transparent
    data += b"\x2C" + struct.pack("<HHHHB", 0, 0, w, h, 0)
    data.append(bits)
    stream = lzw(indices, bits)
    for i in range(0, len(stream), 255):
        chunk = stream[i:i + 255]
        data.append(len(chunk))
        data += chunk
    data += b"\x00\x3B"
    with open(path, "wb") as f:
        f.write(data)


# --- PNG ----------------------------------------------------------------

def write_png(path, pixels):
    h, w = len(pixels), len(pixels[0])
    raw = bytearray()
    for row in pixels:
        raw.append(0)
        for p in row:
            raw += bytes(p)

    def chunk(kind, body):
        return (struct.pack(">I", len(body)) + kind + body +
                struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF))

    data = b"\x89PNG\r\n\x1a\n"
    data += chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0))
    data += chunk(b"IDAT", zlib.compress(bytes(raw), 9))
    data += chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(data)


# --- emoticons ----------------------------------------------------------

INK = (70, 40, 20)
MOUTH = (150, 40, 40)
WHITE = (255, 255, 255)
PINK = (255, 120, 150)
BLUSH = (255, 160, 150)

# One row of the page per kind of eyes, one column per mouth: 8 x 15 = 120.
ROW_COLOURS = [
    (255, 212, 60),   # dots
    (255, 205, 70),   # happy arcs
    (255, 190, 70),   # wink
    (250, 180, 90),   # closed
    (255, 215, 80),   # wide open
    (255, 170, 185),  # in love
    (175, 220, 120),  # dizzy
    (150, 200, 245),  # sad
]


def eyes(kind):
    lx, rx, y = 8.5, 15.5, 9.8
    if kind == 0:
        return [(circle(lx, y, 1.5), INK), (circle(rx, y, 1.5), INK)]
    if kind == 1:
        return [(arc(lx, y + 1.2, 2.1, 200, 340, 1.3), INK), (arc(rx, y + 1.2, 2.1, 200, 340, 1.3), INK)]
    if kind == 2:
        return [(circle(lx, y, 1.5), INK), (arc(rx, y - 0.8, 2.0, 20, 160, 1.3), INK)]
    if kind == 3:
        return [(segment(lx - 2, y, lx + 2, y, 1.3), INK), (segment(rx - 2, y, rx + 2, y, 1.3), INK)]
    if kind == 4:
        out = []
        for cx in (lx, rx):
            out += [(circle(cx, y - 0.3, 2.7), INK), (circle(cx, y - 0.3, 2.0), WHITE),
                    (circle(cx + 0.4, y, 1.1), INK)]
        return out
    if kind == 5:
        return [(heart(lx, y, 2.0), (225, 30, 70)), (heart(rx, y, 2.0), (225, 30, 70))]
    if kind == 6:
        out = []
        for cx in (lx, rx):
            out += [(segment(cx - 1.6, y - 1.6, cx + 1.6, y + 1.6, 1.2), INK),
                    (segment(cx - 1.6, y + 1.6, cx + 1.6, y - 1.6, 1.2), INK)]
        return out
    return [(circle(lx, y + 0.5, 1.4), INK), (circle(rx, y + 0.5, 1.4), INK),
            (segment(lx - 2.2, y - 2.0, lx + 1.5, y - 3.2, 1.1), INK),
            (segment(rx + 2.2, y - 2.0, rx - 1.5, y - 3.2, 1.1), INK),
            (ellipse(lx - 0.8, y + 4.0, 1.1, 1.7), (70, 150, 240))]


def mouth(kind):
    if kind == 0:
        return [(arc(12, 12.5, 5.2, 30, 150, 1.4), INK)]
    if kind == 1:
        d = both(circle(12, 14, 5.2), below(14))
        return [(d, MOUTH), (both(d, above(15.4)), WHITE)]
    if kind == 2:
        return [(ellipse(12, 16.8, 2.2, 2.6), MOUTH)]
    if kind == 3:
        return [(segment(8.5, 16.8, 15.5, 16.8, 1.4), INK)]
    if kind == 4:
        return [(arc(12, 21.5, 5.0, 220, 320, 1.4), INK)]
    if kind == 5:
        return [(both(ellipse(13.6, 17.6, 2.1, 2.4), below(16.0)), PINK),
                (arc(12, 12.0, 5.2, 30, 150, 1.4), INK)]
    if kind == 6:
        def wavy(x, y):
            return 7.5 <= x <= 16.5 and abs(y - (16.8 + 0.9 * math.sin((x - 7.5) * math.pi / 2.25))) <= 0.7
        return [(wavy, INK)]
    if kind == 7:
        return [(arc(12, 13.6, 3.2, 40, 140, 1.3), INK)]
    if kind == 8:
        box = rounded_rect(7.5, 14.6, 16.5, 19.0, 1.6)
        inner = rounded_rect(8.2, 15.3, 15.8, 18.3, 1.1)
        return [(box, INK), (inner, WHITE), (both(box, lambda x, y: abs(y - 16.8) <= 0.35), INK)]
    if kind == 9:
        return [(ring(13, 16.8, 1.4, 1.1), MOUTH)]
    if kind == 10:
        return [(ellipse(12, 17.2, 3.0, 3.4), MOUTH), (ellipse(12, 18.4, 1.8, 1.4), (200, 80, 80))]
    if kind == 11:
        return [(arc(13.2, 11.5, 5.0, 35, 100, 1.4), INK)]
    if kind == 12:
        return [(both(circle(12, 20.0, 3.8), above(20.0)), MOUTH)]
    if kind == 13:
        return [(arc(10.1, 15.6, 1.9, 0, 180, 1.2), INK), (arc(13.9, 15.6, 1.9, 0, 180, 1.2), INK)]
    d = both(circle(12, 13.6, 5.4), below(13.6))
    return [(d, MOUTH), (both(d, ellipse(12, 18.6, 3.0, 1.8)), PINK)]


def emoticon(n):
    row, col = divmod(n - 1, 15)
    base = ROW_COLOURS[row]
    layers = [(circle(12, 12, 11.0), darker(base)),
              (circle(12, 12, 10.0), shade(base, 8.5, 7.5, 15.0))]
    if row in (1, 5):
        layers += [(ellipse(6.3, 14.3, 1.8, 1.1), BLUSH), (ellipse(17.7, 14.3, 1.8, 1.1), BLUSH)]
    layers += eyes(row) + mouth(col)
    return render(24, 24, layers)


def face_name(n):
    return "%02d.Gif" % n


def face_page():
    cells = []
    for row in range(8):
        line = []
        for col in range(15):
            name = face_name(row * 15 + col + 1)
            line.append('<td><a href="%s"><img src="%s" width="24" height="24" alt="%s" '
                        'border="0"></a></td>' % (name, name, name))
        cells.append("<tr>" + "".join(line) + "</tr>")
    return ("<html>\n<head><meta charset=\"utf-8\"><title>Face</title></head>\n"
            "<body style=\"margin:0px;border:none;background:#ffffff\">\n"
            "<table align=\"center\" cellspacing=\"1\" cellpadding=\"2\" border=\"0\" bgcolor=\"#e4e8f0\">\n"
            + "\n".join(cells) + "\n</table>\n</body>\n</html>\n")


# --- heads --------------------------------------------------------------

def head_layers(woman):
    skin = (250, 212, 175)
    hair = (95, 55, 30) if woman else (60, 45, 35)
    shirt = (215, 70, 120) if woman else (45, 110, 200)
    layers = []
    if woman:
        layers.append((both(ellipse(24, 22, 13.0, 15.0), above(33)), darker(hair, 0.85)))
    layers += [
        (both(ellipse(24, 48, 19.0, 14.5), above(47.5)), shade(shirt, 16, 36, 22)),
        (both(ellipse(24, 35.5, 5.0, 3.0), below(34)), darker(skin, 0.9)),
        (ellipse(24, 20, 10.0, 11.5), shade(skin, 20, 14, 16)),
    ]
    if woman:
        fringe = both(ellipse(24, 15.5, 11.0, 8.5), above(16.5))
        layers.append((lambda x, y: fringe(x, y) and not ellipse(30, 18, 7.5, 4.0)(x, y), hair))
    else:
        layers.append((both(ellipse(24, 14.5, 10.6, 7.5), above(14.5)), hair))
        layers.append((both(ellipse(24, 14.5, 10.6, 3.2), below(14.4)), hair))
    layers += [(circle(20, 21, 1.3), INK), (circle(28, 21, 1.3), INK),
               (arc(24, 23.5, 3.6, 40, 140, 1.2), (170, 80, 70))]
    return layers


def head(woman):
    return render(48, 48, head_layers(woman))


def scaled(layers, k):
    """The same drawing k times larger."""
    def shape(f):
        return lambda x, y: f(x / k, y / k)

    def colour(c):
        return (lambda x, y: c(x / k, y / k)) if callable(c) else c
    return [(shape(f), colour(c)) for f, c in layers]


def expert_photo(woman):
    """A demo expert's photo, 128 x 128: the head on a light background."""
    background = (rounded_rect(0, 0, 48, 48, 0), (228, 236, 246))
    return render(128, 128, scaled([background] + head_layers(woman), 128 / 48))


def offline(pixels):
    """A contact who is away: grey and lighter, same outline."""
    out = []
    for row in pixels:
        line = []
        for r, g, b, a in row:
            grey = round(0.3 * r + 0.59 * g + 0.11 * b)
            line.append((round(grey * 0.6 + 90),) * 3 + (a,))
        out.append(line)
    return out


# --- sounds -------------------------------------------------------------

RATE = 22050


def tone(freq, start, length, gain, decay):
    return (freq, start, length, gain, decay)


def write_wav(path, notes, total):
    n = int(RATE * total)
    buf = [0.0] * n
    for freq, start, length, gain, decay in notes:
        s0 = int(start * RATE)
        for i in range(int(length * RATE)):
            if s0 + i >= n:
                break
            t = i / RATE
            env = min(1.0, t / 0.006) * math.exp(-t * decay)
            v = (math.sin(2 * math.pi * freq * t) + 0.28 * math.sin(4 * math.pi * freq * t)
                 + 0.08 * math.sin(6 * math.pi * freq * t))
            buf[s0 + i] += gain * env * v
    peak = max(1e-9, max(abs(v) for v in buf))
    k = 0.55 / peak
    fade = int(0.01 * RATE)
    frames = bytearray()
    for i, v in enumerate(buf):
        if i >= n - fade:
            v *= (n - i) / fade
        frames += struct.pack("<h", round(v * k * 32767))
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(bytes(frames))


SOUNDS = {
    # a soft two-note chime for the room's public channel
    "PubMes.wav": ([tone(1318.5, 0.0, 0.35, 1.0, 11), tone(987.8, 0.09, 0.35, 0.9, 10)], 0.5),
    # three quick rising notes: someone talks to you inside a room
    "RoomMes.wav": ([tone(880.0, 0.0, 0.2, 0.9, 14), tone(1108.7, 0.07, 0.2, 0.9, 14),
                     tone(1318.5, 0.14, 0.3, 1.0, 10)], 0.5),
    # a marked double bell for a trading instruction
    "CmdMes.wav": ([tone(1046.5, 0.0, 0.25, 1.0, 9), tone(1568.0, 0.0, 0.25, 0.4, 12),
                    tone(1046.5, 0.22, 0.35, 1.0, 8), tone(1568.0, 0.22, 0.35, 0.4, 11)], 0.65),
    # ding-dong for a one-to-one message
    "IMMes.wav": ([tone(1174.7, 0.0, 0.3, 1.0, 8), tone(880.0, 0.16, 0.45, 1.0, 7)], 0.65),
    # a calm rising arpeggio for notices
    "Notice.wav": ([tone(523.3, 0.0, 0.5, 0.8, 6), tone(659.3, 0.1, 0.5, 0.8, 6),
                    tone(784.0, 0.2, 0.5, 0.8, 6), tone(1046.5, 0.3, 0.6, 0.9, 5)], 0.95),
}


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(os.path.abspath(__file__)), "..", "data")
    images = os.path.join(root, "images")
    faces = os.path.join(images, "face")
    sounds = os.path.join(root, "Sound")
    for d in (faces, sounds):
        os.makedirs(d, exist_ok=True)
    for n in range(1, 121):
        write_gif(os.path.join(faces, face_name(n)), emoticon(n))
    with open(os.path.join(faces, "Face.html"), "w", encoding="utf-8", newline="\n") as f:
        f.write(face_page())
    man, woman = head(False), head(True)
    write_png(os.path.join(images, "Man.Png"), man)
    write_png(os.path.join(images, "Man_.Png"), offline(man))
    write_png(os.path.join(images, "WoMan.Png"), woman)
    write_png(os.path.join(images, "WoMan_.Png"), offline(woman))
    for name, (notes, total) in SOUNDS.items():
        write_wav(os.path.join(sounds, name), notes, total)
    # The demo's expert photos, named as the CRM names them (the expert's
    # number): 1 and 3 are men, 2 a woman.
    experts = os.path.join(root, "demo", "expert")
    os.makedirs(experts, exist_ok=True)
    for no, woman in ((1, False), (2, True), (3, False)):
        write_png(os.path.join(experts, "%d.png" % no), expert_photo(woman))


if __name__ == "__main__":
    main()
