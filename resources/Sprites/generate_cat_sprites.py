#!/usr/bin/env python3
"""Draws the cat companion's four sprite sheets.

The cat is drawn once, procedurally, as pixel art on a 32 x 32 grid of
palette keys ("fur", "outline", "eye", ...). Each action is a list of poses,
one per frame; a pose says where the body, head, paws and tail are and what
the face shows. The cream sheet is written first; the orange, grey and white
sheets are the same frames with the fur keys mapped to other colours.

Sheet layout: one action per row from the top, frames from the left, 32 x 32
pixels each, transparent background. The cream sheet holds all 22 actions,
the other colours the first 18.

Run it in this folder (python3 only, no other modules):

    python3 generate_cat_sprites.py            # writes the four PNGs
    python3 generate_cat_sprites.py --preview  # also writes /tmp/cat-preview-*.png (not upscaled)
"""

import math
import os
import struct
import sys
import zlib

sys.dont_write_bytecode = True  # nothing but the sheets is written beside the script
from generate_cat_drawing import *  # noqa: F401,F403 (the drawing primitives and props)

# Frame counts per action row; the sheet rows follow this order.
ACTIONS = [
    ("idle", 10),
    ("idle blink", 10),
    ("sleeping", 4),
    ("dance", 4),
    ("sleepy", 8),
    ("excited", 12),
    ("lying down", 12),
    ("sad", 9),
    ("crying", 4),
    ("box - peek out", 12),
    ("box - lying down", 4),
    ("box - wag tail", 4),
    ("surprised", 12),
    ("eating", 15),
    ("waiting", 6),
    ("refusing", 13),
    ("angry", 9),
    ("shy", 12),
    ("disdain", 4),
    ("licking", 11),
    ("sick - IV drip", 5),
    ("sick - fever", 4),
]

# Colours shared by every cat.
COMMON = {
    "eye": (44, 34, 40),
    "glint": (255, 255, 255),
    "ear": (240, 156, 168),
    "nose": (232, 110, 134),
    "mouth": (92, 52, 56),
    "tongue": (236, 104, 124),
    "blush": (248, 150, 160),
    "flush": (236, 84, 84),
    "tear": (112, 184, 244),
    "tearlight": (200, 232, 255),
    "mark": (222, 48, 48),
    "zzz": (120, 150, 220),
    "note": (120, 110, 200),
    "box": (200, 150, 94),
    "boxdark": (150, 100, 58),
    "boxlight": (226, 186, 132),
    "boxline": (96, 62, 36),
    "bowl": (84, 150, 214),
    "bowldark": (40, 88, 150),
    "food": (170, 104, 64),
    "pole": (150, 156, 168),
    "poledark": (88, 92, 104),
    "bag": (214, 236, 250),
    "bagline": (110, 140, 170),
    "drip": (150, 210, 250),
    "tape": (250, 250, 250),
    "thermo": (246, 246, 246),
    "thermored": (226, 56, 56),
    "ice": (160, 214, 250),
    "iceline": (70, 130, 190),
    "sweat": (140, 200, 250),
    "dots": (110, 110, 130),
    "spark": (250, 200, 60),
}

# The fur of each colour: the palette swap.
FUR = {
    "cream": {
        "outline": (92, 60, 42),
        "fur": (244, 218, 174),
        "shade": (216, 180, 130),
        "light": (255, 246, 226),
        "stripe": (222, 176, 118),
    },
    "orange": {
        "outline": (96, 46, 20),
        "fur": (242, 152, 64),
        "shade": (210, 112, 42),
        "light": (255, 228, 192),
        "stripe": (204, 102, 34),
    },
    "grey": {
        "outline": (44, 46, 56),
        "fur": (152, 158, 170),
        "shade": (118, 124, 138),
        "light": (224, 228, 234),
        "stripe": (112, 118, 132),
    },
    "white": {
        "outline": (86, 84, 96),
        "fur": (248, 247, 244),
        "shade": (214, 212, 216),
        "light": (255, 255, 255),
        "stripe": (228, 226, 230),
    },
}

SHEETS = [
    ("CatActionsSprite.png", "cream", 22),
    ("CatOrangeSprite.png", "orange", 18),
    ("CatGreySprite.png", "grey", 18),
    ("CatWhiteSprite.png", "white", 18),
]


# ---------------------------------------------------------------- actions


def frames_for(name, count):
    out = []
    for i in range(count):
        out.append(frame(name, i, count))
    return out


def sway(i, n, amp=1.0):
    return amp * math.sin(2 * math.pi * i / n)


