"""The cat companion's drawing: the canvas of palette keys, the cat's body,
head, face and tail from a pose, and the props some actions show.
generate_cat_sprites.py puts these drawings together into frames and sheets.
"""

import math

SIZE = 32

CAT_KEYS = {"fur", "shade", "light", "stripe", "ear"}

# ---------------------------------------------------------------- canvas


class Canvas:
    def __init__(self):
        self.p = [[None] * SIZE for _ in range(SIZE)]

    def get(self, x, y):
        if 0 <= x < SIZE and 0 <= y < SIZE:
            return self.p[y][x]
        return None

    def set(self, x, y, key):
        x, y = int(round(x)), int(round(y))
        if 0 <= x < SIZE and 0 <= y < SIZE:
            self.p[y][x] = key

    def rect(self, x0, y0, x1, y1, key):
        for y in range(int(y0), int(y1) + 1):
            for x in range(int(x0), int(x1) + 1):
                self.set(x, y, key)

    def ellipse(self, cx, cy, rx, ry, key, only=None):
        for y in range(SIZE):
            for x in range(SIZE):
                dx = (x + 0.5 - cx) / rx
                dy = (y + 0.5 - cy) / ry
                if dx * dx + dy * dy <= 1.0:
                    if only is None or self.p[y][x] in only:
                        self.p[y][x] = key

    def poly(self, pts, key, only=None):
        n = len(pts)
        for y in range(SIZE):
            for x in range(SIZE):
                px, py = x + 0.5, y + 0.5
                inside = False
                j = n - 1
                for i in range(n):
                    xi, yi = pts[i]
                    xj, yj = pts[j]
                    if (yi > py) != (yj > py):
                        xcross = xi + (py - yi) * (xj - xi) / (yj - yi)
                        if px < xcross:
                            inside = not inside
                    j = i
                if inside and (only is None or self.p[y][x] in only):
                    self.p[y][x] = key

    def line(self, x0, y0, x1, y1, key):
        x0, y0, x1, y1 = int(round(x0)), int(round(y0)), int(round(x1)), int(round(y1))
        dx, dy = abs(x1 - x0), -abs(y1 - y0)
        sx = 1 if x0 < x1 else -1
        sy = 1 if y0 < y1 else -1
        err = dx + dy
        while True:
            self.set(x0, y0, key)
            if x0 == x1 and y0 == y1:
                break
            e2 = 2 * err
            if e2 >= dy:
                err += dy
                x0 += sx
            if e2 <= dx:
                err += dx
                y0 += sy

    def stroke(self, pts, radius, key, steps=40):
        """A thick quadratic or cubic curve through control points."""
        for i in range(steps + 1):
            t = i / steps
            x, y = bezier(pts, t)
            self.ellipse(x, y, radius, radius, key)

    def outline(self, key, around):
        """Rings every shape made of `around` keys with `key` (4-neighbours)."""
        marks = []
        for y in range(SIZE):
            for x in range(SIZE):
                if self.p[y][x] is not None:
                    continue
                for nx, ny in ((x - 1, y), (x + 1, y), (x, y - 1), (x, y + 1)):
                    if self.get(nx, ny) in around:
                        marks.append((x, y))
                        break
        for x, y in marks:
            self.p[y][x] = key

    def shift(self, dx, dy):
        out = Canvas()
        for y in range(SIZE):
            for x in range(SIZE):
                if self.p[y][x] is not None:
                    out.set(x + dx, y + dy, self.p[y][x])
        return out

    def paste(self, other):
        for y in range(SIZE):
            for x in range(SIZE):
                if other.p[y][x] is not None:
                    self.p[y][x] = other.p[y][x]


def bezier(pts, t):
    while len(pts) > 1:
        pts = [((1 - t) * a[0] + t * b[0], (1 - t) * a[1] + t * b[1]) for a, b in zip(pts, pts[1:])]
    return pts[0]


# ---------------------------------------------------------------- the cat


