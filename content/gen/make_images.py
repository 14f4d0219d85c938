#!/usr/bin/python3
"""Draws every picture of the game and writes its atlas files, from the table in layout.py.

    make_images.py OUT    writes OUT/images/<atlas>.png, OUT/atlases/<atlas>.json, Tavri's animations in
                          OUT/animations/tavri.json, the highscore screen's in OUT/animations/highscore.json and
                          the bonuses' spin in OUT/animations/bonus.json and the background effects' frame lists
                          in OUT/animations/effects_anims.json (OUT is bin/resources/)

Shapes and gradients only (the action hint's two captions are the one exception: text set in DejaVu Sans Bold),
drawn with Pillow from fixed coordinates and fixed random seeds: two runs write the same bytes. Small pictures are drawn at a multiple of their size and scaled down, so that edges are smooth.
"""

import json
import math
import random
import sys
from pathlib import Path

from PIL import Image, ImageDraw, ImageFilter, ImageFont

import layout
import ombrask_art
import oculmorth_art

# Scale at which small pictures are drawn before they are scaled down.
SS = 4


# Drawing helpers. Colours are (r, g, b) or (r, g, b, a) with a = 255 opaque.

def rgba(colour, alpha=255):
    return tuple(colour) if len(colour) == 4 else tuple(colour) + (alpha,)


def mix(a, b, t):
    """The colour t of the way from a to b (both of the same length)."""
    return tuple(int(round(x + (y - x) * t)) for x, y in zip(a, b))


def gradient_stops(stops, t):
    """The colour at t of a list of (position, colour) pairs sorted by position."""
    if t <= stops[0][0]:
        return stops[0][1]
    for (t0, c0), (t1, c1) in zip(stops, stops[1:]):
        if t <= t1:
            return mix(c0, c1, (t - t0) / (t1 - t0) if t1 > t0 else 1.0)
    return stops[-1][1]


def vertical_gradient(width, height, stops):
    """An RGBA image whose rows follow the colour stops from top (0) to bottom (1)."""
    column = Image.new("RGBA", (1, height))
    column.putdata([rgba(gradient_stops(stops, y / max(1, height - 1))) for y in range(height)])
    return column.resize((width, height), Image.NEAREST)


def shrink(image, width, height):
    """Scales a supersampled picture down, averaging with premultiplied alpha so that edges keep their colour."""
    return image.convert("RGBa").resize((width, height), Image.BOX).convert("RGBA")


def layer(size):
    return Image.new("RGBA", size, (0, 0, 0, 0))


def over(base, top):
    """Blends top over base in place."""
    base.alpha_composite(top)


def masked(source, mask):
    """source with its alpha multiplied by mask (an "L" image of the same size)."""
    result = source.copy()
    alpha = Image.composite(source.getchannel("A"), Image.new("L", source.size, 0), mask)
    result.putalpha(alpha)
    return result


def blur(image, radius):
    """A Gaussian blur on premultiplied alpha, so that transparent pixels lend no black to the edges."""
    return image.convert("RGBa").filter(ImageFilter.GaussianBlur(radius)).convert("RGBA")


def outline(image, colour, radius):
    """image over a silhouette of itself grown by radius pixels, in colour."""
    alpha = image.getchannel("A").point(lambda v: 255 if v > 24 else 0)
    grown = alpha.filter(ImageFilter.MaxFilter(2 * radius + 1))
    ring = Image.new("RGBA", image.size, rgba(colour))
    ring.putalpha(grown)
    ring.alpha_composite(image)
    return ring


def glow(size, cx, cy, rx, ry, colour, peak, power=1.6):
    """A soft elliptic glow: alpha peak at the centre falling to 0 at the radii."""
    base = Image.radial_gradient("L")  # 0 at the centre, about 180 at distance 128
    table = [int(round(peak * max(0.0, 1.0 - v / 180.3) ** power)) for v in range(256)]
    spot = base.point(table).resize((max(1, int(2 * rx)), max(1, int(2 * ry))), Image.BILINEAR)
    result = layer(size)
    tint = Image.new("RGBA", spot.size, rgba(colour))
    tint.putalpha(spot)
    result.paste(tint, (int(cx - rx), int(cy - ry)))
    return result


def scaled(points, s, dx=0.0, dy=0.0):
    return [((x + dx) * s, (y + dy) * s) for x, y in points]


def capsule(draw, a, b, width, fill, s):
    """A thick line with round ends, in unscaled units."""
    (x0, y0), (x1, y1) = a, b
    draw.line([(x0 * s, y0 * s), (x1 * s, y1 * s)], fill=fill, width=int(round(width * s)))
    r = width / 2
    for x, y in (a, b):
        draw.ellipse([(x - r) * s, (y - r) * s, (x + r) * s, (y + r) * s], fill=fill)


def ellipse(draw, cx, cy, rx, ry, fill, s, outline_colour=None, width=0):
    draw.ellipse([(cx - rx) * s, (cy - ry) * s, (cx + rx) * s, (cy + ry) * s], fill=fill,
                 outline=outline_colour, width=int(round(width * s)))


def star_points(cx, cy, outer, inner, count, turn=-math.pi / 2):
    points = []
    for i in range(2 * count):
        r = outer if i % 2 == 0 else inner
        a = turn + i * math.pi / count
        points.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return points


def pixels(width, height, shade):
    """An RGBA image of shade(x, y) per pixel centre; for small pictures only."""
    image = Image.new("RGBA", (width, height))
    image.putdata([shade(x + 0.5, y + 0.5) for y in range(height) for x in range(width)])
    return image


# The player character, drawn in the units of one 64 x 96 frame.

NORMAL = {
    "skin": (255, 226, 206), "skin_shade": (236, 190, 170), "hair": (170, 86, 52), "hair_light": (214, 132, 84),
    "band": (250, 246, 236), "flower": (255, 214, 96), "flower_heart": (236, 120, 52), "dress": (40, 146, 148),
    "dress_dark": (22, 98, 108), "sleeve": (58, 168, 168), "sleeve_shade": (30, 120, 126), "trim": (244, 204, 98),
    "white": (252, 250, 246), "eye": (40, 70, 92), "leggings": (52, 56, 92), "shoe": (104, 62, 40),
    "staff": (198, 152, 92), "staff_dark": (140, 100, 62), "crystal": (190, 236, 255), "blush": (255, 150, 150),
    "line": (36, 30, 46),
}

PINK = dict(NORMAL, **{
    "skin": (255, 232, 236), "skin_shade": (246, 200, 214), "hair": (186, 84, 120), "hair_light": (222, 128, 164),
    "band": (255, 246, 250), "flower": (255, 255, 255), "flower_heart": (255, 150, 190), "dress": (240, 118, 166),
    "dress_dark": (204, 82, 134), "sleeve": (250, 150, 190), "sleeve_shade": (220, 110, 156),
    "trim": (255, 226, 238), "eye": (132, 44, 92), "blush": (255, 130, 170), "line": (150, 56, 104),
})

POSES = {
    # bob: the body's lift; feet: (dx, lift) of the left and the right foot; hands: left and right hand points;
    # staff: the staff's two ends.
    "idle": dict(bob=0, feet=((0, 0), (0, 0)), hands=((18, 56), (46, 56)), staff=((47, 70), (51, 30))),
    "walk_1": dict(bob=0, feet=((-3, 3), (3, 0)), hands=((17, 53), (47, 58)), staff=((48, 71), (53, 32))),
    "walk_2": dict(bob=-1, feet=((0, 0), (0, 0)), hands=((18, 55), (46, 55)), staff=((47, 69), (51, 29))),
    "walk_3": dict(bob=0, feet=((-3, 0), (3, 3)), hands=((17, 58), (47, 53)), staff=((46, 67), (50, 27))),
    "walk_4": dict(bob=-1, feet=((0, 0), (0, 0)), hands=((18, 55), (46, 55)), staff=((47, 69), (51, 29))),
    "punch": dict(bob=-2, feet=((-4, 0), (4, 0)), hands=((28, 30), (46, 28)), staff=((38, 40), (60, 6))),
}


def draw_character(image, s, dx, dy, palette, pose, staff=True, mood="smile"):
    """Draws the character into image at scale s, frame point (x, y) landing on ((x + dx) * s, (y + dy) * s).
    A pose with "back" set shows her from behind; "lean" shifts everything above the feet sideways."""
    p = palette
    d = ImageDraw.Draw(image)
    bob = pose["bob"]
    back = pose.get("back", False)
    lean = pose.get("lean", 0)
    dx += lean

    def at(x, y):
        return (x + dx, y + dy + bob)

    def poly(points, fill):
        d.polygon([((x + dx) * s, (y + dy + bob) * s) for x, y in points], fill=rgba(fill))

    def oval(cx, cy, rx, ry, fill):
        x, y = at(cx, cy)
        ellipse(d, x, y, rx, ry, rgba(fill), s)

    def bar(a, b, width, fill, lifted=False):
        ax, ay = a if lifted else at(*a)
        bx, by = b if lifted else at(*b)
        capsule(d, (ax, ay), (bx, by), width, rgba(fill), s)

    # Hair behind the shoulders.
    oval(32, 30, 15, 20, p["hair"])
    # Legs and shoes: the feet stay on the ground, the body bobs above them.
    for (fx, lift), hip in zip(pose["feet"], (27.5, 36.5)):
        foot = (hip + fx + dx - lean, 90 - lift + dy)
        bar(at(hip, 70), foot, 6, p["leggings"], lifted=True)
        ellipse(d, foot[0] + (-1 if hip < 32 else 1), foot[1] + 2.5, 4.2, 2.6, rgba(p["shoe"]), s)
    # Skirt with a golden hem and two folds.
    poly([(23, 52), (41, 52), (50, 75), (14, 75)], p["dress"])
    poly([(15.2, 72), (48.8, 72), (50, 75), (14, 75)], p["trim"])
    poly([(28, 56), (29.5, 56), (25, 72), (22.5, 72)], p["dress_dark"])
    poly([(34.5, 56), (36, 56), (41.5, 72), (39, 72)], p["dress_dark"])
    # Staff behind the near hand.
    if staff:
        (sx0, sy0), (sx1, sy1) = pose["staff"]
        bar((sx0, sy0), (sx1, sy1), 2.6, p["staff"])
        bar((sx0, sy0), (sx0 + (sx1 - sx0) * 0.12, sy0 + (sy1 - sy0) * 0.12), 2.6, p["staff_dark"])
        tip = at(sx1, sy1)
        ellipse(d, tip[0], tip[1], 3.4, 3.4, rgba(p["crystal"]), s)
        ellipse(d, tip[0] - 1, tip[1] - 1, 1.2, 1.2, rgba(p["white"]), s)
    # Body: a white collar and a round brooch.
    poly([(24, 36), (40, 36), (42, 54), (22, 54)], p["dress"])
    poly([(22.5, 51), (41.5, 51), (42, 54), (22, 54)], p["dress_dark"])
    poly([(26, 35.5), (38, 35.5), (35.5, 40), (32, 38.5), (28.5, 40)], p["white"])
    oval(32, 42.5, 2.1, 2.1, p["trim"])
    # Arms: short puffed sleeves, then bare arms and hands.
    for shoulder, hand in zip(((24, 39), (40, 39)), pose["hands"]):
        elbow = (shoulder[0] + (hand[0] - shoulder[0]) * 0.35, shoulder[1] + (hand[1] - shoulder[1]) * 0.35)
        bar(shoulder, hand, 3.4, p["skin"])
        bar(shoulder, elbow, 7.0, p["sleeve"])
        bar(elbow, elbow, 7.0, p["sleeve_shade"])
        bar(shoulder, elbow, 5.6, p["sleeve"])
        oval(hand[0], hand[1], 2.4, 2.4, p["skin"])
    # Head: neck, face, hair, eyes.
    poly([(29.5, 30), (34.5, 30), (34.5, 37), (29.5, 37)], p["skin_shade"])
    oval(32, 23, 12, 12.5, p["skin"])
    poly([(20, 22), (21, 12), (27, 8), (37, 8), (43, 12), (44, 22), (41, 17), (37, 19), (34, 15), (30, 19),
          (26, 16), (23, 20)], p["hair"])
    poly([(19, 18), (23, 20), (23.5, 42), (19.5, 44), (18, 30)], p["hair"])
    poly([(45, 18), (41, 20), (40.5, 42), (44.5, 44), (46, 30)], p["hair"])
    poly([(26, 9.5), (33, 8.5), (28, 12)], p["hair_light"])
    if back:
        # Seen from behind: hair over the whole head and down the back, the band's bow at the nape.
        oval(32, 22, 12.6, 13.2, p["hair"])
        poly([(21, 24), (43, 24), (42, 44), (22, 44)], p["hair"])
        poly([(27, 12), (31, 10), (29, 30), (26, 28)], p["hair_light"])
        x0, y0 = at(28.5, 33)
        ellipse(d, x0, y0, 2.4, 1.6, rgba(p["band"]), s)
        x0, y0 = at(35.5, 33)
        ellipse(d, x0, y0, 2.4, 1.6, rgba(p["band"]), s)
        for k in range(5):
            a = -math.pi / 2 + k * 2 * math.pi / 5
            oval(22 + 2.6 * math.cos(a), 12 + 2.6 * math.sin(a), 2.1, 2.1, p["flower"])
        oval(22, 12, 1.4, 1.4, p["flower_heart"])
        return
    # A hair band and a flower over the right ear.
    x0, y0 = at(20.5, 10.5)
    x1, y1 = at(43.5, 30)
    d.arc([x0 * s, y0 * s, x1 * s, y1 * s], 200, 340, fill=rgba(p["band"]), width=int(round(1.6 * s)))
    for k in range(5):
        a = -math.pi / 2 + k * 2 * math.pi / 5
        oval(42 + 2.6 * math.cos(a), 12 + 2.6 * math.sin(a), 2.1, 2.1, p["flower"])
    oval(42, 12, 1.4, 1.4, p["flower_heart"])
    for ex in (27, 37):
        oval(ex, 24.5, 1.9, 2.8, p["eye"])
        oval(ex - 0.6, 23.4, 0.7, 0.8, p["white"])
    blush = layer(image.size)
    bd = ImageDraw.Draw(blush)
    for ex in (25.5, 38.5):
        x, y = at(ex, 28.5)
        ellipse(bd, x, y, 2.4, 1.2, rgba(p["blush"], 110), s)
    mouth = rgba(p["line"], 200)
    line_width = max(1, int(0.5 * s))
    if mood == "worried":
        # A mouth turned down under brows raised towards the middle.
        x0, y0 = at(30, 30.4)
        x1, y1 = at(34, 32.4)
        bd.arc([x0 * s, y0 * s, x1 * s, y1 * s], 200, 340, fill=mouth, width=line_width)
        for ex, tilt in ((27, 1), (37, -1)):
            a = at(ex - 2.4, 20.2 - tilt * 0.8)
            b = at(ex + 2.4, 20.2 + tilt * 0.8)
            bd.line([a[0] * s, a[1] * s, b[0] * s, b[1] * s], fill=mouth, width=line_width)
    elif mood == "calm":
        x0, y0 = at(30.6, 30.6)
        x1, _ = at(33.4, 30.6)
        bd.line([x0 * s, y0 * s, x1 * s, y0 * s], fill=mouth, width=line_width)
    elif mood == "beaming":
        x0, y0 = at(29.5, 28.6)
        x1, y1 = at(34.5, 32.2)
        bd.chord([x0 * s, y0 * s, x1 * s, y1 * s], 0, 180, fill=rgba((196, 70, 84), 230))
    else:
        x0, y0 = at(30.5, 30)
        x1, y1 = at(33.5, 31.2)
        bd.arc([x0 * s, (y0 - 1) * s, x1 * s, y1 * s], 20, 160, fill=mouth, width=line_width)
    over(image, blush)


def swoosh(image, s):
    """The white trail of a strike, over the top right of a frame."""
    arc = layer(image.size)
    d = ImageDraw.Draw(arc)
    cx, cy = 38, 34
    for i, alpha in enumerate((60, 110, 170)):
        r = 29 - i * 1.8
        d.arc([(cx - r) * s, (cy - r) * s, (cx + r) * s, (cy + r) * s], 268, 338, fill=(255, 255, 255, alpha),
              width=int(1.5 * s))
    over(image, arc)


# Tavri's frames: (atlas entry, pose). Every frame is 64 x 96; the levels see her from behind.
def _pose(base, **changes):
    return dict(POSES[base], **changes)


RAISED = ((17, 53), (44, 22))
TAVRI_POSES = {
    "tavri_main/tavri_back_1": _pose("idle", back=True),
    "tavri_main/tavri_back_2": _pose("idle", back=True, bob=1, hands=((18, 57), (46, 57))),
    "tavri_main/tavri_idle1": _pose("idle"),
    "tavri_main/tavri_idle2": _pose("idle", bob=1, hands=((18, 57), (46, 57))),
    "tavri_main/tavri_turn_1": _pose("idle", back=True, lean=2, hands=((20, 56), (44, 54))),
    "tavri_main/tavri_walk_1": _pose("walk_1", back=True),
    "tavri_main/tavri_walk_2": _pose("walk_2", back=True),
    "tavri_main/tavri_walk_3": _pose("walk_3", back=True),
    "tavri_main/tavri_walk_4": _pose("walk_4", back=True),
    "tavri_main/tavri_walk_shoot_1": _pose("walk_1", back=True, hands=RAISED, staff=((44, 40), (46, 8))),
    "tavri_main/tavri_walk_shoot_2": _pose("walk_3", back=True, hands=RAISED, staff=((44, 40), (46, 8))),
    "tavri_main/tavri_idle_shoot_1": _pose("idle", back=True, hands=RAISED, staff=((44, 40), (46, 8))),
    "tavri_main/tavri_idle_shoot_2": _pose("idle", back=True, bob=-1, hands=RAISED, staff=((44, 40), (46, 8))),
    "tavri_main/tavri_hurt_ul_1": _pose("idle", back=True, lean=-4, bob=-3, hands=((10, 40), (40, 44))),
    "tavri_main/tavri_hurt_ul_2": _pose("idle", back=True, lean=-2, bob=-1, hands=((14, 46), (42, 50))),
    "tavri_main/tavri_hurt_ur_1": _pose("idle", back=True, lean=4, bob=-3, hands=((24, 44), (54, 40))),
    "tavri_main/tavri_hurt_ur_2": _pose("idle", back=True, lean=2, bob=-1, hands=((22, 50), (50, 46))),
    "tavri_main/tavri_hurt_dl_1": _pose("idle", back=True, lean=-4, bob=3, hands=((12, 62), (40, 60))),
    "tavri_main/tavri_hurt_dl_2": _pose("idle", back=True, lean=-2, bob=2, hands=((15, 60), (43, 59))),
    "tavri_main/tavri_hurt_dr_1": _pose("idle", back=True, lean=4, bob=3, hands=((24, 60), (52, 62))),
    "tavri_main/tavri_hurt_dr_2": _pose("idle", back=True, lean=2, bob=2, hands=((21, 59), (49, 60))),
    "tavri_punch/tavri_punch_1": _pose("idle", back=True, hands=((18, 50), (46, 44)), staff=((46, 56), (54, 20))),
    "tavri_punch/tavri_punch_2": _pose("punch", back=True, bob=-1),
    "tavri_punch/tavri_punch_3": _pose("punch", back=True),
    "tavri_punch/tavri_slide_kick_jump_1": _pose("walk_1", back=True, bob=-3, feet=((-3, 6), (3, 3))),
    "tavri_punch/tavri_slide_kick_jump_2": _pose("walk_1", back=True, bob=-5, feet=((-4, 9), (4, 6))),
    "tavri_punch/tavri_slide_kick_1": _pose("idle", back=True, bob=5, lean=-3, feet=((-8, 0), (10, 4))),
    "tavri_punch/tavri_slide_kick_2": _pose("idle", back=True, bob=6, lean=-4, feet=((-9, 0), (12, 5))),
    "tavri_punch/tavri_flip_kick_1": _pose("idle", back=True, bob=-3, feet=((0, 6), (0, 6)), hands=RAISED),
    "tavri_punch/tavri_flip_kick_2": _pose("punch", back=True, bob=-6, feet=((-2, 12), (4, 20))),
    "tavri_punch/tavri_flip_kick_3": _pose("punch", back=True, bob=-6, feet=((2, 18), (-2, 12))),
    "tavri_punch/tavri_flip_kick_4": _pose("idle", back=True, bob=-2, feet=((0, 4), (0, 4))),
    "tavri_punch/tavri_kick_1": _pose("idle", feet=((0, 0), (6, 10)), hands=((14, 50), (48, 50))),
    "tavri_punch/tavri_kick_2": _pose("idle", feet=((0, 0), (10, 18)), hands=((12, 46), (50, 48))),
    "tavri_punch/fly_up_1": _pose("idle", bob=-2, feet=((0, 3), (0, 3)), hands=((14, 44), (50, 44))),
    "tavri_punch/fly_up_2": _pose("idle", bob=-4, feet=((0, 6), (0, 6)), hands=((12, 36), (52, 36))),
    "tavri_punch/fly_up_3": _pose("idle", bob=-6, feet=((0, 9), (0, 9)), hands=((14, 28), (50, 28))),
}