def frame(name, i, n):
    if name in ("idle", "idle blink"):
        breathe = 1 if i in (3, 4, 5, 6) else 0
        eyes = "open"
        if name == "idle blink":
            eyes = {6: "half", 7: "closed", 8: "half"}.get(i, "open")
        p = pose(eyes=eyes, hy=breathe, stretch=0, tail=sway(i, n))
        return draw_cat(p)

    if name == "sleeping":
        rise = [0, 0, 1, 1][i]
        p = pose(body="curl", eyes="closed", mouth="w", ears="up", dy=-rise, hy=0, tail=-1 + 0.3 * rise,
                 paw_l="forward", paw_r="forward")
        c = draw_cat(p)
        draw_zzz(c, i)
        return c

    if name == "dance":
        side = [-1, 0, 1, 0][i]
        p = pose(dx=side, dy=-abs(side) + 1 - 1, hx=side, eyes="happy", mouth="open",
                 paw_l="wave" if side < 0 else "up", paw_r="wave" if side > 0 else "up", tail=side)
        c = draw_cat(p)
        draw_note(c, 24 if side <= 0 else 1, 3 + (i % 2))
        return c

    if name == "sleepy":
        seq = [("half", 0, 0, "up"), ("half", 1, 0, "up"), ("closed", 2, 0, "droop"), ("closed", 3, 0, "droop"),
               ("wide", 0, 0, "perk"), ("look_l", 0, -1, "up"), ("look_r", 0, 1, "up"), ("half", 1, 0, "up")]
        eyes, droop, look, ears = seq[i]
        p = pose(eyes=eyes, hy=droop, hx=look, ears=ears, mouth="w" if droop < 2 else "o", tail=-0.5)
        return draw_cat(p)

    if name == "excited":
        hop = [0, -1, -2, -3, -2, -1, 0, -1, -2, -3, -2, -1][i]
        wave_up = i % 4 < 2
        p = pose(dy=hop, eyes="wide" if i % 6 < 4 else "happy", mouth="open", ears="perk",
                 paw_r="wave" if wave_up else "up", paw_l="up" if hop < -2 else "down", tail=sway(i, 6))
        c = draw_cat(p)
        if i % 3 == 0:
            draw_sparkle(c, 25, 5)
        if i % 3 == 1:
            draw_sparkle(c, 3, 8)
        return c

    if name == "lying down":
        eyes = {5: "half", 6: "closed", 7: "half"}.get(i, "open")
        tail = [0, 0.5, 1, 0.5, 0, -0.5, -1, -0.5, 0, 0.5, 1, 0.5][i]
        p = pose(body="loaf", eyes=eyes, tail=tail, paw_l="forward", paw_r="forward", hy=(1 if i in (4, 5, 6) else 0))
        return draw_cat(p)

    if name == "sad":
        low = [0, 1, 2, 3, 3, 3, 3, 2, 1][i]
        p = pose(hy=low, eyes="sad" if i not in (4, 5) else "closed", ears="droop" if low >= 2 else "back",
                 mouth="frown", tail=-1, dy=0)
        return draw_cat(p)

    if name == "crying":
        p = pose(hy=2, eyes="squeeze", ears="droop", mouth="open", tail=-1, dy=(i % 2))
        c = draw_cat(p)
        draw_tears(c, p, i)
        return c

    if name == "box - peek out":
        # the cat rises out of the box, looks left and right, ducks a little
        rise = [10, 8, 6, 4, 3, 2, 1, 1, 1, 1, 2, 1][i]
        eyes = ["open", "open", "open", "look_l", "look_l", "open", "look_r", "look_r", "open", "happy", "open",
                "open"][i]
        p = pose(dy=rise, eyes=eyes, ears="perk" if i in (2, 3, 4) else "up", tail_out=False,
                 paw_l="down" if rise > 2 else "hidden", paw_r="down" if rise > 2 else "hidden")
        c = Canvas()
        draw_box_back(c, 20)
        cat = draw_cat(p)
        c.paste(cat)
        if rise <= 2:  # paws on the rim
            for x in (6, 18):
                c.rect(x, 18, x + 2, 19, "fur")
                c.rect(x - 1, 18, x - 1, 19, "outline")
                c.rect(x + 3, 18, x + 3, 19, "outline")
                c.rect(x, 17, x + 2, 17, "outline")
        draw_box_front(c, 20)
        if rise <= 2:
            for x in (6, 18):
                c.rect(x, 19, x + 2, 20, "fur")
                c.rect(x - 1, 19, x - 1, 20, "outline")
                c.rect(x + 3, 19, x + 3, 20, "outline")
                c.set(x + 1, 20, "shade")
        return c

    if name == "box - lying down":
        breathe = [0, 0, 1, 1][i]
        p = pose(dy=1 + breathe, eyes="closed" if i < 3 else "half", ears="up", tail_out=False,
                 paw_l="hidden", paw_r="hidden")
        c = Canvas()
        draw_box_back(c, 20)
        c.paste(draw_cat(p))
        draw_box_front(c, 20, flaps=False)
        # paws and chin resting on the rim
        for x in (4, 19):
            c.rect(x, 18, x + 3, 19, "fur")
            c.rect(x, 17, x + 3, 17, "outline")
            c.rect(x - 1, 18, x - 1, 19, "outline")
            c.rect(x + 4, 18, x + 4, 19, "outline")
        if i == 3 or i == 1:
            draw_zzz_small(c, i)
        return c

    if name == "box - wag tail":
        wag = [-1, 0, 1, 0][i]
        p = pose(dy=1, eyes="happy" if i % 2 else "open", tail_out=False, paw_l="hidden", paw_r="hidden")
        c = Canvas()
        draw_box_back(c, 20)
        # tail behind the box, sticking up on the right and wagging
        tail = Canvas()
        tip = (26 + 3 * wag, 9)
        tail.stroke([(21, 22), (24, 18), (tip[0] - wag, 13), tip], 1.2, "fur")
        tail.outline("outline", CAT_KEYS)
        c.paste(tail)
        c.paste(draw_cat(p))
        draw_box_front(c, 20)
        return c

    if name == "surprised":
        seq = [
            dict(),
            dict(eyes="wide", ears="perk", mouth="o"),
            dict(eyes="wide", ears="perk", mouth="o", dy=-2, fluff=True, tail=1),
            dict(eyes="wide", ears="perk", mouth="o", dy=-3, fluff=True, tail=1),
            dict(eyes="wide", ears="perk", mouth="o", dy=-2, fluff=True, tail=1, dx=-1),
            dict(eyes="wide", ears="perk", mouth="o", dy=0, fluff=True, tail=1, dx=1),
            dict(eyes="wide", ears="perk", mouth="o", dy=0, fluff=True, tail=0.5, dx=-1),
            dict(eyes="wide", ears="perk", mouth="o", dy=0, fluff=True, tail=0.5, dx=1),
            dict(eyes="wide", ears="up", mouth="o", tail=0.5),
            dict(eyes="open", ears="up", mouth="o"),
            dict(eyes="open", ears="up", mouth="w"),
            dict(),
        ][i]
        p = pose(**seq)
        c = draw_cat(p)
        if 1 <= i <= 7:
            draw_exclaim(c, 24, 1 + (1 if i in (3,) else 0))
        return c

    if name == "eating":
        # head down into the bowl and up again while chewing
        down = [0, 1, 2, 3, 3, 3, 2, 3, 3, 3, 2, 1, 0, 0, 0][i]
        chew = i in (4, 8, 12, 13)
        food = 4 - (i * 4) // n
        p = pose(hy=down, hx=1 + down // 2, eyes="closed" if down >= 3 else "happy",
                 mouth="open" if chew else ("w" if down < 3 else "o"), tail=sway(i, 8, 0.6))
        c = draw_cat(p)
        draw_bowl(c, max(food, 1))
        return c

    if name == "waiting":
        tap = [0, 1, 0, 1, 0, 1][i]
        p = pose(eyes="look_r" if i < 3 else "open", tail=-1 + tap * 1.2, mouth="w", hy=0)
        c = draw_cat(p)
        draw_dots(c, 1 + i % 3)
        return c

    if name == "refusing":
        shake = [0, -2, 0, 2, 0, -2, 0, 2, 0, -1, 0, 1, 0][i]
        p = pose(hx=shake, eyes="squeeze" if i < 10 else "closed", mouth="flat", ears="back",
                 paw_r="up" if 1 <= i <= 9 else "down", tail=-shake / 2)
        return draw_cat(p)

    if name == "angry":
        shake = [0, -1, 1, -1, 1, -1, 1, 0, 0][i]
        p = pose(dx=shake, eyes="angry", ears="back", mouth="frown", flush=i >= 1, fluff=True, tail=1,
                 dy=-1 if i in (3, 4) else 0)
        c = draw_cat(p)
        if i >= 2:
            draw_anger_mark(c, 21 + (i % 2), 2)
        return c

    if name == "shy":
        # blushes, hides behind the paws, then stretches up
        seq = [
            dict(blush=True, eyes="open"),
            dict(blush=True, eyes="happy"),
            dict(blush=True, eyes="happy", paw_l="face"),
            dict(blush=True, eyes="happy", paw_l="face", paw_r="face"),
            dict(blush=True, eyes="closed", paw_l="face", paw_r="face", hx=-1),
            dict(blush=True, eyes="closed", paw_l="face", paw_r="face", hx=1),
            dict(blush=True, eyes="happy", paw_l="face", paw_r="face"),
            dict(blush=True, eyes="happy", stretch=1, paw_l="up", paw_r="up"),
            dict(blush=True, eyes="closed", stretch=2, paw_l="wave", paw_r="wave", mouth="o"),
            dict(blush=True, eyes="closed", stretch=2, paw_l="wave", paw_r="wave", mouth="o"),
            dict(blush=True, eyes="happy", stretch=1, paw_l="up", paw_r="up"),
            dict(blush=True, eyes="happy"),
        ][i]
        p = pose(tail=sway(i, n, 0.5), **seq)
        return draw_cat(p)

    if name == "disdain":
        p = pose(hy=1, hx=[0, 1, 1, 0][i], eyes="flat", mouth="flat", ears="back" if i >= 1 else "up",
                 tail=[0, -0.5, -1, -0.5][i])
        return draw_cat(p)

    if name == "licking":
        seq = [
            dict(),
            dict(paw_r="up"),
            dict(paw_r="mouth", hy=1),
            dict(paw_r="mouth", hy=1, mouth="tongue", eyes="closed"),
            dict(paw_r="mouth", hy=2, mouth="tongue", eyes="closed"),
            dict(paw_r="mouth", hy=1, mouth="tongue", eyes="closed"),
            dict(paw_r="mouth", hy=2, mouth="tongue", eyes="closed"),
            dict(paw_r="mouth", hy=1, mouth="w", eyes="happy"),
            dict(paw_r="face", hy=1, hx=1, eyes="closed"),
            dict(paw_r="face", hy=0, hx=1, eyes="closed"),
            dict(mouth="w", eyes="happy"),
        ][i]
        p = pose(tail=sway(i, n, 0.5), **seq)
        return draw_cat(p)

    if name == "sick - IV drip":
        p = pose(eyes="half", ears="droop", mouth="frown", tail=-1, hy=1 if i in (2, 3) else 0, dx=-2)
        c = draw_cat(p)
        # a plaster on the paw where the tube goes in
        c.rect(15, 28, 17, 29, "tape")
        draw_drip_stand(c, i)
        return c

    if name == "sick - fever":
        p = pose(eyes="spiral", ears="droop", mouth="w", flush=True, tail=-1, dx=(i % 2) * 0 , hy=1)
        c = draw_cat(p)
        draw_ice_pack(c, p, i)
        draw_thermometer(c, p)
        draw_sweat(c, p, i)
        return c

    raise ValueError(name)