def pose(**kw):
    p = {
        "body": "sit",     # sit, loaf, curl, hidden
        "dx": 0, "dy": 0,  # whole cat
        "hx": 0, "hy": 0,  # head, relative to the body
        "ears": "up",      # up, back, droop, perk
        "eyes": "open",    # open, closed, half, happy, wide, sad, angry, look_l, look_r, squeeze, spiral, flat
        "mouth": "w",      # w, o, open, frown, flat, tongue, none
        "blush": False,
        "flush": False,
        "tears": None,     # frame phase of the tears, or None
        "paw_l": "down",   # down, up, wave, face, mouth, forward
        "paw_r": "down",
        "tail": 0.0,       # -1 .. 1, the tail tip's swing
        "tail_out": True,
        "stretch": 0,      # extra height of the body (sitting up tall)
        "fluff": False,    # puffed fur (angry, surprised)
    }
    p.update(kw)
    return p


HEAD_X, HEAD_Y = 13, 14
BODY_X, BODY_Y = 13, 24


def draw_tail(c, p, base):
    bx, by = base
    s = p["tail"]
    r = 1.6 if p["fluff"] else 1.1
    if p["body"] == "sit":
        tip = (25 + 2.5 * s, 17 - 1.5 * abs(s))
        c.stroke([(bx, by), (bx + 6, by + 1), (tip[0] + 1, by - 3), tip], r, "fur")
        c.ellipse(tip[0], tip[1], r + 0.2, r + 0.2, "fur")
    elif p["body"] in ("loaf", "curl"):
        tip = (28 + 1.0 * s, 23 - 3.5 * (s + 1) / 2)
        c.stroke([(bx, by), (bx + 4, by + 1), (tip[0], by), tip], r, "fur")


def draw_body(c, p):
    ox, oy = p["dx"], p["dy"]
    kind = p["body"]
    if kind == "sit":
        st = p["stretch"]
        if p["tail_out"]:
            draw_tail(c, p, (BODY_X + 4 + ox, BODY_Y + 4 + oy))
        c.ellipse(BODY_X + ox, BODY_Y + oy - st / 2, 6.6, 6.2 + st / 2, "fur")
        # haunches
        c.ellipse(BODY_X - 4 + ox, BODY_Y + 3.5 + oy, 3.2, 2.8, "fur")
        c.ellipse(BODY_X + 4 + ox, BODY_Y + 3.5 + oy, 3.2, 2.8, "fur")
    elif kind == "loaf":
        if p["tail_out"]:
            draw_tail(c, p, (BODY_X + 9 + ox, BODY_Y + 4 + oy))
        c.ellipse(BODY_X + 3 + ox, BODY_Y + 1.5 + oy, 10, 4.8, "fur")
    elif kind == "curl":  # curled up on its side; the tail wraps round the front (drawn later)
        c.ellipse(BODY_X + 3 + ox, BODY_Y + 1 + oy, 9.5, 5.0, "fur")
        c.ellipse(BODY_X + 9 + ox, BODY_Y + 1.5 + oy, 4.2, 4.6, "fur")  # the haunch


def head_center(p):
    if p["body"] in ("loaf", "curl"):
        return (HEAD_X - 3 + p["dx"] + p["hx"], HEAD_Y + 6 + p["dy"] + p["hy"])
    return (HEAD_X + p["dx"] + p["hx"], HEAD_Y + p["dy"] + p["hy"] - p["stretch"])


def draw_head_shape(c, p):
    hx, hy = head_center(p)
    c.ellipse(hx, hy + 0.5, 7.6, 6.2, "fur")
    # cheeks
    c.ellipse(hx - 5, hy + 2.5, 3, 2.4, "fur")
    c.ellipse(hx + 5, hy + 2.5, 3, 2.4, "fur")
    ears = p["ears"]
    if ears == "up":
        left = [(hx - 7.2, hy - 1.5), (hx - 6.2, hy - 8.5), (hx - 1.8, hy - 4.5)]
        right = [(hx + 1.8, hy - 4.5), (hx + 6.2, hy - 8.5), (hx + 7.2, hy - 1.5)]
    elif ears == "perk":
        left = [(hx - 7.2, hy - 1.5), (hx - 6.6, hy - 10), (hx - 1.8, hy - 4.5)]
        right = [(hx + 1.8, hy - 4.5), (hx + 6.6, hy - 10), (hx + 7.2, hy - 1.5)]
    elif ears == "back":  # flattened sideways, tips out
        left = [(hx - 7.0, hy - 1.0), (hx - 10.5, hy - 6.5), (hx - 3.0, hy - 5.0)]
        right = [(hx + 3.0, hy - 5.0), (hx + 10.5, hy - 6.5), (hx + 7.0, hy - 1.0)]
    else:  # droop: hanging out to the sides, tips down
        left = [(hx - 7.5, hy - 3.5), (hx - 11, hy + 0.5), (hx - 3.0, hy - 5.8)]
        right = [(hx + 3.0, hy - 5.8), (hx + 11, hy + 0.5), (hx + 7.5, hy - 3.5)]
    c.poly(left, "fur")
    c.poly(right, "fur")
    return left, right