def tavri_frame(name):
    def paint(w, h):
        big = layer((w * SS, h * SS))
        draw_character(big, SS, 0, 0, NORMAL, TAVRI_POSES[name])
        big = outline(big, NORMAL["line"], SS)
        if name in ("tavri_punch/tavri_punch_3", "tavri_punch/tavri_flip_kick_3"):
            swoosh(big, SS)
        return shrink(big, w, h)
    return paint


def medallion(w, h, palette, inner, edge, ring, scale, face_y, mood="smile"):
    """The character's head and shoulders in a round frame."""
    big = layer((w * SS, h * SS))
    cx, cy, r = w / 2, h / 2, min(w, h) / 2 - 2
    background = pixels(w, h, lambda x, y: rgba(mix(inner, edge, min(1.0, math.hypot(x - cx, y - cy * 0.8) / r))))
    big.paste(background.resize(big.size, Image.BILINEAR))
    bust = layer(big.size)
    k = scale
    draw_character(bust, SS * k, cx / k - 32, face_y / k - 23, palette, POSES["idle"], staff=False, mood=mood)
    over(big, bust)
    mask = Image.new("L", big.size, 0)
    ImageDraw.Draw(mask).ellipse([(cx - r) * SS, (cy - r) * SS, (cx + r) * SS, (cy + r) * SS], fill=255)
    framed = masked(big, mask)
    rd = ImageDraw.Draw(framed)
    ellipse(rd, cx, cy, r, r, None, SS, outline_colour=rgba(ring), width=3)
    ellipse(rd, cx, cy, r - 3.5, r - 3.5, None, SS, outline_colour=rgba(mix(ring, (255, 255, 255), 0.6), 160),
            width=1)
    return shrink(framed, w, h)


def player_portrait(w, h):
    return medallion(w, h, NORMAL, (226, 238, 255), (150, 178, 236), (86, 66, 120), 3.2, 62)


def hud_portrait(mood, inner, edge):
    """The HUD's face: a close-up of the head, its look following the lives left."""
    def paint(w, h):
        return medallion(w, h, NORMAL, inner, edge, (86, 66, 120), 1.3, 24, mood)
    return paint


def paint_small_life(w, h):
    return paint_life(24, 24).resize((w, h), Image.LANCZOS)


def paint_small_bomb(w, h):
    return paint_bomb(24, 24).resize((w, h), Image.LANCZOS)


def paint_small_card(w, h):
    big = layer((w * SS, h * SS))
    d = ImageDraw.Draw(big)
    d.rounded_rectangle([0.5 * SS, 0.5 * SS, (w - 0.5) * SS, (h - 0.5) * SS], radius=1.5 * SS, fill=(96, 156, 255, 255),
                        outline=(236, 244, 255, 255), width=SS)
    ellipse(d, w / 2, h / 2, 0.16 * h, 0.16 * h, (255, 255, 255, 255), SS)
    return shrink(big, w, h)


def paint_bomb_mark(w, h):
    """A white ring the HUD tints per bomb, laid over the small bomb."""
    big = layer((w * SS, h * SS))
    radius = 0.36 * min(w, h)
    ellipse(ImageDraw.Draw(big), w / 2 - 0.5, h / 2 + 0.5, radius, radius, None, SS,
            outline_colour=(255, 255, 255, 255), width=1)
    return shrink(big, w, h)


def paint_artifact_frame(w, h):
    big = layer((w * SS, h * SS))
    ImageDraw.Draw(big).rounded_rectangle([SS, SS, (w - 1) * SS - 1, (h - 1) * SS - 1], radius=3 * SS,
                                          outline=(255, 226, 140, 255), width=2 * SS)
    return shrink(big, w, h)


def loader_image(w, h):
    image = medallion(w, h, PINK, (255, 246, 250), (246, 184, 212), (224, 110, 160), 4.0, 74)
    # A few petals around the frame.
    petals = layer(image.size)
    for i, (angle, size) in enumerate(((40, 14), (150, 12), (250, 16), (320, 11))):
        petal = petal_shape(size * 2, angle * 1.0 + i * 17)
        a = math.radians(angle)
        px = w / 2 + (w / 2 - 9) * math.cos(a) - petal.width / 2
        py = h / 2 + (h / 2 - 9) * math.sin(a) - petal.height / 2
        petals.paste(petal, (int(px), int(py)))
        over(image, petals)
        petals = layer(image.size)
    return image


# Petals: one shape, turned.

def petal_outline(size):
    """A petal pointing down with a notch at its wide top end, centred in a size x size box."""
    c = size / 2
    points = []
    for i in range(120):
        t = 2 * math.pi * i / 120
        ex, ey = math.sin(t), -math.cos(t)
        narrow = 1 - 0.5 * max(0.0, ey)
        x = c + size * 0.25 * ex * narrow
        y = c + size * 0.37 * ey
        if ey < 0:
            y += size * 0.13 * math.exp(-(ex / 0.22) ** 2) * (-ey)
        points.append((x, y))
    return points