def draw_zzz_small(c, phase):
    glyph = Z_GLYPH
    x, y = 22, 6 - phase
    for gx, gy in glyph:
        c.set(x + gx, y + gy, "zzz")


# ---------------------------------------------------------------- output


def write_png(path, width, height, rgba_rows):
    raw = b"".join(b"\x00" + bytes(row) for row in rgba_rows)

    def chunk(tag, data):
        body = tag + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 9))
    png += chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


def render_sheet(frames_by_row, colour):
    palette = dict(COMMON)
    palette.update(FUR[colour])
    columns = max(len(row) for row in frames_by_row)
    width, height = columns * SIZE, len(frames_by_row) * SIZE
    rows = [[0] * (width * 4) for _ in range(height)]
    for r, frames in enumerate(frames_by_row):
        for col, c in enumerate(frames):
            for y in range(SIZE):
                for x in range(SIZE):
                    key = c.p[y][x]
                    if key is None:
                        continue
                    red, green, blue = palette[key]
                    i = ((col * SIZE) + x) * 4
                    rows[r * SIZE + y][i:i + 4] = [red, green, blue, 255]
    return width, height, rows


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    frames_by_row = [frames_for(name, count) for name, count in ACTIONS]
    assert sum(len(f) for f in frames_by_row) == 184
    for file_name, colour, rows in SHEETS:
        width, height, pixels = render_sheet(frames_by_row[:rows], colour)
        write_png(os.path.join(here, file_name), width, height, pixels)
        if "--preview" in sys.argv:
            write_png("/tmp/cat-preview-%s.png" % colour, width, height, pixels)
        print("wrote", file_name, width, "x", height)


if __name__ == "__main__":
    main()