def draw_paw(c, x, y, key="fur"):
    c.ellipse(x, y, 1.9, 1.5, key)


def paw_positions(p):
    """The front paws' centres, by their state."""
    ox, oy = p["dx"], p["dy"]
    hx, hy = head_center(p)
    out = {}
    for side, sign in (("paw_l", -1), ("paw_r", 1)):
        state = p[side]
        if p["body"] in ("loaf", "curl"):
            base = (hx + sign * 3 + 1, BODY_Y + 5 + oy)
        else:
            base = (BODY_X + sign * 2.6 + ox, BODY_Y + 5.6 + oy)
        if state == "down":
            out[side] = base
        elif state == "up":
            out[side] = (BODY_X + sign * 8.5 + ox, BODY_Y - 5 + oy)
        elif state == "wave":
            out[side] = (BODY_X + sign * 10 + ox, BODY_Y - 9 + oy)
        elif state == "face":
            out[side] = (hx + sign * 4.5, hy + 4)
        elif state == "mouth":
            out[side] = (hx + sign * 1.5, hy + 5)
        elif state == "forward":
            out[side] = (base[0], base[1] + 0.5)
        elif state == "hidden":
            pass
    return out


def draw_face(c, p):
    hx, hy = head_center(p)
    hx, hy = int(round(hx)), int(round(hy))
    ex_l, ex_r, ey = hx - 4, hx + 3, hy + 0  # left pixel of each 2-wide eye
    eyes = p["eyes"]

    def eye_open(x, y, look=0):
        c.rect(x, y, x + 1, y + 1, "eye")
        c.set(x + (1 if look > 0 else 0), y, "glint")

    if eyes in ("open", "look_l", "look_r", "sad", "angry"):
        look = {"look_l": -1, "look_r": 1}.get(eyes, 0)
        eye_open(ex_l + look, ey, look)
        eye_open(ex_r + look, ey, look)
        if eyes == "sad":
            c.set(ex_l - 1, ey - 1, "outline")
            c.set(ex_l, ey - 2, "outline")
            c.set(ex_r + 2, ey - 1, "outline")
            c.set(ex_r + 1, ey - 2, "outline")
        if eyes == "angry":
            c.line(ex_l - 1, ey - 2, ex_l + 2, ey - 1, "outline")
            c.line(ex_r - 1, ey - 1, ex_r + 2, ey - 2, "outline")
    elif eyes == "wide":
        for x in (ex_l - 1, ex_r):
            c.rect(x, ey - 1, x + 2, ey + 1, "eye")
            c.set(x, ey - 1, "glint")
            c.set(x + 2, ey + 1, "glint")
    elif eyes == "half":
        for x in (ex_l, ex_r):
            c.rect(x, ey + 1, x + 1, ey + 1, "eye")
            c.rect(x - 1, ey, x + 2, ey, "outline")
    elif eyes == "closed":
        for x in (ex_l, ex_r):
            c.rect(x - 1, ey + 1, x + 2, ey + 1, "outline")
    elif eyes == "happy":
        for x in (ex_l, ex_r):
            c.set(x - 1, ey + 1, "outline")
            c.set(x, ey, "outline")
            c.set(x + 1, ey, "outline")
            c.set(x + 2, ey + 1, "outline")
    elif eyes == "squeeze":  # > <
        c.set(ex_l - 1, ey - 1, "outline")
        c.set(ex_l, ey, "outline")
        c.set(ex_l + 1, ey, "outline")
        c.set(ex_l - 1, ey + 1, "outline")
        c.set(ex_r + 2, ey - 1, "outline")
        c.set(ex_r + 1, ey, "outline")
        c.set(ex_r, ey, "outline")
        c.set(ex_r + 2, ey + 1, "outline")
    elif eyes == "flat":  # unimpressed: lid over the top half, looking aside
        for x in (ex_l, ex_r):
            c.rect(x - 1, ey, x + 2, ey, "outline")
            c.set(x + 1, ey + 1, "eye")
            c.set(x + 2, ey + 1, "eye")
    elif eyes == "spiral":  # dizzy with fever
        for x in (ex_l, ex_r):
            c.set(x - 1, ey, "outline")
            c.set(x, ey + 1, "outline")
            c.set(x + 1, ey, "outline")
            c.set(x + 2, ey + 1, "outline")

    # nose and mouth
    m = p["mouth"]
    c.set(hx, hy + 2, "nose")
    c.set(hx - 1, hy + 2, "nose")
    if m == "w":
        c.set(hx - 2, hy + 3, "mouth")
        c.set(hx - 1, hy + 4, "mouth")
        c.set(hx, hy + 4, "mouth")
        c.set(hx + 1, hy + 3, "mouth")
    elif m == "o":
        c.rect(hx - 1, hy + 3, hx, hy + 4, "mouth")
    elif m == "open":
        c.rect(hx - 2, hy + 3, hx + 1, hy + 4, "mouth")
        c.set(hx - 1, hy + 4, "tongue")
        c.set(hx, hy + 4, "tongue")
    elif m == "frown":
        c.set(hx - 2, hy + 4, "mouth")
        c.set(hx - 1, hy + 3, "mouth")
        c.set(hx, hy + 3, "mouth")
        c.set(hx + 1, hy + 4, "mouth")
    elif m == "flat":
        c.rect(hx - 2, hy + 3, hx + 1, hy + 3, "mouth")
    elif m == "tongue":
        c.set(hx - 2, hy + 3, "mouth")
        c.set(hx + 1, hy + 3, "mouth")
        c.rect(hx - 1, hy + 3, hx, hy + 4, "tongue")
    if p["blush"]:
        c.rect(hx - 6, hy + 2, hx - 5, hy + 2, "blush")
        c.rect(hx + 4, hy + 2, hx + 5, hy + 2, "blush")
    if p["flush"]:  # hot red cheeks with a line of blush under each eye
        c.rect(hx - 7, hy + 2, hx - 5, hy + 3, "flush")
        c.rect(hx + 4, hy + 2, hx + 6, hy + 3, "flush")
        c.set(hx - 6, hy + 2, "blush")
        c.set(hx + 5, hy + 2, "blush")