def petal_shape(size, degrees):
    """A petal of size x size pixels turned by degrees (counter-clockwise)."""
    s = SS * size
    big = layer((s, s))
    mask = Image.new("L", (s, s), 0)
    ImageDraw.Draw(mask).polygon([(x * SS, y * SS) for x, y in petal_outline(size)], fill=255)
    colours = vertical_gradient(s, s, [(0.0, (255, 240, 246)), (0.45, (255, 210, 226)), (1.0, (236, 120, 168))])
    big.paste(colours, (0, 0), mask)
    vein = layer((s, s))
    ImageDraw.Draw(vein).line([(s / 2, s * 0.3), (s / 2, s * 0.8)], fill=(226, 110, 160, 120), width=max(1, SS))
    big = Image.alpha_composite(big, masked(vein, mask))
    edge = layer((s, s))
    ImageDraw.Draw(edge).polygon([(x * SS, y * SS) for x, y in petal_outline(size)], outline=(214, 96, 146, 200),
                                 width=max(1, SS // 2 + 1))
    over(big, edge)
    turned = big.convert("RGBa").rotate(degrees, resample=Image.BICUBIC, center=(s / 2, s / 2)).convert("RGBA")
    return shrink(turned, size, size)


def petal(index):
    def paint(w, h):
        return petal_shape(w, 360.0 * index / layout.PETAL_COUNT)
    return paint


# The ball.

def sphere_shade(cx, cy, r, base, rim, light=(-0.45, -0.6, 0.66), specular=0.0, band=None):
    lx, ly, lz = light
    n = math.sqrt(lx * lx + ly * ly + lz * lz)
    lx, ly, lz = lx / n, ly / n, lz / n

    def shade(x, y):
        nx, ny = (x - cx) / r, (y - cy) / r
        q = nx * nx + ny * ny
        if q > 1.0:
            return (0, 0, 0, 0)
        nz = math.sqrt(1.0 - q)
        diffuse = max(0.0, nx * lx + ny * ly + nz * lz)
        colour = mix(rim, base, min(1.0, 0.25 + 0.85 * diffuse))
        if band is not None:
            # A tilted equator line, so that a turning ball shows it.
            tilt = ny * 0.9 + nx * 0.45
            if abs(tilt) < 0.09:
                colour = mix(colour, band, 0.75 * (1 - abs(tilt) / 0.09))
        if specular:
            rz = 2 * nz * (nx * lx + ny * ly + nz * lz) - lz
            colour = mix(colour, (255, 255, 255), min(1.0, specular * max(0.0, rz) ** 24))
        edge = min(1.0, (1.0 - math.sqrt(q)) * r / 1.2)
        return rgba(colour, int(255 * edge))
    return shade


def paint_ball(w, h):
    s = 8
    big = pixels(w * s, h * s, sphere_shade(w * s / 2, h * s / 2, (w / 2 - 0.6) * s, (255, 240, 248), (200, 70, 136),
                                            band=(236, 84, 150)))
    return shrink(big, w, h)


# The unturned ball's shading at 8 times its size, per pixel centre in row order, by size: the same for every turn.
_BALL_SHADING = {}


def ball_shading(w, h):
    if (w, h) not in _BALL_SHADING:
        s = 8
        shade = sphere_shade(w * s / 2, h * s / 2, (w / 2 - 0.6) * s, (255, 240, 248), (200, 70, 136))
        _BALL_SHADING[(w, h)] = [shade(x + 0.5, y + 0.5) for y in range(h * s) for x in range(w * s)]
    return _BALL_SHADING[(w, h)]


def ball_frame(degrees):
    """The ball turned by that many degrees: its band and an off-centre mark turn with it."""
    def paint(w, h):
        s = 8
        r = (w / 2 - 0.6) * s
        cx, cy = w * s / 2, h * s / 2
        turn = math.radians(degrees)
        shading = ball_shading(w, h)
        c, si = math.cos(turn), math.sin(turn)
        mx, my = cx + 0.5 * r * c, cy - 0.5 * r * si

        def turned(x, y):
            colour = shading[int(y) * w * s + int(x)]
            if colour[3] == 0:
                return colour
            # The band: a line through the centre along the turn's direction.
            across = abs((x - cx) * si + (y - cy) * c) / r
            if across < 0.09:
                colour = rgba(mix(colour[:3], (236, 84, 150), 0.75 * (1 - across / 0.09)), colour[3])
            if math.hypot(x - mx, y - my) < 0.22 * r:
                colour = rgba((120, 30, 90), colour[3])
            return colour
        return shrink(pixels(w * s, h * s, turned), w, h)
    return paint


def paint_ball_overlay(w, h):
    def shade(x, y):
        cx, cy = w * 0.37, h * 0.33
        d = math.hypot((x - cx) / (w * 0.2), (y - cy) / (h * 0.15))
        spot = max(0.0, 1 - d) ** 1.4
        rim = math.hypot(x - w / 2, y - h / 2) / (w / 2 - 0.6)
        ring = max(0.0, 1 - abs(rim - 0.86) / 0.12) * (0.5 + 0.5 * max(0.0, (y - h / 2) / (h / 2)))
        a = min(1.0, 0.9 * spot + 0.35 * ring) if rim <= 1.0 else 0.0
        return (255, 255, 255, int(255 * a))
    return shrink(pixels(w * SS, h * SS, lambda x, y: shade(x / SS, y / SS)), w, h)


# HUD icons.

def paint_life(w, h):
    big = layer((w * SS, h * SS))
    points = []
    for i in range(160):
        t = 2 * math.pi * i / 160
        x = 16 * math.sin(t) ** 3
        y = 13 * math.cos(t) - 5 * math.cos(2 * t) - 2 * math.cos(3 * t) - math.cos(4 * t)
        points.append((w / 2 + x * 0.62, h / 2 - 0.6 - y * 0.62))
    mask = Image.new("L", big.size, 0)
    ImageDraw.Draw(mask).polygon(scaled(points, SS), fill=255)
    big.paste(vertical_gradient(*big.size, [(0.1, (255, 104, 124)), (0.9, (196, 18, 52))]), (0, 0), mask)
    shine = layer(big.size)
    ellipse(ImageDraw.Draw(shine), 8, 8.5, 3.2, 2.2, (255, 255, 255, 170), SS)
    over(big, shine)
    return shrink(outline(big, (92, 12, 32), SS), w, h)


def paint_bomb(w, h):
    big = layer((w * SS, h * SS))
    body = pixels(w * SS, h * SS, sphere_shade(10.5 * SS, 14.5 * SS, 8 * SS, (96, 96, 132), (22, 22, 34), specular=0.8))
    over(big, body)
    d = ImageDraw.Draw(big)
    d.polygon(scaled([(13.4, 6.4), (17.4, 9.6), (15.6, 11.8), (11.6, 8.6)], SS), fill=(150, 150, 170, 255))
    d.line(scaled([(15.6, 7.8), (17.0, 6.2), (17.8, 5.4)], SS), fill=(150, 104, 60, 255), width=int(1.3 * SS))
    big = outline(big, (236, 228, 246), SS)
    over(big, glow(big.size, 18.4 * SS, 5 * SS, 5 * SS, 5 * SS, (255, 200, 90), 220))
    ImageDraw.Draw(big).polygon(scaled(star_points(18.4, 5, 3.4, 1.2, 4, turn=0.3), SS), fill=(255, 240, 150, 255))
    return shrink(big, w, h)


def big_bomb(body, rim, spark):
    """The bomb's screen-filling picture: a round bomb with a cap, a curled fuse and its burning spark, drawn in units
    of a 40 x 40 square."""
    def paint(w, h):
        s = 2 * w / 40
        big = layer((2 * w, 2 * h))
        over(big, pixels(2 * w, 2 * h, sphere_shade(18 * s, 23 * s, 14 * s, body, rim, specular=0.7)))
        d = ImageDraw.Draw(big)
        d.polygon(scaled([(24.5, 8.0), (31.0, 13.0), (28.5, 16.5), (22.0, 11.5)], s), fill=(170, 170, 190, 255))
        d.line(scaled([(28.0, 10.0), (30.0, 7.0), (33.0, 6.5), (34.0, 4.5)], s), fill=(150, 104, 60, 255),
               width=int(1.4 * s))
        big = outline(big, (240, 234, 250), int(s))
        over(big, glow(big.size, 34.5 * s, 4.5 * s, 6 * s, 6 * s, spark, 230))
        ImageDraw.Draw(big).polygon(scaled(star_points(34.5, 4.5, 4.2, 1.4, 6, turn=0.2), s),
                                    fill=rgba(mix(spark, (255, 255, 255), 0.6)))
        return shrink(big, w, h)
    return paint


def paint_rocket_star(w, h):
    """The rocket head's underlay: a pale gold four-pointed star in a soft glow; it turns under the head."""
    big = layer((w * SS, h * SS))
    over(big, glow(big.size, w * SS / 2, h * SS / 2, w * SS / 2, h * SS / 2, (255, 236, 170), 140))
    ImageDraw.Draw(big).polygon(scaled(star_points(w / 2, h / 2, w * 0.48, w * 0.13, 4), SS),
                                fill=(255, 246, 210, 255))
    return shrink(big, w, h)


def rocket_blob(core):
    """A white round part for the rockets to tint: a bright core in a soft rim; core is the solid part's share."""
    def paint(w, h):
        big = layer((w * SS, h * SS))
        over(big, glow(big.size, w * SS / 2, h * SS / 2, w * SS / 2, h * SS / 2, (255, 255, 255), 200, power=1.2))
        ellipse(ImageDraw.Draw(big), w / 2, h / 2, w * core / 2, h * core / 2, (255, 255, 255, 255), SS)
        return shrink(big, w, h)
    return paint


# The player's charm shot and the burst where it hits.

def paint_omamori(w, h):
    big = layer((w * SS, h * SS))
    d = ImageDraw.Draw(big)
    d.rounded_rectangle((0.5 * SS, 1.5 * SS, (w - 0.5) * SS, (h - 0.5) * SS), radius=1.5 * SS,
                        fill=(214, 36, 52, 255), outline=(112, 10, 24, 255), width=SS // 2)
    d.rectangle((0.5 * SS, 5 * SS, (w - 0.5) * SS, 7 * SS), fill=(255, 255, 255, 255))
    d.line(((w / 2) * SS, 0, (w / 2) * SS, 1.8 * SS), fill=(255, 220, 120, 255), width=SS)
    return shrink(big, w, h)


def paint_omamori_hit(w, h):
    big = layer((w * SS, h * SS))
    over(big, glow(big.size, w / 2 * SS, h / 2 * SS, w / 2.4 * SS, h / 2.4 * SS, (255, 255, 255), 200))
    ImageDraw.Draw(big).polygon(scaled(star_points(w / 2, h / 2, w / 2 - 0.5, w / 6, 8), SS),
                                fill=(255, 255, 255, 255))
    return shrink(big, w, h)


# Bullets and graze: light shapes, tinted by their type's colour when drawn.

def paint_bullet_star(w, h):
    big = layer((w * SS, h * SS))
    over(big, glow(big.size, w * SS / 2, h * SS / 2, w * SS / 2, h * SS / 2, (255, 255, 255), 150))
    ImageDraw.Draw(big).polygon(scaled(star_points(w / 2, h / 2, w * 0.46, w * 0.2, 5), SS), fill=(255, 255, 255, 255))
    ellipse(ImageDraw.Draw(big), w / 2, h / 2, w * 0.12, h * 0.12, (255, 255, 230, 255), SS)
    return shrink(big, w, h)


def paint_bullet_orb(w, h):
    big = pixels(w * SS, h * SS, sphere_shade(w * SS / 2, h * SS / 2, (w / 2 - 0.5) * SS, (255, 255, 255), (150, 150, 150),
                                              specular=0.6))
    return shrink(big, w, h)


def paint_bullet_flake(w, h):
    big = layer((w * SS, h * SS))
    d = ImageDraw.Draw(big)
    cx, cy, r = w / 2, h / 2, w * 0.45
    for i in range(3):
        a = i * math.pi / 3
        capsule(d, (cx - r * math.cos(a), cy - r * math.sin(a)), (cx + r * math.cos(a), cy + r * math.sin(a)), 1.3,
                (255, 255, 255, 255), SS)
    ellipse(d, cx, cy, 1.4, 1.4, (255, 255, 255, 255), SS)
    return shrink(big, w, h)


def beam_part(part):
    def paint(w, h):
        big = layer((w * SS, h * SS))
        d = ImageDraw.Draw(big)
        core = (255, 255, 255, 255)
        edge = (200, 200, 200, 255)
        if part == "middle":
            d.rectangle([1 * SS, 0, (w - 1) * SS - 1, h * SS - 1], fill=edge)
            d.rectangle([3.5 * SS, 0, (w - 3.5) * SS - 1, h * SS - 1], fill=core)
        else:
            # A rounded end: the top part's round side up, the bottom part's down.
            cy = h if part == "top" else 0
            ellipse(d, w / 2, cy, w / 2 - 1, h - 0.5, edge, SS)
            ellipse(d, w / 2, cy, w / 2 - 3.5, h - 2.5, core, SS)
        return shrink(big, w, h)
    return paint


def graze_spark(index):
    def paint(w, h):
        t = (index + 1) / layout.GRAZE_FRAMES
        big = layer((w * SS, h * SS))
        alpha = int(255 * (1.0 - 0.7 * t))
        over(big, glow(big.size, w * SS / 2, h * SS / 2, w * SS * (0.2 + 0.3 * t), h * SS * (0.2 + 0.3 * t),
                       (255, 250, 210), int(alpha * 0.8)))
        outer = w * (0.18 + 0.3 * t)
        ImageDraw.Draw(big).polygon(scaled(star_points(w / 2, h / 2, outer, outer * 0.25, 4, turn=0.4 * index), SS),
                                    fill=(255, 255, 240, alpha))
        return shrink(big, w, h)
    return paint


def ball_lightning(index):
    """One phase of the ball lightning: a blue-white core in a halo, crossed by forked arcs that change each phase."""
    def paint(w, h):
        rng = random.Random(7100 + index)
        big = layer((w * SS, h * SS))
        cx, cy = w * SS / 2, h * SS / 2
        pulse = 1.0 + 0.08 * math.sin(index * math.pi / 2)
        over(big, glow(big.size, cx, cy, w * SS * 0.5 * pulse, h * SS * 0.5 * pulse, (60, 120, 255), 210, power=1.2))
        over(big, glow(big.size, cx, cy, w * SS * 0.32, h * SS * 0.32, (150, 200, 255), 255, power=1.0))
        arcs = layer(big.size)
        draw = ImageDraw.Draw(arcs)
        for arc in range(5):
            angle = rng.uniform(0, 2 * math.pi)
            x, y = cx, cy
            length = w * SS * rng.uniform(0.32, 0.46)
            steps = 5
            for step in range(steps):
                angle += rng.uniform(-0.9, 0.9)
                nx = x + math.cos(angle) * length / steps
                ny = y + math.sin(angle) * length / steps
                draw.line([(x, y), (nx, ny)], fill=(235, 245, 255, 255), width=max(1, int(SS * (1.6 - step * 0.25))))
                if step == 2 and arc % 2 == 0:
                    fork = angle + rng.choice((-1, 1)) * 0.8
                    draw.line([(nx, ny), (nx + math.cos(fork) * length / 4, ny + math.sin(fork) * length / 4)],
                              fill=(190, 220, 255, 220), width=SS)
                x, y = nx, ny
        over(big, blur(arcs, SS * 1.5))
        over(big, arcs)
        over(big, glow(big.size, cx, cy, w * SS * 0.18, h * SS * 0.18, (255, 255, 255), 255, power=0.6))
        return shrink(big, w, h)
    return paint


def lightning_start(index):
    """The strike's spark gathering: a wide faint halo drawn in to a bright blue-white core over four phases."""
    def paint(w, h):
        big = layer((w * SS, h * SS))
        cx, cy = w * SS / 2, h * SS / 2
        spread = 0.5 - 0.08 * index
        over(big, glow(big.size, cx, cy, w * SS * spread, h * SS * spread, (90, 140, 255), 120 + 30 * index, power=1.1))
        core = 0.12 + 0.05 * index
        over(big, glow(big.size, cx, cy, w * SS * core, h * SS * core, (235, 245, 255), 255, power=0.7))
        rng = random.Random(11100 + index)
        draw = ImageDraw.Draw(big)
        for _ in range(6):
            angle = rng.uniform(0, 2 * math.pi)
            far = w * SS * (0.46 - 0.06 * index)
            near = far * 0.55
            draw.line([(cx + math.cos(angle) * far, cy + math.sin(angle) * far),
                       (cx + math.cos(angle + 0.3) * near, cy + math.sin(angle + 0.3) * near)],
                      fill=(200, 225, 255, 200), width=SS)
        return shrink(big, w, h)
    return paint


def lightning_bolt(index):
    """A jagged bolt along x, its zigzag different in each of the three flickering phases."""
    def paint(w, h):
        rng = random.Random(11200 + index)
        big = layer((w * SS, h * SS))
        bolt = layer(big.size)
        draw = ImageDraw.Draw(bolt)
        x, y = 0.0, h * SS / 2
        points = [(x, y)]
        steps = 8
        for step in range(1, steps + 1):
            x = w * SS * step / steps
            y = h * SS / 2 + rng.uniform(-0.35, 0.35) * h * SS if step < steps else h * SS / 2
            points.append((x, y))
        draw.line(points, fill=(150, 190, 255, 255), width=int(SS * 3.5))
        over(big, blur(bolt, SS * 1.5))
        draw.line(points, fill=(245, 250, 255, 255), width=int(SS * 1.5))
        over(big, bolt)
        return shrink(big, w, h)
    return paint


def lightning_finish(index):
    """The burst where a bolt lands: a bright flash spreading into a fading ring of sparks."""
    def paint(w, h):
        rng = random.Random(11300 + index)
        big = layer((w * SS, h * SS))
        cx, cy = w * SS / 2, h * SS / 2
        fade = 1.0 - 0.22 * index
        over(big, glow(big.size, cx, cy, w * SS * (0.22 + 0.07 * index), h * SS * (0.22 + 0.07 * index),
                       (200, 225, 255), int(255 * fade), power=0.9))
        draw = ImageDraw.Draw(big)
        r = w * SS * (0.16 + 0.09 * index)
        ellipse(draw, cx / SS, cy / SS, r / SS, r / SS, None, SS, (180, 215, 255, int(230 * fade)), 2)
        for _ in range(8):
            angle = rng.uniform(0, 2 * math.pi)
            inner = r * 0.9
            outer = r * 1.35
            draw.line([(cx + math.cos(angle) * inner, cy + math.sin(angle) * inner),
                       (cx + math.cos(angle) * outer, cy + math.sin(angle) * outer)],
                      fill=(240, 248, 255, int(255 * fade)), width=SS)
        return shrink(big, w, h)
    return paint


def homing_spark(index):
    """A four-pointed star turning and fading over its four phases."""
    def paint(w, h):
        big = layer((w * SS, h * SS))
        alpha = int(255 * (1.0 - 0.18 * index))
        over(big, glow(big.size, w * SS / 2, h * SS / 2, w * SS * 0.5, h * SS * 0.5, (255, 236, 150), int(alpha * 0.7)))
        outer = w * (0.48 - 0.05 * index)
        ImageDraw.Draw(big).polygon(scaled(star_points(w / 2, h / 2, outer, outer * 0.3, 4, turn=0.35 * index), SS),
                                    fill=(255, 255, 230, alpha))
        return shrink(big, w, h)
    return paint


def repel_ring(index):
    """A translucent ring around Tavri, pulsing over four phases."""
    def paint(w, h):
        big = layer((w * SS, h * SS))
        draw = ImageDraw.Draw(big)
        grow = 0.04 * math.sin(index * math.pi / 2)
        r = w * (0.42 + grow)
        cx, cy = w / 2, h / 2
        over(big, glow(big.size, cx * SS, cy * SS, (r + 6) * SS, (r + 6) * SS, (140, 220, 255), 60, power=0.6))
        ellipse(draw, cx, cy, r, r, None, SS, (170, 235, 255, 150 + 20 * index % 60), 3)
        ellipse(draw, cx, cy, r - 6, r - 6, None, SS, (220, 250, 255, 70), 1.5)
        return shrink(big, w, h)
    return paint


ARTIFACT_TINTS = {"thunder": ((40, 70, 160), (120, 170, 255)), "sandal": ((110, 60, 30), (220, 160, 100)),
                  "hourglass": ((90, 60, 120), (210, 180, 240)), "bell": ((120, 80, 10), (255, 210, 90)),
                  "wind": ((30, 100, 90), (150, 230, 210)), "empty": ((40, 40, 48), (90, 90, 100))}


def artifact_emblem(kind):
    """An artifact on a round medallion: a bolt, a sandal, an hourglass, a bell or a swirl of wind; an empty ring."""
    def paint(w, h):
        s = SS * w / 32.0
        big = layer((w * SS, h * SS))
        draw = ImageDraw.Draw(big)
        dark, light = ARTIFACT_TINTS[kind]
        ellipse(draw, 16, 16, 14.5, 14.5, rgba(dark, 235 if kind != "empty" else 140), s, rgba(light), 1.4)
        ink, line = (255, 250, 235, 255), (30, 20, 20, 255)
        if kind == "thunder":
            draw.polygon(scaled([(18, 4), (9, 18), (15, 18), (12, 28), (23, 13), (17, 13), (21, 4)], s),
                         fill=(255, 236, 120, 255), outline=line)
        elif kind == "sandal":
            ellipse(draw, 16, 17, 6.5, 11, (196, 140, 84, 255), s, line, 1)
            capsule(draw, (9.5, 12), (22.5, 12), 2.2, (90, 50, 24, 255), s)
            capsule(draw, (10, 19), (22, 19), 2.2, (90, 50, 24, 255), s)
        elif kind == "hourglass":
            draw.polygon(scaled([(9, 6), (23, 6), (17, 16), (23, 26), (9, 26), (15, 16)], s), fill=(235, 225, 255, 255),
                         outline=line)
            draw.polygon(scaled([(11.5, 24.5), (20.5, 24.5), (16, 19)], s), fill=(240, 200, 90, 255))
            draw.polygon(scaled([(12, 8), (20, 8), (16, 13)], s), fill=(240, 200, 90, 255))
            capsule(draw, (7, 5.5), (25, 5.5), 1.6, (120, 80, 40, 255), s)
            capsule(draw, (7, 26.5), (25, 26.5), 1.6, (120, 80, 40, 255), s)
        elif kind == "bell":
            draw.polygon(scaled([(16, 5), (22, 10), (23, 20), (26, 24), (6, 24), (9, 20), (10, 10)], s),
                         fill=(255, 214, 96, 255), outline=line)
            ellipse(draw, 16, 26, 2.6, 2.6, (200, 150, 40, 255), s, line, 1)
        elif kind == "wind":
            for r, y in ((8, 11), (10, 16), (7, 21)):
                draw.arc(scaled([(16 - r, y - 4), (16 + r, y + 4)], s), 200, 520 - 40 * (r % 3), fill=ink,
                         width=max(1, int(2 * s)))
        return shrink(big, w, h)
    return paint


# Bonuses: a heart, a bomb and a coin, each with a second frame turned edge-on for the spin, and the burst of a
# caught bonus.

def paint_coin(w, h):
    big = pixels(w * SS, h * SS, sphere_shade(w * SS / 2, h * SS / 2, (w / 2 - 0.8) * SS, (255, 214, 72), (176, 112, 16),
                                              specular=0.5))
    d = ImageDraw.Draw(big)
    ellipse(d, w / 2, h / 2, w / 2 - 3.2, h / 2 - 3.2, None, SS, outline_colour=(150, 92, 10, 255), width=0.9)
    d.polygon(scaled(star_points(w / 2, h / 2, w * 0.22, w * 0.09, 5), SS), fill=(255, 246, 190, 255))
    return shrink(outline(big, (96, 56, 6), SS), w, h)


def bonus_frame(paint, turned):
    """The picture drawn at the HUD icons' 24 x 24 and fitted to the frame; the turned frame is squeezed to a third
    of its width, as a spinning token seen near its edge."""
    def frame(w, h):
        picture = paint(24, 24).resize((w, h), Image.LANCZOS)
        if not turned:
            return picture
        narrow = picture.resize((max(2, w // 3), h), Image.LANCZOS)
        canvas = Image.new("RGBA", (w, h), (0, 0, 0, 0))
        canvas.paste(narrow, ((w - narrow.size[0]) // 2, 0))
        return canvas
    return frame


def bonus_burst(index):
    def paint(w, h):
        t = (index + 1) / layout.BURST_FRAMES
        big = layer((w * SS, h * SS))
        alpha = int(255 * (1.0 - 0.65 * t))
        radius = w * (0.16 + 0.3 * t)
        thickness = max(0.8, 3.4 * (1.0 - t) + 0.6)
        over(big, glow(big.size, w * SS / 2, h * SS / 2, radius * SS, radius * SS, (255, 240, 160), int(alpha * 0.5)))
        ellipse(ImageDraw.Draw(big), w / 2, h / 2, radius, radius, None, SS, outline_colour=(255, 250, 220, alpha),
                width=thickness)
        for i in range(8):
            a = 2 * math.pi * i / 8 + 0.3 * index
            r = radius + 2.0
            ellipse(ImageDraw.Draw(big), w / 2 + r * math.cos(a), h / 2 + r * math.sin(a), 1.1, 1.1,
                    (255, 230, 120, alpha), SS)
        return shrink(big, w, h)
    return paint


# Pads: a steel bar with a glint that moves along it, a glass bar that cracks and shatters, a bumper ring that
# pulses, and a small idle round pad.

def metal_bar(frame):
    def paint(w, h):
        big = pixels(w * SS, h * SS, lambda x, y: gradient_stops(
            [(0.0, (214, 222, 232)), (0.45, (150, 160, 176)), (0.55, (110, 118, 134)), (1.0, (70, 76, 90))],
            y / (h * SS)) + (255,))
        d = ImageDraw.Draw(big)
        d.rectangle([0, 0, w * SS - 1, h * SS - 1], outline=(40, 44, 56, 255), width=SS)
        for x in (6, w - 6):
            ellipse(d, x, h / 2, 2, 2, (60, 64, 78, 255), SS)
        gx = w * (0.3 if frame == 0 else 0.7)
        over(big, glow(big.size, gx * SS, h * SS * 0.3, 10 * SS, 3 * SS, (255, 255, 255), 200))
        return shrink(big, w, h)
    return paint


def glass_bar(name):
    stage = int(name[6])
    frame = "abc".index(name[7])
    def paint(w, h):
        big = layer((w * SS, h * SS))
        d = ImageDraw.Draw(big)
        rng = random.Random(1000 + stage * 10)
        if stage < 2:
            d.rectangle([0, 0, w * SS - 1, h * SS - 1], fill=(150, 210, 240, 150), outline=(220, 245, 255, 255),
                        width=SS)
            # A sheen that slides between the two frames.
            sx = w * (0.25 + 0.4 * frame)
            d.polygon(scaled([(sx, 2), (sx + 10, 2), (sx + 4, h - 2), (sx - 6, h - 2)], SS), fill=(255, 255, 255, 140))
            if stage == 1:
                for _ in range(6):
                    x0, y0 = rng.uniform(20, 60), rng.uniform(4, 12)
                    for _ in range(3):
                        x1, y1 = x0 + rng.uniform(-14, 14), y0 + rng.uniform(-6, 6)
                        d.line(scaled([(x0, y0), (x1, y1)], SS), fill=(255, 255, 255, 255), width=SS)
                        x0, y0 = x1, y1
        else:
            # Shards flying apart, fading.
            alpha = int(230 * (1.0 - frame / 3))
            spread = 1.0 + frame * 0.6
            for i in range(12):
                cx = w / 2 + (rng.uniform(-w / 2 + 4, w / 2 - 4)) * spread / 1.6
                cy = h / 2 + rng.uniform(-4, 4) * spread
                r = rng.uniform(2, 5)
                pts = [(cx + r * math.cos(a), cy + r * math.sin(a)) for a in
                       (rng.uniform(0, 2), rng.uniform(2, 4), rng.uniform(4, 6.2))]
                d.polygon(scaled(pts, SS), fill=(190, 230, 250, alpha), outline=(255, 255, 255, alpha))
        return shrink(big, w, h)
    return paint


def bumper_ring(frame):
    def paint(w, h):
        big = layer((w * SS, h * SS))
        r = w / 2 - 1 - (1.5 if frame == 1 else 0)
        over(big, glow(big.size, w * SS / 2, h * SS / 2, w * SS / 2, h * SS / 2, (255, 120, 200),
                       150 if frame == 1 else 90))
        d = ImageDraw.Draw(big)
        ellipse(d, w / 2, h / 2, r, r, (140, 30, 110, 255), SS)
        ellipse(d, w / 2, h / 2, r - 3, r - 3, (255, 110, 200, 255), SS)
        ellipse(d, w / 2, h / 2, r - 8, r - 8, (70, 20, 60, 255), SS)
        ellipse(d, w / 2, h / 2, 4, 4, (255, 230, 250, 255), SS)
        return shrink(big, w, h)
    return paint


def idle_pad(frame):
    def paint(w, h):
        big = pixels(w * SS, h * SS, sphere_shade(w * SS / 2, h * SS / 2, (w / 2 - 1) * SS,
                                                  (90, 200, 160) if frame == 0 else (120, 230, 190), (30, 90, 70),
                                                  specular=0.5))
        return shrink(big, w, h)
    return paint


def gun_frame(name):
    fire = name.startswith("gun_fire")
    step = int(name[-1])
    def paint(w, h):
        big = layer((w * SS, h * SS))
        d = ImageDraw.Draw(big)
        breathe = (step - 1) * 1.0 if not fire else 0.0
        recoil = (3 - step) * 2.0 if fire else 0.0
        # The base, then the dome and the barrel pointing up.
        d.rectangle(scaled([(4, h - 10), (w - 4, h - 2)], SS), fill=(70, 74, 90, 255))
        ellipse(d, w / 2, h - 12 + recoil / 2, 13 + breathe, 9 + breathe, (120, 124, 150, 255), SS)
        d.rectangle(scaled([(w / 2 - 4, 6 + recoil), (w / 2 + 4, h - 16 + recoil / 2)], SS), fill=(90, 96, 118, 255))
        d.rectangle(scaled([(w / 2 - 5, 4 + recoil), (w / 2 + 5, 9 + recoil)], SS), fill=(60, 64, 80, 255))
        if fire and step < 3:
            over(big, glow(big.size, w * SS / 2, (4 + recoil) * SS, 9 * SS / step, 7 * SS / step, (255, 220, 120),
                           230))
        return shrink(big, w, h)
    return paint


def portal_frame(name):
    """A blue ring with a bright arc that turns a quarter of a turn over the four frames, or the pale mist drifting
    round over it; the shrink frames close both towards the middle and the grow frames open them again."""
    part, rest = name.split("_", 1)
    bits = rest.split("_")
    if len(bits) == 1:
        scale, step = 1.0, int(bits[0])
    else:
        phase, step = bits[0], int(bits[1])
        closed = step / 4 if phase == "shrink" else (4 - step) / 4
        scale = 1.0 - 0.75 * closed
    def paint(w, h):
        big = layer((w * SS, h * SS))
        cx, cy = w / 2, h / 2
        r = 20 * scale
        # A third of a turn over the ring's frames and a quarter over the mist's: each loop closes on itself.
        turn = (step - 1) * math.pi / 6
        if part == "ring":
            over(big, glow(big.size, cx * SS, cy * SS, (r + 4) * SS, (r + 4) * SS, (60, 120, 255), 120))
            d = ImageDraw.Draw(big)
            ellipse(d, cx, cy, r, r, None, SS, outline_colour=(70, 130, 255, 255), width=max(1.5, 4 * scale))
            ellipse(d, cx, cy, r * 0.7, r * 0.7, (20, 30, 90, 200), SS)
            for k in range(3):
                a = turn + k * 2 * math.pi / 3
                ellipse(d, cx + math.cos(a) * r, cy + math.sin(a) * r, 2.5 * scale + 0.5, 2.5 * scale + 0.5,
                        (200, 230, 255, 255), SS)
        else:
            for k in range(4):
                a = -(step - 1) * math.pi / 8 + k * math.pi / 2
                over(big, glow(big.size, (cx + math.cos(a) * r * 0.45) * SS, (cy + math.sin(a) * r * 0.45) * SS,
                               r * 0.7 * SS + SS, r * 0.5 * SS + SS, (220, 235, 255), 110))
        return shrink(big, w, h)
    return paint


# Interface pieces.

def paint_white(w, h):
    return Image.new("RGBA", (w, h), (255, 255, 255, 255))


def paint_panel(w, h):
    big = layer((w * SS, h * SS))
    mask = Image.new("L", big.size, 0)
    ImageDraw.Draw(mask).rounded_rectangle([SS, SS, (w - 1) * SS - 1, (h - 1) * SS - 1], radius=12 * SS, fill=255)
    fill = vertical_gradient(*big.size, [(0.0, (50, 38, 92, 220)), (1.0, (24, 16, 50, 220))])
    big.paste(fill, (0, 0), mask)
    d = ImageDraw.Draw(big)
    d.rounded_rectangle([SS, SS, (w - 1) * SS - 1, (h - 1) * SS - 1], radius=12 * SS, outline=(255, 214, 236, 235),
                        width=2 * SS)
    line = layer(big.size)
    ImageDraw.Draw(line).rounded_rectangle([4 * SS, 4 * SS, (w - 4) * SS, (h - 4) * SS], radius=9 * SS,
                                           outline=(255, 255, 255, 50), width=SS)
    over(big, line)
    return shrink(big, w, h)


def paint_highlight(w, h):
    def shade(x, y):
        d = math.hypot((x - w / 2) / (w / 2 - 2), (y - h / 2) / (h / 2 - 2))
        return (255, 244, 214, int(235 * max(0.0, 1 - d) ** 1.5))
    return pixels(w, h, shade)


def paint_transparency(w, h):
    def shade(x, y):
        edge = min(y, h - y) / (h * 0.18)
        alpha = 255 if edge >= 1 else 150 + 105 * edge * edge
        weave = 0.5 + 0.5 * math.sin((x + y) * 2 * math.pi / 16)
        return (255, 255, 255, int(alpha - 16 * weave))
    return pixels(w, h, shade)


# Cards.

CARD_LOOKS = {
    "red": ((240, 84, 96), (150, 18, 46), (255, 196, 200), "diamond"),
    "blue": ((96, 156, 255), (28, 54, 168), (200, 226, 255), "ring"),
    "gold": ((255, 222, 100), (196, 134, 18), (255, 250, 214), "star"),
}


def emblem(draw, kind, cx, cy, r, fill, line, s):
    if kind == "diamond":
        points = [(cx, cy - r * 1.35), (cx + r * 0.95, cy), (cx, cy + r * 1.35), (cx - r * 0.95, cy)]
        draw.polygon(scaled(points, s), fill=fill, outline=line, width=max(1, int(0.8 * s)))
    elif kind == "ring":
        ellipse(draw, cx, cy, r, r, None, s, outline_colour=fill, width=r * 0.38)
        ellipse(draw, cx, cy, r * 0.3, r * 0.3, fill, s)
    else:
        draw.polygon(scaled(star_points(cx, cy, r * 1.15, r * 0.48, 5), s), fill=fill, outline=line,
                     width=max(1, int(0.8 * s)))


def cracks(d, w, h, stage, s):
    """Cracks that grow with the damage stage: none at 0, one branch at 1, three at 2."""
    lines = [
        [(w * 0.62, 2), (w * 0.52, h * 0.2), (w * 0.6, h * 0.34), (w * 0.46, h * 0.5)],
        [(w - 2, h * 0.64), (w * 0.74, h * 0.6), (w * 0.66, h * 0.74), (w * 0.5, h * 0.78)],
        [(2, h * 0.3), (w * 0.22, h * 0.36), (w * 0.3, h * 0.5), (w * 0.24, h * 0.66)],
    ]
    for points in lines[:{0: 0, 1: 1, 2: 3}[stage]]:
        d.line(scaled(points, s), fill=(40, 24, 36, 230), width=max(1, int(1.1 * s)), joint="curve")
        d.line(scaled([(x + 0.6, y + 0.4) for x, y in points], s), fill=(255, 255, 255, 110), width=max(1, s // 2))


def card(kind, stage=None, frame=None):
    top, bottom, light, shape = CARD_LOOKS[kind]

    def paint(w, h):
        big = layer((w * SS, h * SS))
        d = ImageDraw.Draw(big)
        d.rounded_rectangle([SS, SS, (w - 1) * SS - 1, (h - 1) * SS - 1], radius=5 * SS, fill=(252, 250, 246, 255))
        mask = Image.new("L", big.size, 0)
        ImageDraw.Draw(mask).rounded_rectangle([3.5 * SS, 3.5 * SS, (w - 3.5) * SS, (h - 3.5) * SS],
                                               radius=3 * SS, fill=255)
        big.paste(vertical_gradient(*big.size, [(0.0, top), (1.0, bottom)]), (0, 0), mask)
        d = ImageDraw.Draw(big)
        emblem(d, shape, w / 2, h / 2, 8.5, rgba(light), (255, 255, 255, 255), SS)
        emblem(d, shape, 8.5, 10, 2.6, rgba(light), None, SS)
        emblem(d, shape, w - 8.5, h - 10, 2.6, rgba(light), None, SS)
        sheen = layer(big.size)
        ImageDraw.Draw(sheen).polygon(scaled([(4, 4), (20, 4), (4, 26)], SS), fill=(255, 255, 255, 54))
        if frame is not None:
            # A band of light that crosses the face from the top-left over the frames.
            o = (frame - 1) * 14 - 6
            band = [(o, 0), (o + 8, 0), (o + 8 - h * 0.5, h), (o - h * 0.5, h)]
            ImageDraw.Draw(sheen).polygon(scaled([(x + h * 0.25, y) for x, y in band], SS), fill=(255, 255, 255, 70))
        over(big, masked(sheen, mask))
        if stage:
            cracks(ImageDraw.Draw(big), w, h, stage, SS)
        return shrink(outline(big, (56, 36, 52), SS // 2), w, h)
    return paint


def paint_placeholder(w, h):
    big = layer((w * SS, h * SS))
    mask = Image.new("L", big.size, 0)
    box = [2 * SS, 2 * SS, (w - 2) * SS, (h - 2) * SS]
    ImageDraw.Draw(mask).rounded_rectangle(box, radius=10 * SS, fill=255)
    big.paste(vertical_gradient(*big.size, [(0.0, (76, 44, 120)), (1.0, (38, 20, 70))]), (0, 0), mask)
    over(big, masked(glow(big.size, w / 2 * SS, h / 2 * SS, 22 * SS, 22 * SS, (255, 226, 150), 150), mask))
    d = ImageDraw.Draw(big)
    d.polygon(scaled(star_points(w / 2, h / 2, 16, 4, 4, turn=0), SS), fill=(255, 246, 214, 255))
    d.rounded_rectangle(box, radius=10 * SS, outline=(240, 200, 90, 255), width=3 * SS)
    return shrink(big, w, h)


# Backgrounds and act pictures, drawn at twice their size.

BG = 2


def scene_canvas(w, h, stops):
    return vertical_gradient(w * BG, h * BG, stops)


def ridge(w, base, waves, seed_phase):
    """Points of a hill line across the width: base plus a sum of (amplitude, wavelength) sines."""
    points = []
    for i in range(0, w + 9, 8):
        y = base
        for k, (amplitude, wavelength) in enumerate(waves):
            y += amplitude * math.sin(2 * math.pi * i / wavelength + seed_phase * (k + 1))
        points.append((i, y))
    return points


def hills(image, w, h, base, waves, phase, colour):
    layer_image = layer(image.size)
    points = ridge(w, base, waves, phase) + [(w + 8, h), (0, h)]
    ImageDraw.Draw(layer_image).polygon(scaled(points, BG), fill=rgba(colour))
    over(image, layer_image)


def clouds(image, rng, count, area, colour, alpha):
    x0, y0, x1, y1 = area
    cloud = layer(image.size)
    d = ImageDraw.Draw(cloud)
    for _ in range(count):
        cx, cy = rng.uniform(x0, x1), rng.uniform(y0, y1)
        width = rng.uniform(70, 140)
        for _ in range(5):
            ox, oy = rng.uniform(-width / 2, width / 2), rng.uniform(-8, 8)
            r = rng.uniform(14, 26)
            ellipse(d, cx + ox, cy + oy, r * 1.5, r, rgba(colour, alpha), BG)
    over(image, blur(cloud, 6 * BG))


def stars(image, rng, count, area, big_share=0.12):
    x0, y0, x1, y1 = area
    sky = layer(image.size)
    d = ImageDraw.Draw(sky)
    for _ in range(count):
        x, y = rng.uniform(x0, x1), rng.uniform(y0, y1)
        r = rng.uniform(1.2, 2.2) if rng.random() < big_share else rng.uniform(0.5, 1.0)
        ellipse(d, x, y, r, r, (255, 252, 236, rng.randint(110, 240)), BG)
    over(image, blur(sky, 0.6 * BG))
    over(image, sky)


def pines(image, rng, w, base, height, colour, spacing):
    trees = layer(image.size)
    d = ImageDraw.Draw(trees)
    x = -10.0
    while x < w + 20:
        tall = height * rng.uniform(0.7, 1.15)
        foot = base + rng.uniform(-6, 6)
        for tier in range(3):
            top = foot - tall * (1 - tier * 0.28)
            half = tall * (0.22 + tier * 0.07)
            bottom = foot - tall * (0.42 - tier * 0.18)
            d.polygon(scaled([(x, top), (x + half, bottom), (x - half, bottom)], BG), fill=rgba(colour))
        d.rectangle([(x - 2) * BG, (foot - tall * 0.3) * BG, (x + 2) * BG, (foot + 40) * BG], fill=rgba(colour))
        x += spacing * rng.uniform(0.7, 1.3)
    ImageDraw.Draw(trees).rectangle([0, (base + 4) * BG, (w + 20) * BG, image.height], fill=rgba(colour))
    over(image, trees)


def vignette(image, w, h, strength):
    shade = glow(image.size, w / 2 * BG, h / 2 * BG, w * 0.8 * BG, h * 0.8 * BG, (0, 0, 0), 255, power=0.8)
    alpha = shade.getchannel("A").point(lambda v: int(strength * (255 - v)))
    dark = Image.new("RGBA", image.size, (10, 6, 24, 255))
    dark.putalpha(alpha)
    over(image, dark)


def finish_scene(image, w, h):
    return image.resize((w, h), Image.BOX)


def paint_level1(w, h):
    rng = random.Random(101)
    image = scene_canvas(w, h, [(0.0, (104, 148, 212)), (0.5, (186, 192, 228)), (0.72, (250, 214, 198)),
                                (1.0, (255, 232, 204))])
    over(image, glow(image.size, 560 * BG, 420 * BG, 300 * BG, 220 * BG, (255, 232, 184), 170))
    clouds(image, rng, 6, (40, 60, w - 40, 300), (255, 255, 255), 120)
    hills(image, w, h, 440, ((22, 420), (10, 170)), 0.7, (152, 172, 204))
    hills(image, w, h, 490, ((18, 330), (8, 140)), 1.9, (118, 158, 150))
    hills(image, w, h, 545, ((14, 260), (6, 110)), 2.6, (84, 128, 100))
    vignette(image, w, h, 0.35)
    return finish_scene(image, w, h)


def paint_level2(w, h):
    rng = random.Random(202)
    image = scene_canvas(w, h, [(0.0, (30, 40, 80)), (0.55, (92, 76, 126)), (0.85, (192, 118, 130)),
                                (1.0, (214, 140, 130))])
    stars(image, rng, 50, (0, 0, w, 260), big_share=0.05)
    over(image, glow(image.size, 170 * BG, 130 * BG, 110 * BG, 110 * BG, (255, 246, 214), 120))
    moon = layer(image.size)
    ellipse(ImageDraw.Draw(moon), 170, 130, 34, 34, (244, 238, 214, 255), BG)
    over(image, moon)
    pines(image, rng, w, 480, 110, (62, 64, 104), 34)
    pines(image, rng, w, 548, 150, (28, 34, 58), 52)
    flies = layer(image.size)
    d = ImageDraw.Draw(flies)
    for _ in range(40):
        x, y = rng.uniform(10, w - 10), rng.uniform(380, h - 20)
        ellipse(d, x, y, 1.6, 1.6, (255, 240, 150, rng.randint(130, 230)), BG)
    over(image, blur(flies, 3 * BG))
    over(image, flies)
    vignette(image, w, h, 0.3)
    return finish_scene(image, w, h)


def tower(image, x, top, bottom, width, colour, window, rng, windows):
    t = layer(image.size)
    d = ImageDraw.Draw(t)
    d.rectangle([(x - width / 2) * BG, top * BG, (x + width / 2) * BG, bottom * BG], fill=rgba(colour))
    d.polygon(scaled([(x - width * 0.72, top), (x + width * 0.72, top), (x, top - width * 1.1)], BG),
              fill=rgba(colour))
    for i in range(-2, 3):
        bx = x + i * width * 0.2
        d.rectangle([(bx - width * 0.07) * BG, (top + 2) * BG, (bx + width * 0.07) * BG, (top + 10) * BG],
                    fill=rgba(mix(colour, (0, 0, 0), 0.3)))
    lights = layer(image.size)
    ld = ImageDraw.Draw(lights)
    for _ in range(windows):
        wy = rng.uniform(top + 20, bottom - 30)
        wx = x + rng.choice((-0.22, 0.0, 0.22)) * width
        ld.rounded_rectangle([(wx - 2.5) * BG, wy * BG, (wx + 2.5) * BG, (wy + 8) * BG], radius=2 * BG,
                             fill=rgba(window))
    over(image, t)
    over(image, blur(lights, 4 * BG))
    over(image, lights)


def paint_level3(w, h):
    rng = random.Random(303)
    image = scene_canvas(w, h, [(0.0, (12, 14, 40)), (0.6, (46, 34, 88)), (1.0, (118, 70, 122))])
    band = layer(image.size)
    ImageDraw.Draw(band).polygon(scaled([(0, 300), (0, 200), (w, -40), (w, 60)], BG), fill=(190, 180, 255, 40))
    over(image, blur(band, 30 * BG))
    stars(image, rng, 170, (0, 0, w, 460))
    hills(image, w, h, 500, ((30, 380), (12, 150)), 0.4, (52, 38, 84))
    tower(image, 660, 280, 520, 36, (34, 26, 62), (255, 218, 140), rng, 5)
    hills(image, w, h, 548, ((12, 300), (6, 120)), 3.1, (26, 20, 46))
    vignette(image, w, h, 0.3)
    return finish_scene(image, w, h)


def gate(image, ink):
    """The gate in the middle of a scene: two posts under a curved lintel and a tie beam."""
    shape = layer(image.size)
    d = ImageDraw.Draw(shape)
    for px in (300, 500):
        d.polygon(scaled([(px - 11, 246), (px + 11, 246), (px + 14, 530), (px - 14, 530)], BG), fill=ink)
    d.polygon(scaled([(222, 214), (400, 228), (578, 214), (572, 238), (400, 246), (228, 238)], BG), fill=ink)
    d.rectangle([256 * BG, 276 * BG, 544 * BG, 290 * BG], fill=ink)
    d.rectangle([392 * BG, 238 * BG, 408 * BG, 280 * BG], fill=ink)
    over(image, shape)


def paint_chapter1(w, h):
    rng = random.Random(401)
    image = scene_canvas(w, h, [(0.0, (58, 38, 92)), (0.4, (170, 80, 104)), (0.68, (255, 164, 102)),
                                (1.0, (255, 196, 130))])
    over(image, glow(image.size, 400 * BG, 400 * BG, 320 * BG, 240 * BG, (255, 214, 150), 200))
    sun = layer(image.size)
    ellipse(ImageDraw.Draw(sun), 400, 410, 90, 90, (255, 222, 160, 235), BG)
    over(image, sun)
    clouds(image, rng, 4, (60, 120, w - 60, 300), (255, 190, 170), 90)
    hills(image, w, h, 470, ((16, 360), (8, 150)), 1.3, (120, 58, 86))
    gate(image, (44, 16, 38, 255))
    ground = layer(image.size)
    gd = ImageDraw.Draw(ground)
    gd.polygon(scaled(ridge(w, 520, ((6, 300),), 0.2) + [(w + 8, h), (0, h)], BG), fill=(52, 22, 44, 255))
    gd.polygon(scaled([(380, 520), (420, 520), (520, h), (280, h)], BG), fill=(120, 62, 74, 255))
    over(image, ground)
    return finish_scene(image, w, h)


def paint_chapter2(w, h):
    rng = random.Random(402)
    image = scene_canvas(w, h, [(0.0, (8, 10, 34)), (0.55, (36, 38, 92)), (1.0, (92, 70, 132))])
    stars(image, rng, 220, (0, 0, w, 480))
    over(image, glow(image.size, 600 * BG, 140 * BG, 140 * BG, 140 * BG, (220, 230, 255), 110))
    moon = layer(image.size)
    md = ImageDraw.Draw(moon)
    ellipse(md, 600, 140, 50, 50, (240, 240, 226, 255), BG)
    ellipse(md, 622, 126, 46, 46, (0, 0, 0, 0), BG)
    over(image, moon)
    hills(image, w, h, 500, ((24, 420), (10, 160)), 2.2, (40, 34, 80))
    tower(image, 400, 150, 560, 80, (22, 18, 46), (255, 214, 120), rng, 9)
    mist = layer(image.size)
    ImageDraw.Draw(mist).rectangle([0, 520 * BG, w * BG, 560 * BG], fill=(190, 180, 230, 70))
    over(image, blur(mist, 14 * BG))
    hills(image, w, h, 556, ((10, 280), (5, 120)), 0.9, (16, 12, 34))
    return finish_scene(image, w, h)


def paint_artifact_select(w, h):
    """A treasury at dusk: a glowing ring of light over a stepped altar, sparkles rising from it."""
    rng = random.Random(501)
    image = scene_canvas(w, h, [(0.0, (20, 26, 62)), (0.45, (64, 42, 104)), (0.78, (150, 86, 112)),
                                (1.0, (214, 150, 116))])
    stars(image, rng, 90, (0, 0, w, 300), big_share=0.08)
    over(image, glow(image.size, 300 * BG, 330 * BG, 260 * BG, 220 * BG, (255, 220, 150), 150))
    rays = layer(image.size)
    d = ImageDraw.Draw(rays)
    for i in range(16):
        a = 2 * math.pi * i / 16 + 0.1
        tip = [(300, 330), (300 + 520 * math.cos(a - 0.045), 330 + 520 * math.sin(a - 0.045)),
               (300 + 520 * math.cos(a + 0.045), 330 + 520 * math.sin(a + 0.045))]
        d.polygon(scaled(tip, BG), fill=(255, 236, 190, 36))
    over(image, blur(rays, 4 * BG))
    rings = layer(image.size)
    d = ImageDraw.Draw(rings)
    for r, alpha in ((150, 150), (118, 90), (186, 60)):
        ellipse(d, 300, 330, r, r, None, BG, outline_colour=(255, 226, 160, alpha), width=3)
    over(image, blur(rings, 1.5 * BG))
    over(image, rings)
    hills(image, w, h, 470, ((18, 380), (8, 150)), 1.1, (70, 40, 86))
    altar = layer(image.size)
    d = ImageDraw.Draw(altar)
    stone = (46, 24, 58, 255)
    edge = (120, 74, 104, 255)
    for i, (half, top) in enumerate(((190, 540), (150, 512), (110, 486), (70, 462))):
        d.rectangle([(300 - half) * BG, top * BG, (300 + half) * BG, (top + 30) * BG], fill=stone)
        d.rectangle([(300 - half) * BG, top * BG, (300 + half) * BG, (top + 3) * BG], fill=edge)
    d.polygon(scaled([(262, 462), (338, 462), (326, 404), (274, 404)], BG), fill=stone)
    over(image, altar)
    ground = layer(image.size)
    ImageDraw.Draw(ground).polygon(scaled(ridge(w, 566, ((5, 260),), 0.6) + [(w + 8, h), (0, h)], BG),
                                   fill=(30, 16, 40, 255))
    over(image, ground)
    sparkles = layer(image.size)
    d = ImageDraw.Draw(sparkles)
    for _ in range(26):
        x, y = rng.uniform(200, 400), rng.uniform(200, 400)
        r = rng.uniform(3, 7)
        d.polygon(scaled(star_points(x, y, r, r * 0.3, 4, turn=0), BG), fill=(255, 244, 200, rng.randint(140, 230)))
    over(image, blur(sparkles, 2 * BG))
    over(image, sparkles)
    vignette(image, w, h, 0.3)
    return finish_scene(image, w, h)


# The title screen: an emblem and its ribbon, a gate of a lintel on pillars, a star, the direction pad and key caps.

TITLE_GOLD = (236, 196, 104)
TITLE_DEEP = (92, 44, 110)


def paint_title_logo(w, h):
    big = layer((w * SS, h * SS))
    over(big, glow(big.size, w / 2 * SS, h / 2 * SS, w / 2 * SS, h / 2 * SS, (255, 214, 150), 120))
    d = ImageDraw.Draw(big)
    r = h / 2 - 8
    # The star shines from behind the medallion, its points out past the rim: the title screen sets its ribbon, the
    # title and the subtitle across the medallion's middle, which stays a plain field.
    d.polygon(scaled(star_points(w / 2, h / 2, h / 2 - 1, r - 12, 8), SS), fill=(255, 222, 140, 255))
    ellipse(d, w / 2, h / 2, r, r, (60, 28, 84, 255), SS, outline_colour=rgba(TITLE_GOLD), width=5)
    ellipse(d, w / 2, h / 2, r - 10, r - 10, None, SS, outline_colour=(255, 236, 190, 160), width=2)
    for side in (-1, 1):
        wing = [(w / 2 + side * (r + 4), h / 2 - 10), (w / 2 + side * (w / 2 - 6), h / 2 - 28),
                (w / 2 + side * (w / 2 - 20), h / 2), (w / 2 + side * (w / 2 - 6), h / 2 + 28),
                (w / 2 + side * (r + 4), h / 2 + 10)]
        d.polygon(scaled(wing, SS), fill=rgba(TITLE_GOLD, 220))
    return shrink(big, w, h)


def paint_title_logo_text(w, h):
    big = layer((w * SS, h * SS))
    ribbon = [(0, 6), (w, 6), (w - 16, h / 2), (w, h - 6), (0, h - 6), (16, h / 2)]
    mask = Image.new("L", big.size, 0)
    ImageDraw.Draw(mask).polygon(scaled(ribbon, SS), fill=255)
    big.paste(vertical_gradient(*big.size, [(0.0, (170, 60, 90)), (1.0, (96, 24, 58))]), (0, 0), mask)
    d = ImageDraw.Draw(big)
    d.line(scaled([(22, 11), (w - 22, 11)], SS), fill=rgba(TITLE_GOLD), width=SS)
    d.line(scaled([(22, h - 11), (w - 22, h - 11)], SS), fill=rgba(TITLE_GOLD), width=SS)
    return shrink(big, w, h)


def paint_title_gate_top(w, h):
    big = layer((w * SS, h * SS))
    mask = Image.new("L", big.size, 0)
    ImageDraw.Draw(mask).polygon(scaled([(0, 4), (w, 4), (w - 10, h), (10, h)], SS), fill=255)
    big.paste(vertical_gradient(*big.size, [(0.0, (150, 90, 60)), (1.0, (70, 34, 30))]), (0, 0), mask)
    d = ImageDraw.Draw(big)
    d.rectangle([0, 0, w * SS, 8 * SS], fill=rgba(TITLE_GOLD))
    for i in range(7):
        x = 40 + i * (w - 80) / 6
        d.polygon(scaled(star_points(x, h / 2 + 4, 7, 3, 4, turn=0), SS), fill=(255, 230, 170, 230))
    return shrink(big, w, h)


def paint_title_gate_middle(w, h):
    image = vertical_gradient(w, h, [(0.0, (120, 66, 48)), (1.0, (120, 66, 48))])
    d = ImageDraw.Draw(image)
    d.rectangle([0, 0, 2, h], fill=(70, 34, 30, 255))
    d.rectangle([w - 3, 0, w, h], fill=(70, 34, 30, 255))
    d.rectangle([w // 2 - 2, 0, w // 2 + 1, h], fill=(170, 104, 70, 255))
    return image


def paint_title_star(w, h):
    big = layer((w * SS, h * SS))
    over(big, glow(big.size, w / 2 * SS, h / 2 * SS, w / 2 * SS, h / 2 * SS, (255, 246, 210), 160))
    ImageDraw.Draw(big).polygon(scaled(star_points(w / 2, h / 2, w / 2 - 1, w / 7, 4, turn=0), SS),
                                fill=(255, 250, 230, 255))
    return shrink(big, w, h)


def paint_title_dpad(w, h):
    big = layer((w * SS, h * SS))
    d = ImageDraw.Draw(big)
    arm = w / 3
    for box in ((arm, 2, 2 * arm, h - 2), (2, arm, w - 2, 2 * arm)):
        d.rounded_rectangle(scaled([box[:2], box[2:]], SS), radius=4 * SS, fill=(40, 30, 64, 255),
                            outline=rgba(TITLE_GOLD), width=2 * SS)
    d.rectangle(scaled([(arm + 2, arm + 2), (2 * arm - 2, 2 * arm - 2)], SS), fill=(40, 30, 64, 255))
    c = w / 2
    for tip, base in (((c, 6), (0, 1)), ((c, h - 6), (0, -1)), ((6, c), (1, 0)), ((w - 6, c), (-1, 0))):
        (tx, ty), (bx, by) = tip, base
        points = [(tx, ty), (tx + bx * 9 + by * 6, ty + by * 9 + bx * 6), (tx + bx * 9 - by * 6, ty + by * 9 - bx * 6)]
        d.polygon(scaled(points, SS), fill=(255, 236, 190, 255))
    return shrink(big, w, h)


TITLE_KEY_LOOKS = {"shoot": "star", "melee": "fist", "bomb": "bomb", "select": "arrows", "use": "spark"}


def title_key(kind):
    def paint(w, h):
        big = layer((w * SS, h * SS))
        d = ImageDraw.Draw(big)
        d.rounded_rectangle([SS, SS, (w - 1) * SS, (h - 1) * SS], radius=6 * SS, fill=(40, 30, 64, 255),
                            outline=rgba(TITLE_GOLD), width=2 * SS)
        c = w / 2
        ink = (255, 236, 190, 255)
        look = TITLE_KEY_LOOKS[kind]
        if look == "star":
            d.polygon(scaled(star_points(c, c, 10, 4, 5), SS), fill=ink)
        elif look == "fist":
            d.rounded_rectangle(scaled([(c - 8, c - 6), (c + 8, c + 8)], SS), radius=3 * SS, fill=ink)
            for i in range(4):
                ellipse(d, c - 6 + i * 4, c - 7, 2.2, 2.2, ink, SS)
        elif look == "bomb":
            ellipse(d, c, c + 2, 8, 8, ink, SS)
            capsule(d, (c + 4, c - 5), (c + 8, c - 10), 2, ink, SS)
        elif look == "arrows":
            d.polygon(scaled([(c - 10, c), (c - 3, c - 7), (c - 3, c + 7)], SS), fill=ink)
            d.polygon(scaled([(c + 10, c), (c + 3, c - 7), (c + 3, c + 7)], SS), fill=ink)
        else:
            for a in range(6):
                t = a * math.pi / 3
                capsule(d, (c, c), (c + 9 * math.cos(t), c + 9 * math.sin(t)), 2, ink, SS)
        return shrink(big, w, h)
    return paint


# The portal popup frame: a cyan band whose glow pulses along it (seamless left to right), and rune stones.
PORTAL_DARK, PORTAL_GLOW, PORTAL_EDGE = (12, 26, 60), (90, 210, 250), (170, 236, 255)


def portal_strip(turned):
    def paint(w, h):
        long, thick = (h, w) if turned else (w, h)
        band = layer((long, thick))
        px = band.load()
        for x in range(long):
            pulse = 0.5 + 0.5 * math.cos(2 * math.pi * x / long)
            for y in range(thick):
                edge = abs(y - (thick - 1) / 2) / (thick / 2)
                core = max(0.0, 1.0 - edge) ** 1.5
                colour = mix(PORTAL_DARK, PORTAL_GLOW, min(1.0, core * (0.55 + 0.45 * pulse)))
                if y in (0, thick - 1):
                    colour = PORTAL_EDGE
                px[x, y] = rgba(colour)
        return band.rotate(90, expand=True) if turned else band
    return paint


def portal_corner(which):
    def paint(w, h):
        big = layer((w * SS, h * SS))
        d = ImageDraw.Draw(big)
        d.rounded_rectangle([SS, SS, (w - 1) * SS, (h - 1) * SS], radius=4 * SS, fill=rgba(PORTAL_DARK),
                            outline=rgba(PORTAL_EDGE), width=SS)
        turn = {"tl": 0, "tr": 90, "br": 180, "bl": 270}[which]
        points = star_points(w / 2, h / 2, w * 0.32, w * 0.13, 4, math.radians(turn) - math.pi / 2)
        d.polygon(scaled(points, SS), fill=rgba(PORTAL_GLOW))
        ellipse(d, w / 2, h / 2, 1.6, 1.6, rgba(PORTAL_EDGE), SS)
        return shrink(big, w, h)
    return paint


# The options screen's volume rows: a speaker with 0 to 3 waves, a sunken bar and a gold knob.

OPTIONS_LIGHT = (236, 226, 196)
OPTIONS_DARK = (40, 34, 52)
OPTIONS_GOLD = ((250, 214, 120), (176, 120, 40))


def options_speaker(waves):
    def paint(w, h):
        big = layer((w * SS, h * SS))
        d = ImageDraw.Draw(big)
        body = [(2, 9), (7, 9), (13, 3), (13, 21), (7, 15), (2, 15)]
        d.polygon([(x * SS, y * SS) for x, y in body], fill=rgba(OPTIONS_LIGHT), outline=rgba(OPTIONS_DARK))
        for i in range(waves):
            r = 4 + 3.5 * i
            d.arc([(13 - r) * SS, (12 - r) * SS, (13 + r) * SS, (12 + r) * SS], -50, 50, fill=rgba(OPTIONS_LIGHT),
                  width=int(1.6 * SS))
        if waves == 0:
            d.line([(16 * SS, 8 * SS), (22 * SS, 16 * SS)], fill=rgba((220, 80, 70)), width=2 * SS)
            d.line([(22 * SS, 8 * SS), (16 * SS, 16 * SS)], fill=rgba((220, 80, 70)), width=2 * SS)
        return shrink(big, w, h)
    return paint


def options_bar(w, h):
    big = layer((w * SS, h * SS))
    d = ImageDraw.Draw(big)
    d.rounded_rectangle([0, 0, w * SS - 1, h * SS - 1], radius=h * SS // 2, fill=rgba(OPTIONS_DARK),
                        outline=rgba(OPTIONS_LIGHT, 200), width=SS)
    return shrink(big, w, h)


def options_marker(w, h):
    big = layer((w * SS, h * SS))
    big.paste(vertical_gradient(w * SS, h * SS, [(0.0, OPTIONS_GOLD[0]), (1.0, OPTIONS_GOLD[1])]), (0, 0))
    mask = Image.new("L", big.size, 0)
    ImageDraw.Draw(mask).rounded_rectangle([0, 0, w * SS - 1, h * SS - 1], radius=3 * SS, fill=255)
    big.putalpha(mask)
    d = ImageDraw.Draw(big)
    d.rounded_rectangle([0, 0, w * SS - 1, h * SS - 1], radius=3 * SS, outline=rgba(OPTIONS_DARK), width=SS)
    return shrink(big, w, h)



def paint_console_background(w, h):
    """The debug console's tile: a dark panel crossed by a diagonal band and a thin line, both running out of one
    edge and back in at the opposite one, so that the tiles join into one endless pattern."""
    dark, band, line = (20, 18, 38), (40, 34, 78), (78, 68, 140)
    image = Image.new("RGBA", (w, h))
    samples = 4
    for y in range(h):
        for x in range(w):
            cover_band = cover_line = 0
            for sy in range(samples):
                for sx in range(samples):
                    # The distance along the diagonal, repeating every tile width, so x and x + w agree.
                    u = (x + (sx + 0.5) / samples + y + (sy + 0.5) / samples) % w
                    cover_band += 1 if 0.30 * w <= u < 0.55 * w else 0
                    cover_line += 1 if 0.78 * w <= u < 0.82 * w else 0
            n = samples * samples
            colour = mix(mix(dark, band, cover_band / n), line, cover_line / n)
            image.putpixel((x, y), rgba(colour, 235))
    return image


# The popup menus' frames: carved redwood and a row of watching eyes.

REDWOOD = ((150, 70, 46), (92, 38, 28), (206, 124, 78))
VESK = ((104, 120, 136), (52, 62, 76), (170, 196, 206))


def redwood(part, palette=REDWOOD):
    light, dark, edge = palette

    def paint(w, h):
        big = layer((w * SS, h * SS))
        d = ImageDraw.Draw(big)
        if part in ("bar_left", "bar_right"):
            d.rounded_rectangle([SS, SS, (w - 1) * SS, (h - 1) * SS], radius=5 * SS, fill=rgba(dark),
                                outline=rgba(edge), width=2 * SS)
            ellipse(d, w / 2, h / 2, w / 4, h / 4, rgba(light), SS, outline_colour=rgba(edge), width=1.5)
            ellipse(d, w / 2, h / 2, w / 10, h / 10, rgba(edge), SS)
        elif part == "bar_middle":
            big.paste(vertical_gradient(*big.size, [(0.0, edge), (0.25, light), (0.75, dark), (1.0, edge)]), (0, 0))
            for x in range(2, w, 5):
                d.line(scaled([(x, 2), (x + 3, h - 2)], SS), fill=rgba(dark, 160), width=SS)
        elif part in ("column_top", "column_bottom"):
            d.rounded_rectangle([SS, SS, (w - 1) * SS, (h - 1) * SS], radius=3 * SS, fill=rgba(dark),
                                outline=rgba(edge), width=SS)
            ellipse(d, w / 2, h / 2, w / 4, w / 4, rgba(edge), SS)
        else:
            for x in range(w):
                t = abs(x - (w - 1) / 2) / (w / 2)
                d.rectangle([x * SS, 0, (x + 1) * SS - 1, h * SS], fill=rgba(mix(light, dark, t)))
            d.line(scaled([(w / 2, 0), (w / 2, h)], SS), fill=rgba(edge, 120), width=SS)
        return shrink(big, w, h)
    return paint


EYE_WHITE, EYE_IRIS, EYE_LID, EYE_LASH = (246, 240, 226), (96, 60, 150), (58, 26, 70), (214, 180, 236)


def eyes(part):
    def paint(w, h):
        big = layer((w * SS, h * SS))
        d = ImageDraw.Draw(big)
        if part.endswith("_left") or part.endswith("_right"):
            d.ellipse([SS, h * 0.22 * SS, (w - 1) * SS, h * 0.78 * SS], fill=rgba(EYE_WHITE),
                      outline=rgba(EYE_LID), width=2 * SS)
            ellipse(d, w / 2, h / 2, w / 5, w / 5, rgba(EYE_IRIS), SS)
            ellipse(d, w / 2, h / 2, w / 12, w / 12, (10, 6, 16, 255), SS)
            ellipse(d, w / 2 - 2, h / 2 - 2, 1.5, 1.5, (255, 255, 255, 255), SS)
        elif part.endswith("_middle") and not part.startswith("column"):
            d.rectangle([0, (h / 2 - 2) * SS, w * SS, (h / 2 + 2) * SS], fill=rgba(EYE_LASH))
            down = 1 if part.startswith("top") else -1
            for x in range(2, w, 4):
                d.line(scaled([(x, h / 2), (x + 1, h / 2 + down * (h / 2 - 1))], SS), fill=rgba(EYE_LASH), width=SS)
        elif part == "column_middle":
            d.rectangle([(w / 2 - 2) * SS, 0, (w / 2 + 2) * SS, h * SS], fill=rgba(EYE_LASH))
            for y in range(2, h, 4):
                d.line(scaled([(w / 2, y), (1, y + 1)], SS), fill=rgba(EYE_LASH), width=SS)
                d.line(scaled([(w / 2, y), (w - 1, y + 1)], SS), fill=rgba(EYE_LASH), width=SS)
        else:
            d.ellipse([SS, SS, (w - 1) * SS, (h - 1) * SS], fill=rgba(EYE_WHITE), outline=rgba(EYE_LID), width=SS)
            ellipse(d, w / 2, h / 2, w / 5, w / 5, rgba(EYE_IRIS), SS)
        return shrink(big, w, h)
    return paint


# The HUD looks: bands, columns and their animated pieces. Bands are 44 high with a 40-high middle tile that repeats
# without a seam; the portrait stands in the left part's niche at x 7 to 45, y 4 to 42.

HUD_REDWOOD = ((150, 84, 50), (96, 50, 30), (62, 30, 18))
HUD_EYES = ((92, 64, 140), (52, 34, 92), (28, 18, 54))
HUD_PORTAL = ((70, 92, 130), (40, 54, 86), (20, 28, 50))
HUD_VESK = ((60, 120, 96), (30, 76, 60), (14, 40, 32))


def wood_grain(w, h, palette, phase=0.0):
    light, mid, dark = palette

    def shade(x, y):
        wave = math.sin(y * 0.9 + math.sin(x * 2 * math.pi / 32 + phase) * 1.4)
        t = 0.5 + 0.5 * wave
        colour = mix(mid, light, 0.35 * t)
        if y < 2:
            colour = mix(colour, (255, 226, 180), 0.35)
        if y > h - 2:
            colour = dark
        return rgba(colour)
    return pixels(w, h, shade)


def band_end(w, h, palette, niche, grain, niche_light=None):
    """A band end: the look's surface, a dark rim and, on the left part, a niche for the portrait. The left part's
    rim stays open on its right: the HUD's rows stand right of the niche and run on over the middle tiles to the
    second column, so the surface they stand on must not close where the part ends."""
    image = grain(w, h, palette)
    big = layer((w * SS, h * SS))
    d = ImageDraw.Draw(big)
    light, mid, dark = palette
    right = (w + 8) * SS if niche else (w - 1) * SS - 1
    d.rounded_rectangle([SS, SS, right, (h - 1) * SS - 1], radius=6 * SS, outline=rgba(dark), width=SS)
    if niche:
        d.rounded_rectangle([3 * SS, 3 * SS, 49 * SS, (h - 1) * SS], radius=6 * SS, fill=rgba(dark),
                            outline=rgba(niche_light or light), width=SS)
    over(image, shrink(big, w, h))
    return image


def wood(w, h, palette):
    return wood_grain(w, h, palette)


def redwood_left(w, h):
    # Plain right of the niche: the HUD's rows stand there.
    return band_end(w, h, HUD_REDWOOD, True, wood)


def redwood_right(w, h):
    image = band_end(w, h, HUD_REDWOOD, False, wood)
    big = layer((w * SS, h * SS))
    d = ImageDraw.Draw(big)
    d.polygon(scaled([(12, h / 2), (20, h / 2 - 8), (28, h / 2), (20, h / 2 + 8)], SS), fill=(226, 168, 96, 255))
    over(image, shrink(big, w, h))
    return image


def redwood_middle(w, h):
    return wood_grain(w, h, HUD_REDWOOD)


def plain_column(palette):
    def paint(w, h):
        light, mid, dark = palette
        return pixels(w, h, lambda x, y: rgba(light if x < 1 else mid if x < w - 1 else dark))
    return paint


def redwood_gem(index):
    def paint(w, h):
        big = layer((w * SS, h * SS))
        d = ImageDraw.Draw(big)
        d.polygon(scaled([(w / 2, 1), (w - 1, h / 2), (w / 2, h - 1), (1, h / 2)], SS), fill=(196, 24, 48, 255),
                  outline=(255, 200, 200, 255))
        d.polygon(scaled([(w / 2, 3), (w - 4, h / 2), (w / 2, h / 2)], SS), fill=(240, 90, 110, 255))
        a = 2 * math.pi * index / 4
        over(big, glow(big.size, (w / 2 + 3 * math.cos(a)) * SS, (h / 2 + 3 * math.sin(a)) * SS, 4 * SS, 4 * SS,
                       (255, 255, 255), 230))
        return shrink(big, w, h)
    return paint


def violet(w, h, palette):
    light, mid, dark = palette

    def shade(x, y):
        t = 0.5 + 0.5 * math.sin(x * 2 * math.pi / 16) * math.cos(y * 0.4)
        colour = mix(dark, mid, 0.6 + 0.4 * t)
        if y < 2:
            colour = mix(colour, (220, 200, 255), 0.4)
        return rgba(colour)
    return pixels(w, h, shade)


def eye(draw, cx, cy, rx, open_share, look, s):
    """An almond eye opened by open_share (0 shut, 1 wide), its pupil shifted by look = (dx, dy)."""
    ry = max(0.4, rx * 0.55 * open_share)
    ellipse(draw, cx, cy, rx, ry, (240, 232, 255, 255), s, outline_colour=(20, 10, 40, 255), width=1)
    if open_share > 0.2:
        pr = min(ry, rx * 0.45)
        ellipse(draw, cx + look[0], cy + look[1] * open_share, pr, pr, (150, 60, 200, 255), s)
        ellipse(draw, cx + look[0], cy + look[1] * open_share, pr * 0.45, pr * 0.45, (16, 6, 30, 255), s)


def eyes_end(side, open_share):
    def paint(w, h):
        if side == "left":
            # Nothing under the HUD's rows: the left part's frames light the niche's rim as the right eye opens.
            light, mid, dark = HUD_EYES
            return band_end(w, h, HUD_EYES, True, violet, mix(mid, (220, 200, 255), open_share))
        image = band_end(w, h, HUD_EYES, False, violet)
        big = layer((w * SS, h * SS))
        eye(ImageDraw.Draw(big), 48, h / 2, 14, open_share, (0, 0), SS)
        over(image, shrink(big, w, h))
        return image
    return paint


def eyes_middle(w, h):
    return violet(w, h, HUD_EYES)


def eyes_overlay(index):
    def paint(w, h):
        big = layer((w * SS, h * SS))
        a = 2 * math.pi * index / 4
        eye(ImageDraw.Draw(big), w / 2, h / 2, 6, 1.0, (2 * math.cos(a), 2 * math.sin(a)), SS)
        return shrink(big, w, h)
    return paint


def stone(w, h, palette):
    light, mid, dark = palette

    def shade(x, y):
        n = math.sin(x * 1.7 + y * 0.6) * math.sin(y * 1.3 - x * 0.4)
        colour = mix(dark, mid, 0.7 + 0.3 * n)
        if y < 2:
            colour = mix(colour, (190, 220, 255), 0.35)
        return rgba(colour)
    return pixels(w, h, shade)


def portal_surface(w, h, palette):
    """The portal band's surface: plain from left to right, so that the rows and the time read on it wherever the
    strips scroll, darkening downwards."""
    light, mid, dark = palette
    return pixels(w, h, lambda x, y: rgba(mix(mid, dark, min(1.0, y / max(1, h - 1)) * 0.8)))


def portal_end(side):
    def paint(w, h):
        image = band_end(w, h, HUD_PORTAL, side == "left", portal_surface)
        if side == "left":
            return image
        big = layer((w * SS, h * SS))
        over(big, glow(big.size, 30 * SS, h / 2 * SS, 14 * SS, 14 * SS, (120, 200, 255), 200))
        ellipse(ImageDraw.Draw(big), 30, h / 2, 9, 9, None, SS, outline_colour=(200, 240, 255, 255), width=1.5)
        over(image, shrink(big, w, h))
        return image
    return paint


PORTAL_RIM = 3


def portal_strip(index):
    """The band's surface under the rows, as high as the band, with the runes' glow only in its top rim above the
    rows' text: a bead and a dash a tile, brighter from frame to frame."""
    def paint(w, h):
        glow_share = (index + 1) / 4
        image = portal_surface(w, h, HUD_PORTAL)
        big = layer((w * SS, h * SS))
        d = ImageDraw.Draw(big)
        colour = mix((60, 110, 170), (190, 240, 255), glow_share) + (255,)
        d.rectangle([0, 0, w * SS, PORTAL_RIM * SS - 1], fill=rgba(HUD_PORTAL[2]))
        ellipse(d, 8, PORTAL_RIM / 2, 1.2, 1.2, colour, SS)
        d.line(scaled([(18, PORTAL_RIM / 2), (28, PORTAL_RIM / 2)], SS), fill=colour, width=SS)
        over(image, shrink(big, w, h))
        return image
    return paint


def portal_strip_low(w, h):
    return pixels(w, h, lambda x, y: rgba((10, 14, 30)) if y == h - 1 else rgba(HUD_PORTAL[2]))


def crystal(w, h, palette):
    light, mid, dark = palette

    def shade(x, y):
        t = abs(((x + y * 0.5) % 16) - 8) / 8
        colour = mix(dark, mid, 0.5 + 0.5 * t)
        if y < 2:
            colour = mix(colour, (200, 255, 220), 0.35)
        return rgba(colour)
    return pixels(w, h, shade)


def vesk_end(side, index):
    def paint(w, h):
        image = band_end(w, h, HUD_VESK, False, crystal)
        big = layer((w * SS, h * SS))
        cx = w / 2 if side == "left" else 30
        over(big, glow(big.size, cx * SS, h / 2 * SS, (8 + 4 * index) * SS, (8 + 4 * index) * SS, (140, 255, 180),
                       120 + 60 * index))
        over(image, shrink(big, w, h))
        return image
    return paint


def vesk_inner(w, h):
    image = crystal(w, h, HUD_VESK)
    big = layer((w * SS, h * SS))
    ImageDraw.Draw(big).polygon(scaled([(w / 2, 4), (w - 6, h / 2), (w / 2, h - 4), (6, h / 2)], SS),
                                fill=(170, 255, 200, 200))
    over(image, shrink(big, w, h))
    return image


def vesk_strip_top(w, h):
    """The surface between the inner left part and the right part, stretched over the width: plain below a light
    top rim, so that the rows read on it whatever its length; it reaches down to the lower strip."""
    light, mid, dark = HUD_VESK
    surface = mix(dark, mid, 0.6)
    return pixels(w, h, lambda x, y: rgba(mix(surface, (200, 255, 220), 0.35) if y < 2 else surface))


def vesk_strip_low(w, h):
    """The band's lower rim under the strip above it."""
    light, mid, dark = HUD_VESK
    return pixels(w, h, lambda x, y: rgba((6, 20, 16)) if y == h - 1 else rgba(dark))


HUD_LOOK_PAINTERS = {
    "hud/redwood_left": redwood_left,
    "hud/redwood_right": redwood_right,
    "hud/redwood_middle": redwood_middle,
    "hud/redwood_column": plain_column(HUD_REDWOOD),
    "hud/eyes_middle": eyes_middle,
    "hud/eyes_column": plain_column(HUD_EYES),
    "hud/portal_left": portal_end("left"),
    "hud/portal_right": portal_end("right"),
    "hud/portal_strip_low": portal_strip_low,
    "hud/portal_column": plain_column(HUD_PORTAL),
    "hud/vesk_inner": vesk_inner,
    "hud/vesk_strip_top": vesk_strip_top,
    "hud/vesk_strip_low": vesk_strip_low,
}
HUD_LOOK_PAINTERS.update({f"hud/redwood_gem_{i + 1}": redwood_gem(i) for i in range(4)})
HUD_LOOK_PAINTERS.update({f"hud/eyes_left_{i + 1}": eyes_end("left", (0.15, 0.55, 1.0)[i]) for i in range(3)})
HUD_LOOK_PAINTERS.update({f"hud/eyes_right_{i + 1}": eyes_end("right", (1.0, 0.0)[i]) for i in range(2)})
HUD_LOOK_PAINTERS.update({f"hud/eyes_overlay_{i + 1}": eyes_overlay(i) for i in range(4)})
HUD_LOOK_PAINTERS.update({f"hud/portal_strip_{i + 1}": portal_strip(i) for i in range(4)})
HUD_LOOK_PAINTERS.update({f"hud/vesk_left_{i + 1}": vesk_end("left", i) for i in range(3)})
HUD_LOOK_PAINTERS.update({f"hud/vesk_right_{i + 1}": vesk_end("right", i) for i in range(3)})


# The speech boxes.

KEEPER = dict(NORMAL, **{
    "skin": (236, 214, 196), "skin_shade": (206, 178, 160), "hair": (210, 214, 226), "hair_light": (240, 242, 250),
    "band": (120, 96, 180), "flower": (180, 160, 255), "flower_heart": (110, 80, 200),
})


def dialogue_band(step):
    """A band tile: a dark glass strip with bright edges, glowing more at each step of the opening."""
    def paint(w, h):
        glow_share = (step + 1) / 3
        core = mix((16, 12, 34), (40, 30, 84), glow_share)

        def shade(x, y):
            edge = min(y, h - 1 - y)
            if edge < 2:
                return rgba(mix((120, 100, 200), (255, 236, 190), glow_share), 235)
            t = 0.5 + 0.5 * math.sin(x * 2 * math.pi / w)
            return rgba(mix(core, (60, 48, 110), 0.25 * t), int(150 + 70 * glow_share))
        return pixels(w, h, shade)
    return paint


def dialogue_corner(corner):
    def paint(w, h):
        big = layer((w * SS, h * SS))
        d = ImageDraw.Draw(big)
        gold = (255, 214, 140, 255)
        d.arc([2 * SS, 2 * SS, (2 * w - 2) * SS, (2 * h - 2) * SS], 180, 270, fill=gold, width=2 * SS)
        ellipse(d, 5, 5, 3, 3, gold, SS)
        image = shrink(big, w, h)
        flips = {"ul": (), "ur": (Image.FLIP_LEFT_RIGHT,), "ll": (Image.FLIP_TOP_BOTTOM,),
                 "lr": (Image.FLIP_LEFT_RIGHT, Image.FLIP_TOP_BOTTOM)}
        for flip in flips[corner]:
            image = image.transpose(flip)
        return image
    return paint


def dialogue_portrait_frame(w, h):
    big = layer((w * SS, h * SS))
    d = ImageDraw.Draw(big)
    d.rounded_rectangle([2 * SS, 2 * SS, (w - 2) * SS - 1, (h - 2) * SS - 1], radius=10 * SS,
                        outline=(255, 214, 140, 255), width=3 * SS)
    d.rounded_rectangle([6 * SS, 6 * SS, (w - 6) * SS - 1, (h - 6) * SS - 1], radius=7 * SS,
                        outline=(120, 96, 180, 200), width=SS)
    return shrink(big, w, h)


def dialogue_speaker(palette, inner, edge, mood):
    def paint(w, h):
        return medallion(w, h, palette, inner, edge, (86, 66, 120), 1.2, 30, mood)
    return paint


def dialogue_cursor(w, h):
    big = layer((w * SS, h * SS))
    ImageDraw.Draw(big).polygon(scaled([(1, 1), (w - 1, 1), (w / 2, h - 1)], SS), fill=(255, 236, 190, 255))
    return shrink(big, w, h)


DIALOGUE_PAINTERS = {
    "interface/dialoguecursor": dialogue_cursor,
    "dialogue/portrait_frame": dialogue_portrait_frame,
    "dialogue/tavri": dialogue_speaker(NORMAL, (226, 238, 255), (150, 178, 236), "smile"),
    "dialogue/keeper": dialogue_speaker(KEEPER, (236, 230, 255), (150, 130, 210), "calm"),
}
DIALOGUE_PAINTERS.update({f"dialogue/band_{i + 1}": dialogue_band(i) for i in range(3)})
DIALOGUE_PAINTERS.update({f"dialogue/corner_{c}": dialogue_corner(c) for c in ("ul", "ur", "ll", "lr")})


# The background effects' tiles: seamless from left to right.

def paint_flowers(w, h):
    """Grass tufts and small flowers along the bottom on a transparent background; whatever crosses the left
    or right edge comes back on the other side."""
    rng = random.Random(4107)
    big = layer((w * SS, h * SS))
    d = ImageDraw.Draw(big)

    def wrapped(x):
        return (x - w, x, x + w)

    grass = ((58, 124, 56), (78, 150, 64), (98, 172, 78))
    for _ in range(26):
        x = rng.uniform(0, w)
        height = rng.uniform(8, 20)
        lean = rng.uniform(-4, 4)
        colour = rgba(rng.choice(grass))
        for cx in wrapped(x):
            d.polygon(scaled([(cx - 1.6, h), (cx + 1.6, h), (cx + lean, h - height)], SS), fill=colour)
    d.rectangle([0, (h - 3) * SS, w * SS, h * SS], fill=rgba((52, 110, 50)))
    petals = ((250, 236, 120), (246, 168, 196), (236, 240, 255), (186, 160, 250))
    for i in range(5):
        x = (i + 0.5) * w / 5 + rng.uniform(-3, 3)
        top = h - rng.uniform(18, 30)
        colour = rgba(petals[i % len(petals)])
        sway = rng.uniform(-1, 1)
        for cx in wrapped(x):
            capsule(d, (cx, h - 2), (cx + sway, top), 1.1, rgba((70, 140, 60)), SS)
            for k in range(5):
                a = k * 2 * math.pi / 5
                ellipse(d, cx + 2.6 * math.cos(a), top + 2.6 * math.sin(a), 2.0, 2.0, colour, SS)
            ellipse(d, cx, top, 1.4, 1.4, rgba((250, 200, 60)), SS)
    return shrink(big, w, h)


def paint_mist(w, h):
    """A soft pale band, densest in its middle and fading out at its top and bottom; its wisps repeat over
    the width."""
    def shade(x, y):
        v = abs((y + 0.5) / h - 0.5) * 2
        body = max(0.0, 1.0 - v) ** 1.5
        a = 2 * math.pi * x / w
        wisps = 0.75 + 0.15 * math.sin(a * 2 + 1.3 * math.sin(y / 19)) + 0.1 * math.sin(a * 5 + y / 11)
        return rgba((232, 238, 246), int(round(200 * body * wisps)))
    return pixels(w, h, shade)


def paint_stars(w, h):
    """Sparse stars on transparency, a few with a soft halo; a star near an edge comes back on the other side."""
    rng = random.Random(9021)
    big = layer((w * SS, h * SS))
    d = ImageDraw.Draw(big)
    tints = ((255, 255, 255), (220, 232, 255), (255, 240, 210))
    for _ in range(70):
        x, y = rng.uniform(0, w), rng.uniform(0, h)
        r = rng.choice((0.6, 0.7, 0.8, 1.0, 1.3))
        colour = rgba(rng.choice(tints), rng.randint(170, 255))
        for cx in (x - w, x, x + w):
            for cy in (y - h, y, y + h):
                ellipse(d, cx, cy, r, r, colour, SS)
    image = shrink(big, w, h)
    halos = layer((3 * w, 3 * h))
    for _ in range(9):
        x, y = rng.uniform(0, w), rng.uniform(0, h)
        for i in range(3):
            for j in range(3):
                over(halos, glow((3 * w, 3 * h), x + i * w, y + j * h, 5, 5, (230, 236, 255), 120))
    halo = halos.crop((w, h, 2 * w, 2 * h))
    over(halo, image)
    return halo


def glyph_strokes(index):
    """A symbol's strokes in a 48-unit square: lines (x0, y0, x1, y1), circles (cx, cy, r) and arcs
    (cx, cy, r, start, end), in degrees."""
    rng = random.Random(9100 + index)
    lines, circles, arcs = [], [], []
    shape = index % 4
    if shape == 0:
        lines.append((24, 8, 24, 40))
        arcs.append((24, 20, 10, 200, 340))
        circles.append((24, 33, 3))
    elif shape == 1:
        circles.append((24, 24, 13))
        lines.append((11, 24, 37, 24))
        lines.append((24, 6, 24, 14))
    elif shape == 2:
        lines.extend([(12, 38, 24, 10), (24, 10, 36, 38), (16, 28, 32, 28)])
        circles.append((24, 19, 2.5))
    else:
        arcs.append((24, 24, 14, 30, 330))
        lines.append((24, 12, 24, 36))
        circles.append((35, 24, 3))
    # The second four gain a mark of their own, so that no two symbols are alike.
    if index >= 4:
        a = rng.uniform(0, 2 * math.pi)
        arcs.append((24, 24, 19, math.degrees(a), math.degrees(a) + 80))
        lines.append((8 + index, 42, 40 - index, 42))
    return lines, circles, arcs


def draw_glyph(draw, strokes, colour, width, s):
    lines, circles, arcs = strokes
    for x0, y0, x1, y1 in lines:
        capsule(draw, (x0, y0), (x1, y1), width, colour, s)
    for cx, cy, r in circles:
        ellipse(draw, cx, cy, r, r, None, s, outline_colour=colour, width=width)
    for cx, cy, r, start, end in arcs:
        draw.arc([(cx - r) * s, (cy - r) * s, (cx + r) * s, (cy + r) * s], start, end, fill=colour,
                 width=int(round(width * s)))


def glyph(index):
    """A pale symbol at about 55 % opacity, so that a tint leaves it faint."""
    def paint(w, h):
        big = layer((w * SS, h * SS))
        draw_glyph(ImageDraw.Draw(big), glyph_strokes(index), rgba((236, 228, 204), 140), 2.4, SS * w / 48)
        return shrink(big, w, h)
    return paint


def glyph_shine(index):
    """A soft white glint along a symbol's strokes, brightest on its upper left."""
    def paint(w, h):
        big = layer((w * SS, h * SS))
        draw_glyph(ImageDraw.Draw(big), glyph_strokes(index), rgba((255, 255, 255), 150), 1.2, SS * w / 48)
        soft = blur(shrink(big, w, h), 1.4)
        fade = Image.linear_gradient("L").rotate(45, resample=Image.BILINEAR, expand=False).resize((w, h))
        fade = fade.point(lambda v: int(round(255 - 0.7 * v)))
        return masked(soft, fade)
    return paint


def smoke_puff(index):
    """A soft grey-white puff of a few overlapping blobs that swell and shift from frame to frame."""
    def paint(w, h):
        rng = random.Random(9300)
        image = layer((w, h))
        phase = index * math.pi / 2
        for k in range(6):
            a = k * 2 * math.pi / 6 + rng.uniform(-0.3, 0.3)
            d = 0.16 * w + 0.03 * w * math.sin(phase + k)
            r = 0.2 * w + 0.035 * w * math.sin(phase * 1.0 + 1.7 * k)
            cx, cy = w / 2 + d * math.cos(a), h / 2 + d * math.sin(a)
            shade = 214 + int(16 * math.sin(k + phase))
            over(image, glow((w, h), cx, cy, r, r, (shade, shade, shade + 10), 150, power=1.3))
        over(image, glow((w, h), w / 2, h / 2, 0.3 * w, 0.3 * h, (238, 238, 246), 170, power=1.2))
        return image
    return paint


def night_cloud(index):
    """A flat night cloud: a bank of soft lumps, lit faintly from above by the moon."""
    def paint(w, h):
        rng = random.Random(9400 + index)
        image = layer((w, h))
        lumps = 7 if index == 0 else 5
        for k in range(lumps):
            cx = w * (0.18 + 0.64 * k / (lumps - 1)) + rng.uniform(-6, 6)
            cy = h * (0.58 - 0.14 * math.sin(math.pi * k / (lumps - 1))) + rng.uniform(-4, 4)
            rx = w * rng.uniform(0.13, 0.19)
            ry = h * rng.uniform(0.26, 0.36)
            over(image, glow((w, h), cx, cy, rx, ry, (132, 138, 176), 190, power=1.1))
            over(image, glow((w, h), cx, cy - ry * 0.35, rx * 0.7, ry * 0.5, (196, 200, 232), 120, power=1.4))
        return image
    return paint


# The action hint's captions: the game's only pictures with text, set in DejaVu Sans Bold of fonts-dejavu-core.
HINT_FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"
HINT_TEXTS = {"en": "Press X to start!", "ru": "Нажмите X, чтобы начать!"}


def hint_caption(language):
    """The caption in white with a dark outline and a soft glow, as large as fits, centred on transparency."""
    def paint(w, h):
        text = HINT_TEXTS[language]
        size = 40
        while size > 8:
            font = ImageFont.truetype(HINT_FONT, size * SS)
            left, top, right, bottom = font.getbbox(text, stroke_width=3 * SS)
            if right - left <= (w - 24) * SS and bottom - top <= (h - 16) * SS:
                break
            size -= 1
        big = layer((w * SS, h * SS))
        d = ImageDraw.Draw(big)
        x = (w * SS - (right - left)) / 2 - left
        y = (h * SS - (bottom - top)) / 2 - top
        d.text((x, y), text, font=font, fill=rgba((255, 255, 255)), stroke_width=3 * SS,
               stroke_fill=rgba((34, 26, 60)))
        caption = shrink(big, w, h)
        halo = layer((w, h))
        halo.putalpha(caption.getchannel("A").point(lambda v: v * 140 // 255))
        tint = Image.new("RGBA", (w, h), rgba((255, 236, 170)))
        tint.putalpha(blur(halo, 5).getchannel("A"))
        over(tint, caption)
        return tint
    return paint


def paint_highscore_background(w, h):
    """A night sky with a full moon over the gate, a lantern glow at its foot."""
    rng = random.Random(601)
    image = scene_canvas(w, h, [(0.0, (6, 8, 28)), (0.5, (28, 30, 78)), (0.8, (70, 52, 110)), (1.0, (120, 70, 108))])
    stars(image, rng, 260, (0, 0, w, 440))
    over(image, glow(image.size, 660 * BG, 120 * BG, 160 * BG, 160 * BG, (210, 220, 255), 120))
    moon = layer(image.size)
    ellipse(ImageDraw.Draw(moon), 660, 120, 44, 44, (246, 244, 226, 255), BG)
    over(image, moon)
    hills(image, w, h, 480, ((20, 400), (9, 170)), 1.7, (34, 28, 70))
    over(image, glow(image.size, 400 * BG, 500 * BG, 240 * BG, 90 * BG, (255, 190, 120), 110))
    gate(image, (14, 8, 26, 255))
    ground = layer(image.size)
    ImageDraw.Draw(ground).polygon(scaled(ridge(w, 536, ((6, 300),), 0.4) + [(w + 8, h), (0, h)], BG),
                                   fill=(12, 8, 24, 255))
    over(image, ground)
    vignette(image, w, h, 0.4)
    return finish_scene(image, w, h)


def paint_highscore_tavri(w, h):
    """The character standing at full height, the frame's pose scaled up, with a soft light behind her."""
    ss = 2
    big = layer((w * ss, h * ss))
    over(big, glow(big.size, w / 2 * ss, h * 0.45 * ss, w * 0.45 * ss, h * 0.4 * ss, (255, 236, 200), 70))
    scale = h * 0.94 / 96
    figure = layer(big.size)
    draw_character(figure, ss * scale, w / 2 / scale - 32, (h - 96 * scale) / scale - 2, NORMAL, POSES["idle"])
    over(big, outline(figure, NORMAL["line"], 3))
    return shrink(big, w, h)


def paint_highscore_underlay(w, h):
    """A dark panel, lighter at the top; the screen stretches it over the rows and draws it half transparent."""
    return pixels(w, h, lambda x, y: rgba(mix((44, 34, 84), (12, 8, 30), y / h)))


CONTROL_SCALE = 4


def control_button(direction, pressed):
    """A rounded steel-blue button with a pale triangle pointing up or down; pressed, it is darker and sunk."""
    def paint(w, h):
        s = CONTROL_SCALE
        image = layer((w * s, h * s))
        d = ImageDraw.Draw(image)
        face = (40, 58, 104) if pressed else (70, 100, 170)
        rim = (150, 180, 240) if not pressed else (96, 120, 180)
        d.rounded_rectangle((s, s, w * s - s - 1, h * s - s - 1), radius=5 * s, fill=face + (255,),
                            outline=rim + (255,), width=s)
        shift = s if pressed else 0
        cx, top, bottom, half = w * s / 2, h * s * 0.3 + shift, h * s * 0.7 + shift, w * s * 0.26
        if direction == "up":
            points = [(cx, top), (cx + half, bottom), (cx - half, bottom)]
        else:
            points = [(cx - half, top), (cx + half, top), (cx, bottom)]
        d.polygon(points, fill=(236, 242, 255, 255) if not pressed else (190, 204, 236, 255))
        return shrink(image, w, h)
    return paint


def paint_control_line(w, h):
    """The scrollbar's track: a dark groove with a lighter edge."""
    s = CONTROL_SCALE
    image = layer((w * s, h * s))
    d = ImageDraw.Draw(image)
    d.rounded_rectangle((s, 0, w * s - s - 1, h * s - 1), radius=2 * s, fill=(22, 26, 48, 230),
                        outline=(90, 110, 160, 255), width=s)
    return shrink(image, w, h)


def control_marker(pressed):
    """The scrollbar's thumb: a rounded bar with three grip lines; pressed, it glows brighter."""
    def paint(w, h):
        s = CONTROL_SCALE
        image = layer((w * s, h * s))
        d = ImageDraw.Draw(image)
        face = (150, 190, 255) if pressed else (108, 140, 210)
        d.rounded_rectangle((s, s, w * s - s - 1, h * s - s - 1), radius=6 * s, fill=face + (255,),
                            outline=(230, 238, 255, 255), width=s)
        for i in (-1, 0, 1):
            y = h * s / 2 + i * 4 * s
            d.line((w * s * 0.3, y, w * s * 0.7, y), fill=(40, 56, 100, 255), width=s)
        return shrink(image, w, h)
    return paint


def paint_defeat_background(w, h):
    """A dark field under a red dusk: a sinking sun behind low hills, the ground nearly black."""
    rng = random.Random(701)
    image = scene_canvas(w, h, [(0.0, (22, 6, 16)), (0.45, (92, 18, 30)), (0.66, (178, 46, 40)),
                                (0.74, (214, 92, 58)), (1.0, (40, 10, 14))])
    stars(image, rng, 40, (0, 0, w, 180), big_share=0.03)
    over(image, glow(image.size, 400 * BG, 430 * BG, 340 * BG, 160 * BG, (255, 96, 60), 170))
    sun = layer(image.size)
    ellipse(ImageDraw.Draw(sun), 400, 452, 70, 70, (255, 128, 82, 220), BG)
    over(image, sun)
    clouds(image, rng, 5, (40, 250, w - 40, 380), (120, 30, 40), 150)
    hills(image, w, h, 440, ((14, 380), (7, 150)), 0.9, (70, 16, 26))
    field = layer(image.size)
    fd = ImageDraw.Draw(field)
    fd.polygon(scaled(ridge(w, 470, ((5, 320), (3, 90)), 1.7) + [(w + 8, h), (0, h)], BG), fill=(18, 6, 10, 255))
    for _ in range(160):
        x, y = rng.uniform(0, w), rng.uniform(474, h)
        tall = rng.uniform(6, 18) * (0.6 + (y - 470) / (h - 470))
        lean = rng.uniform(-4, 4)
        fd.line(scaled([(x, y), (x + lean, y - tall)], BG), fill=(44, 12, 18, 255), width=BG)
    over(image, field)
    vignette(image, w, h, 0.5)
    return finish_scene(image, w, h)


# The story's screens: the ground the character walks on lies at STORY_GROUND (image y, 120 above the bottom edge).
STORY_GROUND = 480


def story_gate(image, cx, base, height, ink, light):
    """A far gate: two pillars under a curved lintel, light showing between them."""
    g = layer(image.size)
    d = ImageDraw.Draw(g)
    half = height * 0.42
    pillar = height * 0.12
    d.rectangle(scaled([(cx - half - pillar, base - height), (cx - half, base)], BG), fill=ink)
    d.rectangle(scaled([(cx + half, base - height), (cx + half + pillar, base)], BG), fill=ink)
    d.rectangle(scaled([(cx - half, base - height * 0.9), (cx + half, base)], BG), fill=light)
    d.polygon(scaled([(cx - half - pillar * 1.8, base - height - pillar * 0.2), (cx, base - height - pillar * 1.2),
                      (cx + half + pillar * 1.8, base - height - pillar * 0.2),
                      (cx + half + pillar * 1.6, base - height + pillar * 0.6), (cx, base - height - pillar * 0.3),
                      (cx - half - pillar * 1.6, base - height + pillar * 0.6)], BG), fill=ink)
    over(image, g)


def story_grass(image, rng, w, h, top, colour, count):
    field = layer(image.size)
    fd = ImageDraw.Draw(field)
    for _ in range(count):
        x, y = rng.uniform(0, w), rng.uniform(top, h)
        tall = rng.uniform(5, 14) * (0.6 + (y - top) / max(1, h - top))
        fd.line(scaled([(x, y), (x + rng.uniform(-3, 3), y - tall)], BG), fill=rgba(colour), width=BG)
    over(image, field)


def paint_story_road(w, h):
    """A road across a meadow towards the gate on the horizon, in a morning light."""
    rng = random.Random(1201)
    image = scene_canvas(w, h, [(0.0, (96, 140, 206)), (0.45, (178, 196, 226)), (0.62, (252, 226, 196)),
                                (1.0, (255, 236, 206))])
    over(image, glow(image.size, 620 * BG, 330 * BG, 260 * BG, 160 * BG, (255, 236, 190), 160))
    # Clouds below the band at the top where the walking screens' captions appear.
    clouds(image, rng, 6, (30, 150, w - 30, 260), (255, 255, 255), 110)
    hills(image, w, h, 372, ((12, 420), (6, 160)), 0.4, (150, 176, 200))
    story_gate(image, 640, 372, 70, (92, 82, 104, 255), (255, 236, 190, 255))
    hills(image, w, h, 410, ((10, 380), (5, 150)), 1.3, (124, 170, 118))
    meadow = layer(image.size)
    md = ImageDraw.Draw(meadow)
    md.polygon(scaled([(0, 440), (w, 430), (w, h), (0, h)], BG), fill=(92, 150, 84, 255))
    # The road: wide at the front, narrowing to the gate.
    md.polygon(scaled([(0, STORY_GROUND - 26), (w, STORY_GROUND - 22), (w, STORY_GROUND + 26), (0, STORY_GROUND + 30)],
                      BG), fill=(200, 176, 132, 255))
    md.polygon(scaled([(560, STORY_GROUND - 24), (630, 380), (650, 380), (700, STORY_GROUND - 23)], BG),
               fill=(204, 184, 142, 255))
    over(image, meadow)
    story_grass(image, rng, w, h, STORY_GROUND + 30, (58, 112, 56), 220)
    story_grass(image, rng, w, STORY_GROUND - 26, 436, (70, 124, 66), 120)
    vignette(image, w, h, 0.3)
    return finish_scene(image, w, h)


def paint_story_bridge(w, h):
    """A stone bridge over a river gorge, the gate closer beyond it, late in the day."""
    rng = random.Random(1202)
    image = scene_canvas(w, h, [(0.0, (70, 96, 168)), (0.5, (196, 160, 190)), (0.72, (255, 196, 150)),
                                (1.0, (120, 92, 96))])
    over(image, glow(image.size, 520 * BG, 300 * BG, 240 * BG, 150 * BG, (255, 210, 150), 150))
    clouds(image, rng, 5, (30, 150, w - 30, 240), (255, 236, 230), 100)
    hills(image, w, h, 360, ((14, 400), (6, 150)), 2.2, (124, 110, 150))
    story_gate(image, 700, 360, 110, (74, 60, 86, 255), (255, 214, 160, 255))
    water = layer(image.size)
    wd = ImageDraw.Draw(water)
    wd.rectangle(scaled([(0, 520), (w, h)], BG), fill=(60, 88, 132, 255))
    for _ in range(60):
        x, y = rng.uniform(0, w), rng.uniform(530, h - 4)
        wd.line(scaled([(x, y), (x + rng.uniform(10, 30), y)], BG), fill=(150, 180, 220, 160), width=BG)
    over(image, water)
    stone = layer(image.size)
    sd = ImageDraw.Draw(stone)
    # Deck, parapet and two arches.
    sd.rectangle(scaled([(0, STORY_GROUND), (w, STORY_GROUND + 40)], BG), fill=(136, 120, 116, 255))
    sd.rectangle(scaled([(0, STORY_GROUND - 18), (w, STORY_GROUND - 4)], BG), fill=(156, 140, 134, 255))
    for cx in (200, 600):
        ellipse(sd, cx, STORY_GROUND + 100, 150, 70, (0, 0, 0, 0), BG)
    sd.rectangle(scaled([(0, STORY_GROUND + 40), (60, h)], BG), fill=(120, 104, 100, 255))
    sd.rectangle(scaled([(370, STORY_GROUND + 40), (430, h)], BG), fill=(120, 104, 100, 255))
    sd.rectangle(scaled([(740, STORY_GROUND + 40), (w, h)], BG), fill=(120, 104, 100, 255))
    for i in range(0, w, 40):
        sd.line(scaled([(i, STORY_GROUND), (i, STORY_GROUND + 40)], BG), fill=(104, 90, 88, 255), width=BG)
        sd.line(scaled([(i + 20, STORY_GROUND - 18), (i + 20, STORY_GROUND - 4)], BG), fill=(120, 104, 100, 255),
                width=BG)
    over(image, stone)
    vignette(image, w, h, 0.35)
    return finish_scene(image, w, h)


def paint_story_slope(w, h):
    """A grassy slope rising to the right up to the gate at its top, at dusk."""
    rng = random.Random(1203)
    image = scene_canvas(w, h, [(0.0, (34, 36, 84)), (0.5, (110, 80, 130)), (0.75, (226, 140, 120)),
                                (1.0, (90, 60, 80))])
    stars(image, rng, 40, (0, 0, w, 200), big_share=0.05)
    over(image, glow(image.size, 680 * BG, 200 * BG, 200 * BG, 160 * BG, (255, 220, 170), 140))
    hills(image, w, h, 420, ((10, 360), (5, 140)), 0.9, (84, 70, 110))
    ground = layer(image.size)
    gd = ImageDraw.Draw(ground)
    # The slope: flat where the character starts, then up to the gate's foot at the right.
    # The ground the screen's way "MainWay" follows: (40, 120), (200, 125), (700, 230) with y up.
    gd.polygon(scaled([(0, STORY_GROUND), (40, STORY_GROUND), (200, STORY_GROUND - 5), (700, 370), (w, 370), (w, h),
                       (0, h)], BG), fill=(56, 86, 64, 255))
    over(image, ground)
    story_gate(image, 700, 372, 150, (40, 30, 54, 255), (255, 226, 170, 255))
    story_grass(image, rng, w, h, STORY_GROUND + 6, (36, 62, 44), 200)
    vignette(image, w, h, 0.4)
    return finish_scene(image, w, h)


def paint_cutscene_gate(w, h):
    """The gate seen close at night, its doors open on a flood of warm light that spills down the slope."""
    rng = random.Random(121)
    image = scene_canvas(w, h, [(0.0, (18, 16, 46)), (0.55, (60, 40, 84)), (1.0, (30, 26, 44))])
    stars(image, rng, 50, (0, 0, w, 220), big_share=0.06)
    over(image, glow(image.size, 400 * BG, 300 * BG, 420 * BG, 300 * BG, (255, 220, 160), 150, power=1.2))
    ground = layer(image.size)
    gd = ImageDraw.Draw(ground)
    gd.polygon(scaled([(0, 470), (300, 440), (500, 440), (w, 470), (w, h), (0, h)], BG), fill=(40, 58, 48, 255))
    # The light falling out of the doorway onto the ground.
    gd.polygon(scaled([(330, 440), (470, 440), (620, h), (180, h)], BG), fill=(232, 206, 150, 150))
    over(image, ground)
    story_gate(image, 400, 440, 330, (34, 24, 46, 255), (255, 240, 204, 255))
    # The doors swung back against the pillars.
    doors = layer(image.size)
    dd = ImageDraw.Draw(doors)
    dd.polygon(scaled([(262, 440), (262, 150), (300, 170), (300, 430)], BG), fill=(70, 50, 60, 255))
    dd.polygon(scaled([(538, 440), (538, 150), (500, 170), (500, 430)], BG), fill=(70, 50, 60, 255))
    over(image, doors)
    rays = layer(image.size)
    rd = ImageDraw.Draw(rays)
    for i in range(9):
        a = -0.9 + i * 0.225
        x, y = 400 + math.sin(a) * 520, 300 - math.cos(a) * 520
        rd.polygon(scaled([(400, 300), (x - 30, y), (x + 30, y)], BG), fill=(255, 236, 190, 34))
    over(image, blur(rays, 8 * BG))
    over(image, glow(image.size, 400 * BG, 300 * BG, 140 * BG, 150 * BG, (255, 252, 236), 230))
    vignette(image, w, h, 0.35)
    return finish_scene(image, w, h)


def paint_cutscene_light(w, h):
    """A round glow, white at the heart and gold at its edge."""
    image = layer((w * BG, h * BG))
    over(image, glow(image.size, w / 2 * BG, h / 2 * BG, w / 2 * BG, h / 2 * BG, (255, 214, 140), 200, power=1.4))
    over(image, glow(image.size, w / 2 * BG, h / 2 * BG, w / 4 * BG, h / 4 * BG, (255, 255, 244), 255, power=1.2))
    return shrink(image, w, h)


def paint_story_dim(w, h):
    """The veil over the title's backdrop behind the disclaimer."""
    return Image.new("RGBA", (w, h), (8, 6, 20, 200))


def ruins(image, w, h, ink, light, rng):
    """The fallen tower: a broken stump with a jagged top, fallen blocks and rubble on a ground line."""
    cx = w * 0.62
    ground = h * 0.8
    shape = layer(image.size)
    d = ImageDraw.Draw(shape)
    half = w * 0.045
    top = h * 0.42
    jag = [(cx - half, top + 40), (cx - half * 0.5, top + 8), (cx - half * 0.1, top + 30), (cx + half * 0.35, top),
           (cx + half * 0.7, top + 22), (cx + half, top + 14)]
    d.polygon(scaled([(cx - half * 1.15, ground)] + jag + [(cx + half * 1.15, ground)], BG), fill=ink)
    for i in range(7):
        bx = cx + rng.uniform(1.6, 5.0) * half * (1 if i % 2 else -1)
        size = rng.uniform(8, 20)
        angle = rng.uniform(0, math.pi / 2)
        points = [(bx + size * math.cos(angle + k * math.pi / 2), ground - size * 0.6 + size * 0.6 *
                   math.sin(angle + k * math.pi / 2)) for k in range(4)]
        d.polygon(scaled(points, BG), fill=ink)
    d.polygon(scaled(ridge(int(w), ground, ((6, 300), (3, 80)), 0.6) + [(w + 8, h), (0, h)], BG), fill=ink)
    over(image, shape)
    windows = layer(image.size)
    wd = ImageDraw.Draw(windows)
    for wy in (top + 70, top + 130):
        wd.rounded_rectangle([(cx - 3) * BG, wy * BG, (cx + 3) * BG, (wy + 12) * BG], radius=2 * BG, fill=rgba(light))
    over(image, blur(windows, 2 * BG))


def victory_scene(stops, sun, sun_colour, ink, light, seed, star_count):
    def paint(w, h):
        rng = random.Random(seed)
        image = scene_canvas(w, h, stops)
        if star_count:
            stars(image, rng, star_count, (0, 0, w, h * 0.4), big_share=0.05)
        sx, sy = sun[0] * w, sun[1] * h
        over(image, glow(image.size, sx * BG, sy * BG, w * 0.4 * BG, h * 0.3 * BG, sun_colour, 180))
        disc = layer(image.size)
        ellipse(ImageDraw.Draw(disc), sx, sy, h * 0.09, h * 0.09, rgba(sun_colour, 235), BG)
        over(image, disc)
        clouds(image, rng, 5, (40, h * 0.2, w - 40, h * 0.5), mix(sun_colour, (255, 255, 255), 0.4), 90)
        hills(image, int(w), h, h * 0.72, ((16, 400), (7, 160)), 1.1, mix(ink, stops[-1][1], 0.5))
        ruins(image, w, h, rgba(ink), light, rng)
        vignette(image, w, h, 0.3)
        return finish_scene(image, w, h)
    return paint


# The on-screen keyboard: light-rimmed keys the keyboard tints (base and selected colour), a pressed key darker and
# sunk, and pale symbols for the special keys.

def keyboard_key(pressed):
    def paint(w, h):
        big = layer((w * SS, h * SS))
        d = ImageDraw.Draw(big)
        top, fill = ((150, 140, 190), (70, 62, 104)) if pressed else ((236, 234, 255), (112, 102, 156))
        inset = 3 if pressed else 1
        d.rounded_rectangle([inset * SS, inset * SS, (w - 1) * SS, (h - 1) * SS], radius=6 * SS, fill=rgba(top))
        d.rounded_rectangle([(inset + 3) * SS, (inset + 3) * SS, (w - 4) * SS, (h - 4) * SS], radius=4 * SS,
                            fill=rgba(fill))
        return shrink(big, w, h)
    return paint


def keyboard_symbol(kind):
    def paint(w, h):
        big = layer((w * SS, h * SS))
        d = ImageDraw.Draw(big)
        ink = (244, 240, 255, 255)
        c = w / 2
        if kind == "backspace":
            d.polygon(scaled([(2, c), (7, 4), (18, 4), (18, 16), (7, 16)], SS), fill=ink)
            capsule(d, (10, 7), (15, 13), 1.2, (60, 52, 90, 255), SS)
            capsule(d, (15, 7), (10, 13), 1.2, (60, 52, 90, 255), SS)
        elif kind == "caps_lock":
            d.polygon(scaled([(c, 2), (18, 11), (13, 11), (13, 15), (7, 15), (7, 11), (2, 11)], SS), fill=ink)
            d.rectangle(scaled([(7, 16.5), (13, 18.5)], SS), fill=ink)
        elif kind in ("arrow_left", "arrow_right"):
            points = [(3, c), (11, 3), (11, 7.5), (17, 7.5), (17, 12.5), (11, 12.5), (11, 17)]
            if kind == "arrow_right":
                points = [(w - x, y) for x, y in points]
            d.polygon(scaled(points, SS), fill=ink)
        elif kind == "lang_switch":
            ellipse(d, c, c, 8, 8, None, SS, outline_colour=ink, width=1.6)
            d.line(scaled([(2, c), (18, c)], SS), fill=ink, width=int(1.4 * SS))
            d.ellipse(scaled([(c - 3.5, 2), (c + 3.5, 18)], SS), outline=ink, width=int(1.4 * SS))
        else:
            d.line(scaled([(16, 3), (16, 12), (6, 12)], SS), fill=ink, width=int(2.4 * SS), joint="curve")
            d.polygon(scaled([(2, 12), (8, 7), (8, 17)], SS), fill=ink)
        return shrink(big, w, h)
    return paint


PAINTERS = {
    "white": paint_white,
    "interface/highlight": paint_highlight,
    "interface/panel": paint_panel,
    "interface/transparency": paint_transparency,
    "hud/life": paint_life,
    "hud/bomb": paint_bomb,
    "hud/portrait_low": hud_portrait("worried", (255, 220, 214), (214, 120, 120)),
    "hud/portrait_mid": hud_portrait("calm", (226, 238, 255), (150, 178, 236)),
    "hud/portrait_high": hud_portrait("beaming", (236, 255, 226), (140, 210, 150)),
    "hud/life_small": paint_small_life,
    "hud/card_small": paint_small_card,
    "hud/bomb_small": paint_small_bomb,
    "hud/bomb_mark": paint_bomb_mark,
    "hud/artifact_frame": paint_artifact_frame,
    "player/portrait": player_portrait,
    "ball/overlay": paint_ball_overlay,
    "tavri_main/omamori": paint_omamori,
    "tavri_main/omamori_hit": paint_omamori_hit,
    "loader/image": loader_image,
    "loader/white": paint_white,
    "act/chapter1": paint_chapter1,
    "act/chapter2": paint_chapter2,
    "backgrounds/level1": paint_level1,
    "backgrounds/level2": paint_level2,
    "backgrounds/level3": paint_level3,
    "artifactselect/background": paint_artifact_select,
    "artifactselect/placeholder": paint_placeholder,
    "bullets/star": paint_bullet_star,
    "bomb/picture_0": big_bomb((70, 84, 150), (16, 18, 40), (255, 170, 60)),
    "bomb/picture_1": big_bomb((170, 40, 52), (44, 8, 14), (255, 226, 90)),
    "rocket/look_0": paint_rocket_star,
    "rocket/look_1": rocket_blob(0.62),
    "rocket/look_2": rocket_blob(0.5),
    "rocket/look_3": rocket_blob(0.4),
    "bullets/orb": paint_bullet_orb,
    "bullets/flake": paint_bullet_flake,
    "bullets/beam_top": beam_part("top"),
    "bullets/beam_middle": beam_part("middle"),
    "bullets/beam_bottom": beam_part("bottom"),
    "title/logo": paint_title_logo,
    "title/logo_text": paint_title_logo_text,
    "title/gate_top": paint_title_gate_top,
    "title/gate_middle": paint_title_gate_middle,
    "title/star": paint_title_star,
    "title/dpad": paint_title_dpad,
    "highscore/background": paint_highscore_background,
    "highscore/tavri": paint_highscore_tavri,
    "highscore/underlay": paint_highscore_underlay,
    "defeat/background": paint_defeat_background,
    "victory_dawn/background": victory_scene(
        [(0.0, (70, 96, 170)), (0.45, (200, 170, 200)), (0.7, (255, 206, 160)), (1.0, (255, 228, 190))],
        (0.3, 0.62), (255, 226, 150), (46, 36, 60), (255, 236, 180), 801, 0),
    "victory_dusk/background": victory_scene(
        [(0.0, (24, 20, 60)), (0.45, (120, 60, 110)), (0.7, (236, 120, 80)), (1.0, (130, 60, 70))],
        (0.24, 0.66), (255, 150, 90), (28, 14, 34), (255, 190, 110), 802, 60),
    "victory_wide/background": victory_scene(
        [(0.0, (60, 86, 160)), (0.45, (196, 160, 196)), (0.7, (255, 200, 150)), (1.0, (255, 224, 186))],
        (0.22, 0.6), (255, 222, 146), (42, 32, 58), (255, 236, 180), 803, 0),
    "story/road": paint_story_road,
    "story/bridge": paint_story_bridge,
    "story/slope": paint_story_slope,
    "story/dim": paint_story_dim,
    "cutscene/gate": paint_cutscene_gate,
    "cutscene/light": paint_cutscene_light,
    "effects/flowers": paint_flowers,
    "effects/mist": paint_mist,
    "effects/stars": paint_stars,
    "console/background": paint_console_background,
}
PAINTERS.update({"title_controls/arrowup": control_button("up", False),
                 "title_controls/arrowup_pressed": control_button("up", True),
                 "title_controls/arrowdown": control_button("down", False),
                 "title_controls/arrowdown_pressed": control_button("down", True),
                 "title_controls/line": paint_control_line,
                 "title_controls/marker": control_marker(False),
                 "title_controls/marker_pressed": control_marker(True)})
PAINTERS.update({name: tavri_frame(name) for name in TAVRI_POSES})
PAINTERS.update({f"ball_frames/frame_{d}": ball_frame(d) for d in range(layout.BALL_FRAMES)})
PAINTERS.update({f"loader/petal_{i + 1}": petal(i) for i in range(layout.PETAL_COUNT)})
PAINTERS.update({f"cards/{kind}": card(kind) for kind in layout.CARD_KINDS})
PAINTERS.update({"menu/portal_strip_horizontal": portal_strip(False), "menu/portal_strip_vertical": portal_strip(True)})
PAINTERS.update({f"menu/portal_corner_{c}": portal_corner(c) for c in ("tl", "tr", "bl", "br")})
PAINTERS.update({f"menu/redwood_{part}": redwood(part) for part in (
    "bar_left", "bar_middle", "bar_right", "column_top", "column_middle", "column_bottom")})
PAINTERS.update({f"menu/vesk_{part}": redwood(part, VESK) for part in (
    "bar_left", "bar_middle", "bar_right", "column_top", "column_middle", "column_bottom")})
PAINTERS.update({f"menu/eyes_{part}": eyes(part) for part in (
    "top_left", "top_middle", "top_right", "bottom_left", "bottom_middle", "bottom_right", "column_top",
    "column_middle", "column_bottom")})
PAINTERS.update({f"title/key_{key}": title_key(key) for key in layout.TITLE_KEYS})
PAINTERS.update({f"effects/graze_{i + 1}": graze_spark(i) for i in range(layout.GRAZE_FRAMES)})
BONUS_PAINTERS = {"life": paint_life, "bomb": paint_bomb, "coin": paint_coin}
PAINTERS.update({f"bonus/{kind}{suffix}": bonus_frame(BONUS_PAINTERS[kind], suffix == "_2")
                 for kind in layout.BONUS_KINDS for suffix in ("", "_2")})
PAINTERS.update({f"bonus/burst_{i + 1}": bonus_burst(i) for i in range(layout.BURST_FRAMES)})
PAINTERS.update({f"effects/spark_{i + 1}": homing_spark(i) for i in range(4)})
PAINTERS.update({f"lightning/start_{i + 1}": lightning_start(i) for i in range(4)})
PAINTERS.update({f"lightning/bolt_{i + 1}": lightning_bolt(i) for i in range(3)})
PAINTERS.update({f"lightning/finish_{i + 1}": lightning_finish(i) for i in range(4)})
PAINTERS.update({f"effects/field_{i + 1}": repel_ring(i) for i in range(4)})
PAINTERS.update({f"glyphs/glyph_{i + 1}": glyph(i) for i in range(layout.GLYPH_COUNT)})
PAINTERS.update({f"smoke/puff_{i + 1}": smoke_puff(i) for i in range(layout.PUFF_FRAMES)})
PAINTERS.update({f"hints/start_{language}": hint_caption(language) for language in HINT_TEXTS})
PAINTERS.update({f"smoke/cloud_{i + 1}": night_cloud(i) for i in range(layout.CLOUD_FRAMES)})
PAINTERS.update({f"glyphs/glyph_{i + 1}_shine": glyph_shine(i) for i in range(layout.GLYPH_COUNT)})
PAINTERS.update({f"artifacts/{kind}": artifact_emblem(kind) for kind in layout.ARTIFACT_KINDS + ("empty",)})
PAINTERS.update({f"artifacts/{kind}_big": artifact_emblem(kind) for kind in layout.ARTIFACT_KINDS})
PAINTERS.update({f"rockets/ball_lightning_{i + 1}": ball_lightning(i) for i in range(layout.BALL_LIGHTNING_FRAMES)})
PAINTERS.update({f"pads/bar_{i + 1}": metal_bar(i) for i in range(2)})
PAINTERS.update({f"options/speaker_{i}": options_speaker(i) for i in range(4)})
PAINTERS.update({"options/bar": options_bar, "options/marker": options_marker})
PAINTERS.update({f"pads/{name}": glass_bar(name) for name in layout.GLASS_FRAMES})
PAINTERS.update({f"pads/bumper_{i + 1}": bumper_ring(i) for i in range(2)})
PAINTERS.update({f"pads/idle_{i + 1}": idle_pad(i) for i in range(2)})
PAINTERS.update({f"turrets/{name}": gun_frame(name) for name in layout.GUN_FRAMES})
PAINTERS.update({f"portals/{name}": portal_frame(name) for name in layout.PORTAL_FRAMES})
PAINTERS.update(HUD_LOOK_PAINTERS)
PAINTERS.update({"keyboard/key": keyboard_key(False), "keyboard/key_pressed": keyboard_key(True),
                 "keyboard/long_key": keyboard_key(False), "keyboard/long_key_pressed": keyboard_key(True)})
PAINTERS.update({f"keyboard/{symbol}": keyboard_symbol(symbol) for symbol in layout.KEYBOARD_SYMBOLS})
PAINTERS.update(DIALOGUE_PAINTERS)
PAINTERS.update({layout.card_face(kind, stage, frame): card(kind, stage, frame) for kind in layout.CARD_KINDS
                 for stage in range(layout.CARD_STAGES) for frame in range(1, layout.CARD_FRAMES + 1)})

PAINTERS.update(ombrask_art.painters())
PAINTERS.update(oculmorth_art.painters())


# The second boss's backdrop, in pale tones that the fight's state colours tint strongly.

def paint_bk_sky(w, h):
    """A lavender sky, deeper at the top, with thin cloud streaks; a streak crossing the left or right edge comes
    back on the other side. The top rows (layout.BK_SKY_SPAN) are the sky of an 800 x 600 window; a taller window
    shows the rows below them too, paler still towards the horizon."""
    rng = random.Random(61)
    span = layout.BK_SKY_SPAN
    end = (span - 1) / max(1, h - 1)
    image = vertical_gradient(w, h, [(0.0, (206, 196, 238)), (0.6 * end, (228, 220, 248)), (end, (240, 234, 252)),
                                     (1.0, (246, 242, 254))])
    streaks = layer((w * SS, h * SS))
    d = ImageDraw.Draw(streaks)
    bands = [(10, span - 10, 22)]
    if h > span + 20:
        bands.append((span + 10, h - 10, round(22 * (h - span) / span)))
    for top, bottom, count in bands:
        for _ in range(count):
            x, y = rng.uniform(0, w), rng.uniform(top, bottom)
            length, thickness = rng.uniform(40, 120), rng.uniform(1.2, 3.0)
            colour = rgba((252, 250, 255), rng.randint(70, 150))
            for cx in (x - w, x, x + w):
                ellipse(d, cx, y, length / 2, thickness, colour, SS)
                ellipse(d, cx + length * 0.2, y - thickness * 1.6, length / 4, thickness * 0.7, colour, SS)
    over(image, blur(shrink(streaks, w, h), 0.6))
    return image


def paint_bk_ground(w, h):
    """Cracked pale stone: slabs with a lit top edge, fine grain and dark cracks."""
    rng = random.Random(62)
    image = vertical_gradient(w, h, [(0.0, (242, 238, 228)), (0.15, (228, 222, 208)), (1.0, (206, 198, 184))])
    grain = layer((w, h))
    gd = ImageDraw.Draw(grain)
    for _ in range(1800):
        x, y = rng.uniform(0, w), rng.uniform(0, h)
        tone = rng.choice(((255, 252, 244), (186, 178, 164)))
        gd.point((x, y), fill=rgba(tone, rng.randint(40, 110)))
    over(image, grain)
    big = layer((w * SS, h * SS))
    d = ImageDraw.Draw(big)
    d.rectangle([0, 0, w * SS, 3 * SS], fill=rgba((252, 250, 244), 200))
    # Slab joints.
    x = 0.0
    while x < w:
        x += rng.uniform(70, 140)
        d.line(scaled([(x, 4), (x + rng.uniform(-4, 4), h)], SS), fill=rgba((170, 160, 146), 160), width=SS)
    # Cracks: jagged walks from the top edge or a joint.
    for _ in range(14):
        cx, cy = rng.uniform(0, w), rng.uniform(4, h * 0.6)
        points = [(cx, cy)]
        for _ in range(rng.randint(4, 8)):
            cx += rng.uniform(-14, 14)
            cy += rng.uniform(4, 12)
            points.append((cx, cy))
        d.line(scaled(points, SS), fill=rgba((150, 140, 128), 190), width=int(SS * 1.2))
    over(image, shrink(big, w, h))
    return image


def paint_bk_pyramid(w, h):
    """A stepped pyramid on transparency, lit from the left, with a dark doorway at its foot."""
    rng = random.Random(63)
    big = layer((w * SS, h * SS))
    d = ImageDraw.Draw(big)
    steps = 7
    base, top = w - 8, 56
    step_h = (h - 8) / steps
    for i in range(steps):
        width = base - (base - top) * i / (steps - 1)
        y1 = h - i * step_h
        y0 = y1 - step_h
        x0, x1 = (w - width) / 2, (w + width) / 2
        d.rectangle(scaled([(x0, y0), (x1, y1)], SS), fill=rgba((238, 230, 210)))
        d.rectangle(scaled([(w / 2 + width * 0.12, y0), (x1, y1)], SS), fill=rgba((214, 204, 184)))
        d.rectangle(scaled([(x0, y0), (x1, y0 + 2.5)], SS), fill=rgba((250, 246, 236)))
        # Block joints along the step.
        bx = x0 + rng.uniform(10, 30)
        while bx < x1 - 8:
            d.line(scaled([(bx, y0 + 3), (bx, y1)], SS), fill=rgba((196, 186, 166)), width=SS)
            bx += rng.uniform(24, 44)
    d.rectangle(scaled([(w / 2 - 16, h - step_h * 1.6), (w / 2 + 16, h)], SS), fill=rgba((120, 108, 118)))
    ellipse(d, w / 2, h - step_h * 1.6, 16, 10, rgba((120, 108, 118)), SS)
    return shrink(big, w, h)


def paint_bk_lightning(w, h):
    """A jagged white bolt from top to bottom in a violet glow, on transparency."""
    rng = random.Random(64)
    points = [(w / 2, 0.0)]
    y = 0.0
    while y < h:
        y = min(h, y + rng.uniform(18, 40))
        points.append((w / 2 + rng.uniform(-9, 9), y))
    halo = layer((w * SS, h * SS))
    hd = ImageDraw.Draw(halo)
    hd.line(scaled(points, SS), fill=rgba((176, 120, 255), 200), width=8 * SS, joint="curve")
    image = blur(shrink(halo, w, h), 4)
    core = layer((w * SS, h * SS))
    cd = ImageDraw.Draw(core)
    cd.line(scaled(points, SS), fill=rgba((226, 206, 255)), width=4 * SS, joint="curve")
    cd.line(scaled(points, SS), fill=rgba((255, 255, 255)), width=2 * SS, joint="curve")
    over(image, shrink(core, w, h))
    return image


PAINTERS.update({"oculmorth_bk/sky": paint_bk_sky, "oculmorth_bk/ground": paint_bk_ground,
                 "oculmorth_bk/pyramid": paint_bk_pyramid, "oculmorth_bk/lightning": paint_bk_lightning})


def glass_ball(x, y, z):
    """A translucent glass ball at the 3D point (x, y, z) of the background balls' space: the highlight slides from
    the upper left towards the middle as x grows (the light comes from the left), the tint warms with y (the deeper
    balls catch the sunset) and the rim brightens with z (the higher balls catch the sky)."""
    tx = x / max(layout.BALLS_X)
    ty = y / max(layout.BALLS_Y)
    tz = z / max(layout.BALLS_Z)

    def paint(w, h):
        rng = random.Random(72 + layout.BALLS_Z.index(z))
        big = layer((w * SS, h * SS))
        cx, cy, r = w * SS / 2, h * SS / 2, w * SS / 2 - SS
        tint = mix((150, 205, 255), (255, 170, 110), ty)
        # The body: thin in the middle, denser towards the rim.
        body = glow(big.size, cx, cy, r, r, tint, 70, power=0.5)
        over(big, body)
        rim = layer(big.size)
        rim_colour = mix(mix(tint, (255, 255, 255), 0.2), (235, 250, 255), tz)
        ImageDraw.Draw(rim).ellipse((cx - r, cy - r, cx + r, cy + r), outline=rgba(rim_colour, int(90 + 140 * tz)),
                                    width=int(SS * (1.5 + tz)))
        over(big, rim)
        # The caustic on the side away from the light.
        over(big, glow(big.size, cx + r * 0.35 * (1 - tx), cy + r * 0.45, r * 0.45, r * 0.3,
                       mix(tint, (255, 255, 255), 0.4), int(60 + 40 * ty)))
        # The highlight, with a little shimmer of its own per height (seeds 72 to 75).
        hx = cx - r * (0.45 - 0.35 * tx) + rng.uniform(-1, 1) * SS
        hy = cy - r * (0.4 + 0.1 * tz) + rng.uniform(-1, 1) * SS
        over(big, glow(big.size, hx, hy, r * 0.32, r * 0.22, (255, 255, 255), 235, power=1.2))
        over(big, glow(big.size, hx, hy, r * 0.1, r * 0.08, (255, 255, 255), 255, power=0.8))
        return shrink(big, w, h)
    return paint


PAINTERS.update({layout.balls_frame_name(x, y, z): glass_ball(x, y, z)
                 for x in layout.BALLS_X for y in layout.BALLS_Y for z in layout.BALLS_Z})

PICTURE_PAINTERS = {}

# Plain white entries are painted this many pixels wider on every side, so that filtering at their edges
# never reaches a neighbour.
BLEED = {"white": 2, "loader/white": 2}
# Tiles are painted at their size and continued periodically this many pixels on every side, so that filtering
# at a tile's border samples the tile's own opposite edge.
PERIODIC_BLEED = {"effects/flowers": 2, "effects/mist": 2, "effects/stars": 2, "console/background": 2}
PERIODIC_BLEED["oculmorth_bk/sky"] = 2


def periodic(picture, grow):
    """The picture continued by grow pixels on every side as if it repeated in both directions."""
    w, h = picture.size
    tiled = Image.new("RGBA", (3 * w, 3 * h))
    for i in range(3):
        for j in range(3):
            tiled.paste(picture, (i * w, j * h))
    return tiled.crop((w - grow, h - grow, 2 * w + grow, 2 * h + grow))


def atlas_document(atlas):
    document = {"resource": atlas.texture, "file": layout.RESOURCES_PREFIX + atlas.image_file}
    if not atlas.mipmaps:
        document["no-mipmaps"] = True
    document["atlas"] = [{"name": e.name, "size": f"{e.width};{e.height}", "texrect": "{};{};{};{}".format(*e.texrect)}
                         for e in atlas.entries]
    return document


def draw_atlas(atlas):
    image = Image.new("RGBA", (atlas.width, atlas.height), (0, 0, 0, 0))
    for e in atlas.entries:
        grow = BLEED.get(e.name, 0)
        if e.name in PERIODIC_BLEED:
            grow = PERIODIC_BLEED[e.name]
            picture = periodic(PAINTERS[e.name](e.width, e.height), grow)
        else:
            picture = PAINTERS[e.name](e.width + 2 * grow, e.height + 2 * grow)
        if picture.size != (e.width + 2 * grow, e.height + 2 * grow):
            raise ValueError(f"{e.name} was drawn {picture.size[0]} x {picture.size[1]}")
        image.paste(picture, (e.x - grow, e.y - grow))
    return image


def save_png(image, path):
    path.parent.mkdir(parents=True, exist_ok=True)
    image.save(path, "PNG", compress_level=9)


def animation_document():
    """Tavri's animations: frame lists over the atlas entries, and the blinking after a hit."""
    def frames(atlas_name, *names):
        return [f"{atlas_name}/{name}" for name in names]

    def option_list(time, names, looped=False):
        return {"type": "lyr::animations::OptionList", "time": time, "looped": looped, "list": names}

    main, punch = "tavri_main", "tavri_punch"
    document = {
        "tavri_main/idle_back": option_list(900, frames(main, "tavri_back_1", "tavri_back_2"), looped=True),
        "tavri_main/idle": option_list(900, frames(main, "tavri_idle1", "tavri_idle2"), looped=True),
        "tavri_main/walk": option_list(480, frames(main, *(f"tavri_walk_{i}" for i in range(1, 5))), looped=True),
        "tavri_main/punch": option_list(300, frames(punch, "tavri_punch_1", "tavri_punch_2", "tavri_punch_3")),
        "tavri_main/slide_kick_jump": option_list(150, frames(punch, "tavri_slide_kick_jump_1",
                                                              "tavri_slide_kick_jump_2")),
        "tavri_main/slide_kick_kick": option_list(200, frames(punch, "tavri_slide_kick_1", "tavri_slide_kick_2")),
        "tavri_main/flip_kick": option_list(500, frames(punch, *(f"tavri_flip_kick_{i}" for i in range(1, 5)))),
        "tavri_main/front_kick": option_list(400, frames(punch, "tavri_kick_1", "tavri_kick_2")),
        "tavri_main/fly_up": option_list(600, frames(punch, "fly_up_1", "fly_up_2", "fly_up_3")),
        "rockets/ball_lightning": option_list(240, [f"rockets/ball_lightning_{i + 1}"
                                                    for i in range(layout.BALL_LIGHTNING_FRAMES)], looped=True),
        "tavri_main/hurt_blinking": {"type": "lyr::animations::Blinking", "time": 1400, "looped": False,
                                     "frequency": 14},
    }
    for direction, short in (("up_left", "ul"), ("up_right", "ur"), ("down_left", "dl"), ("down_right", "dr")):
        document[f"tavri_main/hurt_{direction}"] = option_list(
            600, frames(main, f"tavri_hurt_{short}_1", f"tavri_hurt_{short}_2"))
    return document


def highscore_animation_document():
    """The highscore screen's caret blinking (400 ms shown, 400 ms hidden) and the title's colour going up and down."""
    def colour(rgb):
        r, g, b = rgb
        return {"r": r, "g": g, "b": b, "a": 0}

    gold, light = (255, 204, 72), (255, 244, 178)
    return {
        "highscore/caret_blink": {"type": "lyr::animations::Blinking", "looped": True, "time": 800, "frequency": 2},
        "highscore/title_brighten": {"type": "lyr::animations::Color", "looped": False, "time": 900,
                                     "min_color": colour(gold), "max_color": colour(light)},
        "highscore/title_dim": {"type": "lyr::animations::Color", "looped": False, "time": 900,
                                "min_color": colour(light), "max_color": colour(gold)},
    }


def story_animation_document():
    """The disclaimer's and the walking screens' reveals: each fades its label in from transparent to its colour."""
    def colour(rgb, a):
        r, g, b = rgb
        return {"r": r, "g": g, "b": b, "a": a}

    def fade(rgb, time):
        return {"type": "lyr::animations::Color", "looped": False, "time": time,
                "min_color": colour(rgb, 255), "max_color": colour(rgb, 0)}

    return {
        "story/disclaimer_title": fade((255, 204, 72), 1200),
        "story/disclaimer_text": fade((255, 255, 255), 2000),
        "story/disclaimer_sign": fade((200, 200, 208), 1000),
        "story/caption_reveal": fade((255, 255, 255), 800),
    }


def cutscene_animation_document():
    """The cut scene's gate fading in out of the dark, and its glow breathing."""
    def colour(a):
        return {"r": 255, "g": 255, "b": 255, "a": a}

    return {
        "cutscene/fade_in": {"type": "lyr::animations::Color", "looped": False, "time": 2000,
                             "min_color": colour(255), "max_color": colour(0)},
        "cutscene/glow": {"type": "lyr::animations::Color", "looped": True, "time": 1600,
                          "min_color": colour(120), "max_color": colour(0)},
    }


def bonus_animation_document():
    """The bonuses' spin: each kind's two frames in turn, looped."""
    return {f"bonus/spin_{kind}": {"type": "lyr::animations::OptionList", "time": 400, "looped": True,
                                   "list": [f"bonus/{kind}", f"bonus/{kind}_2"]}
            for kind in layout.BONUS_KINDS}


def effects_animation_document():
    """The background effects' frame lists: the smoke puff billowing and the night cloud changing its shape."""
    return {
        "smoke/puff": {"type": "lyr::animations::OptionList", "time": 1200, "looped": True,
                       "list": [f"smoke/puff_{i + 1}" for i in range(layout.PUFF_FRAMES)]},
        "smoke/cloud": {"type": "lyr::animations::OptionList", "time": 4000, "looped": True,
                        "list": [f"smoke/cloud_{i + 1}" for i in range(layout.CLOUD_FRAMES)]},
    }


def main(argv):
    if len(argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    out = Path(argv[1])
    layout.check()
    missing = [e.name for a in layout.ATLASES for e in a.entries if e.name not in PAINTERS]
    if missing:
        raise ValueError("no painter for " + ", ".join(missing))

    written = set()
    for atlas in layout.ATLASES:
        save_png(draw_atlas(atlas), out / atlas.image_file)
        document = json.dumps(atlas_document(atlas), indent=2, ensure_ascii=False) + "\n"
        (out / atlas.atlas_file).parent.mkdir(parents=True, exist_ok=True)
        (out / atlas.atlas_file).write_text(document, encoding="utf-8")
        written |= {out / atlas.image_file, out / atlas.atlas_file}
    for picture in layout.PICTURES:
        save_png(PICTURE_PAINTERS[picture.name](picture.width, picture.height), out / picture.image_file)
        written.add(out / picture.image_file)

    for file, document in ((layout.ANIMATION_FILE, animation_document()),
                           (layout.HIGHSCORE_ANIMATION_FILE, highscore_animation_document()),
                           (layout.BONUS_ANIMATION_FILE, bonus_animation_document()),
                           (layout.STORY_ANIMATION_FILE, story_animation_document()),
                           (layout.CUTSCENE_ANIMATION_FILE, cutscene_animation_document()),
                           (layout.EFFECTS_ANIMATION_FILE, effects_animation_document()),
                           (layout.OMBRASK_ANIMATION_FILE, ombrask_art.animation_document()),
                           (layout.OCULMORTH_ANIMATION_FILE, oculmorth_art.animation_document())):
        animations = out / file
        animations.parent.mkdir(parents=True, exist_ok=True)
        animations.write_text(json.dumps(document, indent=2, sort_keys=True) + "\n", encoding="utf-8")
        written.add(animations)

    # Files left from an earlier layout would be staged as if they were still drawn.
    for folder in (layout.IMAGE_FOLDER, layout.ATLAS_FOLDER, layout.ANIMATION_FOLDER):
        for old in sorted((out / folder).glob("*")):
            if old.is_file() and old not in written:
                old.unlink()
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