def draw_cat(p):
    c = Canvas()
    draw_body(c, p)
    left, right = draw_head_shape(c, p)
    paws = paw_positions(p)
    for side in ("paw_l", "paw_r"):
        if side in paws and p[side] in ("down", "forward"):
            draw_paw(c, *paws[side])
        elif side in paws and p[side] in ("up", "wave"):
            # a raised arm grows out of the shoulder as part of the silhouette
            x, y = paws[side]
            sign = -1 if side == "paw_l" else 1
            c.stroke([(BODY_X + sign * 4.5 + p["dx"], BODY_Y - 1 + p["dy"]), (x, y)], 1.5, "fur", 12)
    c.outline("outline", CAT_KEYS)
    # the raised paws themselves sit in front, as mittens with their own outline
    raised = Canvas()
    for side in ("paw_l", "paw_r"):
        if side in paws and p[side] not in ("down", "forward"):
            x, y = paws[side]
            raised.ellipse(x, y, 1.9, 1.9, "fur")
    raised.outline("outline", CAT_KEYS)
    for side in ("paw_l", "paw_r"):
        if side in paws and p[side] in ("up", "wave"):
            x, y = paws[side]
            raised.set(int(x), int(y) + 1, "ear")  # a pink pad

    hx, hy = head_center(p)
    # inner ears
    for tri in (left, right):
        cx = sum(t[0] for t in tri) / 3
        cy = sum(t[1] for t in tri) / 3
        shrunk = [(cx + (t[0] - cx) * 0.45, cy + (t[1] - cy) * 0.45 + 0.4) for t in tri]
        c.poly(shrunk, "ear", only={"fur"})
    # tabby marks on the forehead and a light muzzle and chest
    ihx, ihy = int(round(hx)), int(round(hy))
    for x in (ihx - 2, ihx, ihx + 1):
        c.set(x if x != ihx + 1 else ihx + 1, ihy - 4, "stripe")
    c.set(ihx - 2, ihy - 5, "stripe")
    c.set(ihx + 1, ihy - 5, "stripe")
    c.set(ihx - 1, ihy - 4, "fur")
    c.ellipse(hx - 0.5, hy + 3.2, 3.2, 1.9, "light", only={"fur"})
    if p["body"] == "sit":
        c.ellipse(BODY_X + p["dx"], BODY_Y + 1 + p["dy"], 3.0, 3.6, "light", only={"fur"})
        # side stripes
        for yy in (BODY_Y - 1, BODY_Y + 2):
            c.set(BODY_X - 6 + p["dx"], yy + p["dy"], "stripe")
            c.set(BODY_X - 5 + p["dx"], yy + p["dy"], "stripe")
            c.set(BODY_X + 5 + p["dx"], yy + p["dy"], "stripe")
            c.set(BODY_X + 4 + p["dx"], yy + p["dy"], "stripe")
        # the seam between the front paws
        for side in ("paw_l", "paw_r"):
            if side in paws and p[side] == "down":
                x, y = paws[side]
                c.set(int(x), int(y) + 1, "shade")
    else:
        for xx in (BODY_X + 4, BODY_X + 7, BODY_X + 10):
            c.set(xx + p["dx"], BODY_Y + p["dy"] - 1, "stripe")
            c.set(xx + p["dx"], BODY_Y + p["dy"], "stripe")
    # chin shadow
    for x in range(ihx - 4, ihx + 4):
        if c.get(x, ihy + 6) == "fur" and c.get(x, ihy + 7) in ("fur", "light"):
            c.set(x, ihy + 6, "shade")
    draw_face(c, p)
    c.paste(raised)
    if p["body"] == "curl":
        ox, oy = p["dx"], p["dy"]
        s = p["tail"]
        tail = Canvas()
        tail.stroke([(BODY_X + 12 + ox, BODY_Y + 3 + oy), (BODY_X + 13 + ox, BODY_Y + 7 + oy),
                     (BODY_X + 2 + ox, BODY_Y + 6.5 + oy), (BODY_X - 5 + s + ox, BODY_Y + 5 + oy)], 1.1, "fur")
        tail.outline("outline", CAT_KEYS)
        for x in range(BODY_X - 4 + ox, BODY_X + 10 + ox, 3):  # rings on the tail
            for y in range(SIZE):
                if tail.get(x, y) == "fur":
                    tail.set(x, y, "stripe")
        c.paste(tail)
    return c


# ---------------------------------------------------------------- props


Z_GLYPH = [(0, 0), (1, 0), (2, 0), (3, 0), (2, 1), (1, 2), (0, 3), (1, 3), (2, 3), (3, 3)]


def draw_zzz(c, phase):
    # z's rising from the head to the upper right
    glyph = Z_GLYPH
    for i, (bx, by) in enumerate(((19, 12), (23, 7), (27, 2))):
        if (phase + i) % 4 == 3:
            continue
        ox = bx + (phase % 2)
        oy = by - (phase % 2)
        for gx, gy in glyph:
            c.set(ox + gx, oy + gy, "zzz")


def draw_tears(c, p, phase):
    hx, hy = head_center(p)
    hx, hy = int(round(hx)), int(round(hy))
    for x in (hx - 4, hx + 3):
        c.set(x, hy + 2, "tear")
        c.set(x + 1, hy + 2, "tear")
        y = hy + 3 + phase
        c.set(x, y, "tear")
        c.set(x, y + 1, "tearlight")
        y2 = hy + 3 + (phase + 2) % 4
        c.set(x + 1, y2, "tear")
    # a drop falling off each cheek
    for x in (hx - 7, hx + 6):
        c.set(x, hy + 3 + phase * 2, "tear")


def draw_box_back(c, top):
    c.rect(4, top - 1, 24, top, "boxdark")


def draw_box_front(c, top, flaps=True):
    c.rect(3, top, 25, 31, "box")
    c.rect(3, top, 25, top, "boxlight")
    c.rect(3, top, 3, 31, "boxline")
    c.rect(25, top, 25, 31, "boxline")
    c.rect(3, 31, 25, 31, "boxline")
    c.rect(3, top - 1, 25, top - 1, "boxline")
    c.rect(13, top + 2, 15, top + 4, "boxdark")  # tape label
    c.rect(14, top + 5, 14, 30, "boxdark")
    if flaps:
        c.poly([(3, top - 1), (0, top - 4), (1, top - 5), (5, top - 1)], "boxlight")
        c.line(0, top - 4, 3, top - 1, "boxline")
        c.line(1, top - 5, 5, top - 1, "boxline")
        c.poly([(23, top - 1), (27, top - 5), (28, top - 4), (25, top - 1)], "boxlight")
        c.line(27, top - 5, 23, top - 1, "boxline")
        c.line(28, top - 4, 25, top - 1, "boxline")


def draw_bowl(c, food_left):
    c.rect(18, 27, 29, 28, "bowl")
    c.rect(19, 29, 28, 29, "bowl")
    c.rect(20, 30, 27, 30, "bowldark")
    c.rect(18, 26, 29, 26, "bowldark")
    for i in range(food_left):
        c.set(20 + i * 2, 25, "food")
        c.set(21 + i * 2, 25, "food")
        c.set(20 + i * 2 + 1, 24, "food")


def draw_drip_stand(c, phase):
    c.rect(28, 4, 28, 30, "pole")
    c.rect(29, 4, 29, 30, "poledark")
    c.rect(25, 30, 31, 30, "poledark")
    c.rect(23, 3, 28, 3, "pole")
    # the bag
    c.rect(21, 4, 26, 11, "bag")
    c.rect(21, 4, 21, 11, "bagline")
    c.rect(26, 4, 26, 11, "bagline")
    c.rect(21, 11, 26, 11, "bagline")
    c.rect(22, 8, 25, 10, "drip")
    # drip chamber and tube down to the paw
    c.rect(23, 12, 24, 14, "bagline")
    c.set(23, 13, "drip")
    if phase in (1, 2):
        c.set(24, 13, "drip")
    c.line(24, 15, 25, 20, "bagline")
    c.line(25, 20, 22, 27, "bagline")
    # a drop travelling down the tube
    pts = [(24, 16), (25, 19), (24, 22), (23, 25), (22, 27)]
    x, y = pts[phase % len(pts)]
    c.set(x, y, "drip")


def draw_thermometer(c, p):
    hx, hy = head_center(p)
    hx, hy = int(round(hx)), int(round(hy))
    c.line(hx + 1, hy + 4, hx + 6, hy + 6, "thermo")
    c.set(hx + 6, hy + 6, "thermored")
    c.set(hx + 7, hy + 6, "thermored")


def draw_ice_pack(c, p, phase):
    hx, hy = head_center(p)
    hx, hy = int(round(hx)), int(round(hy))
    top = hy - 6 + (1 if phase % 2 else 0)
    c.rect(hx - 4, top, hx + 3, top + 2, "ice")
    c.rect(hx - 4, top - 1, hx + 3, top - 1, "iceline")
    c.rect(hx - 4, top + 3, hx + 3, top + 3, "iceline")
    c.set(hx - 2, top + 1, "tearlight")


def draw_sweat(c, p, phase):
    hx, hy = head_center(p)
    hx, hy = int(round(hx)), int(round(hy))
    x, y = hx + 8, hy - 3 + phase
    c.set(x, y, "sweat")
    c.set(x, y + 1, "sweat")
    c.set(x - 1, y + 1, "sweat")


def draw_exclaim(c, x, y):
    c.rect(x, y, x + 1, y + 4, "mark")
    c.rect(x, y + 6, x + 1, y + 7, "mark")


def draw_anger_mark(c, x, y):
    for dx, dy in ((0, 1), (1, 0), (1, 1), (3, 0), (3, 1), (4, 1), (0, 3), (1, 3), (1, 4), (3, 3), (3, 4), (4, 3)):
        c.set(x + dx, y + dy, "mark")


def draw_note(c, x, y):
    c.rect(x, y + 3, x + 1, y + 4, "note")
    c.rect(x + 2, y, x + 2, y + 4, "note")
    c.set(x + 3, y, "note")
    c.set(x + 4, y + 1, "note")


def draw_dots(c, count):
    for i in range(count):
        c.rect(22 + i * 3, 7, 23 + i * 3, 8, "dots")


def draw_sparkle(c, x, y):
    for d in (-2, -1, 1, 2):
        c.set(x + d, y, "spark")
        c.set(x, y + d, "spark")
    c.set(x, y, "glint")
