"""The second boss's pictures and animations: the atlas "oculmorth" (the middle eye and its glow, the frames that
roll it into a ball, the five eyes' looks for every state, the magic circles, the laser beam, the lightning star and
the anchor dot) and its two bullets in the atlas "bullets", drawn from shapes and gradients only, with the animation
file that plays them.

layout.py takes the atlas from here, make_images.py the painters and the animation document.
"""

import math
import random

from PIL import Image, ImageDraw, ImageFilter

# Supersampling of the drawings.
SS = 4
ANIMATION_FILE = "animations/oculmorth_anims.json"
ATLAS_WIDTH = 1024

BODY = 160
BODY_UNDERLAY = 200
BALL_FRAMES = 4
EYE = 48
EYE_FRAMES = 4
# The eye states: the middle look and the pupil turned by these angles (0 looks down, pi/2 to the right).
EYE_ANGLES = tuple(k * math.pi / 8 for k in range(7))
EYE_STATES = ("mid",) + tuple(f"a{k}" for k in range(len(EYE_ANGLES)))
CIRCLE = 80
CIRCLE_FRAMES = 8
BEAM_HEAD = (24, 40)
BEAM_BODY = (24, 16)
BEAM_FRAMES = 4
STAR_BALL = 24
LIGHTNING = (16, 64)
LIGHTNING_FRAMES = 4
ANCHOR = 12

IRIS = (70, 170, 230)
IRIS_DARK = (20, 60, 120)
SCLERA = (250, 244, 232)
LID = (62, 30, 88)
LID_RIM = (196, 140, 255)
GLOW = (120, 200, 255)
MAGIC = (150, 220, 255)
MAGIC_HOT = (255, 170, 90)
BEAM = (170, 230, 255)
BOLT = (200, 235, 255)


def eye_angle(state):
    return None if state == "mid" else EYE_ANGLES[int(state[1:])]


def frames():
    """(name, width, height, painter) of every picture of the atlas, in atlas order."""
    out = [
        ("oculmorth/body_underlay", BODY_UNDERLAY, BODY_UNDERLAY, lambda w, h: body_glow(w, h, 0.0)),
        ("oculmorth/body", BODY, BODY, lambda w, h: body(w, h, 0.0)),
    ]
    for k in range(1, BALL_FRAMES + 1):
        t = k / BALL_FRAMES
        out.append((f"oculmorth/body_ball_{k}_underlay", BODY_UNDERLAY, BODY_UNDERLAY,
                    (lambda t: lambda w, h: body_glow(w, h, t))(t)))
        out.append((f"oculmorth/body_ball_{k}", BODY, BODY, (lambda t: lambda w, h: body(w, h, t))(t)))
    for state in EYE_STATES:
        for kind in ("appear", "disappear"):
            for k in range(1, EYE_FRAMES + 1):
                # Appearing opens the eye frame by frame; disappearing closes it.
                opening = k / EYE_FRAMES if kind == "appear" else 1.0 - (k - 1) / EYE_FRAMES
                look = (state, opening)
                out.append((f"oculmorth/eye_{state}_{kind}_{k}", EYE, EYE,
                            (lambda look: lambda w, h: eye(w, h, *look))(look)))
                out.append((f"oculmorth/eye_{state}_underlay_{kind}_{k}", EYE, EYE,
                            (lambda look: lambda w, h: eye_glow(w, h, look[1]))(look)))
    for k in range(1, CIRCLE_FRAMES + 1):
        out.append((f"oculmorth/circle_{k}", CIRCLE, CIRCLE,
                    (lambda k: lambda w, h: magic_circle(w, h, (k - 1) / CIRCLE_FRAMES, MAGIC))(k)))
    out.append(("oculmorth/circle_barrage_start", CIRCLE, CIRCLE, lambda w, h: magic_circle(w, h, 0.0, MAGIC_HOT)))
    out.append(("oculmorth/circle_barrage_end", CIRCLE, CIRCLE, lambda w, h: magic_circle(w, h, 0.5, MAGIC)))
    out.append(("oculmorth/beam_head", *BEAM_HEAD, beam_head))
    for k in range(1, BEAM_FRAMES + 1):
        out.append((f"oculmorth/beam_body_{k}", *BEAM_BODY, (lambda k: lambda w, h: beam_body(w, h, k - 1))(k)))
    out.append(("oculmorth/star_ball", STAR_BALL, STAR_BALL, star_ball))
    out.append(("oculmorth/lightning_default", *LIGHTNING, lambda w, h: lightning(w, h, 0)))
    for k in range(1, LIGHTNING_FRAMES + 1):
        out.append((f"oculmorth/lightning_{k}", *LIGHTNING, (lambda k: lambda w, h: lightning(w, h, k))(k)))
    out.append(("oculmorth/anchor", ANCHOR, ANCHOR, anchor))
    return out


def _places():
    """Shelf packing in atlas order, 2 pixels apart: (x, y) of every picture, and the height used."""
    places, x, y, shelf = [], 2, 2, 0
    for _, w, h, _ in frames():
        if x + w + 2 > ATLAS_WIDTH:
            x, y, shelf = 2, y + shelf + 2, 0
        places.append((x, y))
        x += w + 2
        shelf = max(shelf, h)
    return places, y + shelf + 2


def atlas_entries(entry_class):
    places, _ = _places()
    return tuple(entry_class(name, x, y, w, h) for (name, w, h, _), (x, y) in zip(frames(), places))


def atlas_size():
    _, used = _places()
    height = 1
    while height < used:
        height *= 2
    return ATLAS_WIDTH, height


def _finish(image, w, h):
    return image.convert("RGBa").resize((w, h), Image.BOX).convert("RGBA")


def _radial(size, inner, outer, power=1.0):
    """A disc of size x size shading from the inner colour at its middle to the outer at its edge."""
    image = Image.new("RGBA", (size, size), (0, 0, 0, 0))
    px = image.load()
    c = (size - 1) / 2.0
    for y in range(size):
        for x in range(size):
            d = math.hypot(x - c, y - c) / (size / 2.0)
            if d <= 1.0:
                t = d ** power
                px[x, y] = tuple(int(round(a + (b - a) * t)) for a, b in zip(inner, outer)) + (255,)
    return image


def body(w, h, ball):
    """The big middle eye: a violet lidded orb with a blue iris; `ball` (0 to 1) closes the lids and curls the
    edge into a plain sphere."""
    W, H = w * SS, h * SS
    image = Image.new("RGBA", (W, H), (0, 0, 0, 0))
    r = W * (0.46 - 0.08 * ball)
    orb = _radial(int(2 * r), (150, 90, 200), LID, 1.4)
    image.alpha_composite(orb, (int(W / 2 - r), int(H / 2 - r)))
    d = ImageDraw.Draw(image)
    d.ellipse([W / 2 - r, H / 2 - r, W / 2 + r, H / 2 + r], outline=LID_RIM + (255,), width=int(2 * SS))
    opening = max(0.0, 1.0 - 1.25 * ball)
    if opening > 0:
        ew, eh = r * 0.78, r * 0.5 * opening
        lens = Image.new("L", (W, H), 0)
        ImageDraw.Draw(lens).ellipse([W / 2 - ew, H / 2 - eh, W / 2 + ew, H / 2 + eh], fill=255)
        white = Image.new("RGBA", (W, H), SCLERA + (255,))
        iris_r = r * 0.34
        iris = _radial(int(2 * iris_r), IRIS, IRIS_DARK, 1.2)
        white.alpha_composite(iris, (int(W / 2 - iris_r), int(H / 2 - iris_r)))
        ImageDraw.Draw(white).ellipse([W / 2 - iris_r * 0.45, H / 2 - iris_r * 0.45, W / 2 + iris_r * 0.45,
                                       H / 2 + iris_r * 0.45], fill=(8, 10, 24, 255))
        ImageDraw.Draw(white).ellipse([W / 2 - iris_r * 0.55, H / 2 - iris_r * 0.62, W / 2 - iris_r * 0.2,
                                       H / 2 - iris_r * 0.27], fill=(255, 255, 255, 230))
        image.paste(white, (0, 0), lens)
        ImageDraw.Draw(image).ellipse([W / 2 - ew, H / 2 - eh, W / 2 + ew, H / 2 + eh], outline=LID_RIM + (255,),
                                      width=int(1.5 * SS))
    else:
        # The lids' seam, curling as the ball turns.
        seam = r * 0.8
        bend = (ball - 0.8) * 2.5 * r * 0.4
        d.arc([W / 2 - seam, H / 2 - bend - 4, W / 2 + seam, H / 2 + bend + 4], 0, 180, fill=LID_RIM + (255,),
              width=int(2 * SS))
    # Ball frames wrap bands of light round the orb.
    for k in range(int(ball * 4)):
        a = r * (0.3 + 0.15 * k)
        d.arc([W / 2 - a, H / 2 - r, W / 2 + a, H / 2 + r], 90, 270, fill=(210, 170, 255, 150), width=SS)
    return _finish(image, w, h)


def body_glow(w, h, ball):
    W, H = w * SS, h * SS
    mask = Image.new("L", (W, H), 0)
    r = W * (0.36 - 0.05 * ball)
    ImageDraw.Draw(mask).ellipse([W / 2 - r, H / 2 - r, W / 2 + r, H / 2 + r], fill=255)
    soft = mask.filter(ImageFilter.GaussianBlur(W / 14.0)).point(lambda v: int(v * (0.7 + 0.25 * ball)))
    colour = Image.new("RGBA", (W, H), (170, 120, 255, 255))
    colour.putalpha(soft)
    return _finish(colour, w, h)


def eye(w, h, state, opening):
    """A small eye: a lidded almond whose pupil looks the state's way (opening 0: shut, 1: wide)."""
    W, H = w * SS, h * SS
    image = Image.new("RGBA", (W, H), (0, 0, 0, 0))
    d = ImageDraw.Draw(image)
    r = W * 0.44
    d.ellipse([W / 2 - r, H / 2 - r, W / 2 + r, H / 2 + r], fill=LID + (255,), outline=LID_RIM + (255,),
              width=int(1.5 * SS))
    ew, eh = r * 0.82, r * 0.62 * opening
    if eh >= SS:
        lens = Image.new("L", (W, H), 0)
        ImageDraw.Draw(lens).ellipse([W / 2 - ew, H / 2 - eh, W / 2 + ew, H / 2 + eh], fill=255)
        white = Image.new("RGBA", (W, H), SCLERA + (255,))
        angle = eye_angle(state)
        # y down in the picture: angle 0 looks down, pi/2 to the right.
        px, py = (0.0, 0.0) if angle is None else (math.sin(angle) * r * 0.36, math.cos(angle) * r * 0.3)
        ir = r * 0.4
        iris = _radial(int(2 * ir), IRIS, IRIS_DARK, 1.2)
        white.alpha_composite(iris, (int(W / 2 + px - ir), int(H / 2 + py - ir)))
        ImageDraw.Draw(white).ellipse([W / 2 + px - ir * 0.45, H / 2 + py - ir * 0.45, W / 2 + px + ir * 0.45,
                                       H / 2 + py + ir * 0.45], fill=(8, 10, 24, 255))
        image.paste(white, (0, 0), lens)
        d = ImageDraw.Draw(image)
        d.ellipse([W / 2 - ew, H / 2 - eh, W / 2 + ew, H / 2 + eh], outline=LID_RIM + (255,), width=SS)
    else:
        d.line([(W / 2 - ew, H / 2), (W / 2 + ew, H / 2)], fill=LID_RIM + (255,), width=int(1.5 * SS))
    return _finish(image, w, h)


def eye_glow(w, h, opening):
    W, H = w * SS, h * SS
    mask = Image.new("L", (W, H), 0)
    r = W * 0.3
    ImageDraw.Draw(mask).ellipse([W / 2 - r, H / 2 - r, W / 2 + r, H / 2 + r], fill=255)
    soft = mask.filter(ImageFilter.GaussianBlur(W / 10.0)).point(lambda v: int(v * (0.35 + 0.5 * opening)))
    colour = Image.new("RGBA", (W, H), GLOW + (255,))
    colour.putalpha(soft)
    return _finish(colour, w, h)


def magic_circle(w, h, turn, colour):
    """Two rings with runes between them and a hexagram, turned by `turn` of a sixth of a full turn."""
    W, H = w * SS, h * SS
    image = Image.new("RGBA", (W, H), (0, 0, 0, 0))
    d = ImageDraw.Draw(image)
    c = W / 2
    line = colour + (230,)
    for r, width in ((W * 0.47, 2), (W * 0.38, 1)):
        d.ellipse([c - r, c - r, c + r, c + r], outline=line, width=int(width * SS))
    base = turn * math.pi / 3
    for k in range(12):
        a = base + k * math.pi / 6
        rr = W * 0.425
        x, y = c + rr * math.cos(a), c + rr * math.sin(a)
        s = W * 0.025
        d.polygon([(x, y - s), (x + s, y), (x, y + s), (x - s, y)], fill=line)
    for start in (0, 1):
        points = [(c + W * 0.36 * math.cos(base + start * math.pi / 3 + k * 2 * math.pi / 3),
                   c + W * 0.36 * math.sin(base + start * math.pi / 3 + k * 2 * math.pi / 3)) for k in range(3)]
        d.polygon(points, outline=line, width=int(1 * SS))
    glow = image.filter(ImageFilter.GaussianBlur(2 * SS))
    glow.alpha_composite(image)
    return _finish(glow, w, h)


def beam_head(w, h):
    """The beam's root at the eye: a bright bulb narrowing into the beam (pointing down the picture)."""
    W, H = w * SS, h * SS
    image = Image.new("RGBA", (W, H), (0, 0, 0, 0))
    d = ImageDraw.Draw(image)
    d.ellipse([W * 0.05, 0, W * 0.95, W * 0.9], fill=BEAM + (220,))
    d.polygon([(W * 0.1, W * 0.45), (W * 0.9, W * 0.45), (W * 0.85, H), (W * 0.15, H)], fill=BEAM + (220,))
    d.ellipse([W * 0.25, W * 0.15, W * 0.75, W * 0.65], fill=(255, 255, 255, 255))
    d.rectangle([W * 0.38, W * 0.45, W * 0.62, H], fill=(255, 255, 255, 255))
    return _finish(image.filter(ImageFilter.GaussianBlur(SS / 2)), w, h)


def beam_body(w, h, phase):
    """One tile of the beam: a white core in a blue sheath, with a ripple that moves a quarter tile a frame."""
    W, H = w * SS, h * SS
    image = Image.new("RGBA", (W, H), (0, 0, 0, 0))
    px = image.load()
    for y in range(H):
        ripple = 0.08 * math.sin(2 * math.pi * (y / H + phase / BEAM_FRAMES))
        for x in range(W):
            u = abs((x + 0.5) / W - 0.5) * 2
            core = max(0.0, 1.0 - u / (0.35 + ripple))
            sheath = max(0.0, 1.0 - u / (0.85 + ripple))
            r, g, b = (int(BEAM[i] + (255 - BEAM[i]) * core) for i in range(3))
            px[x, y] = (r, g, b, int(255 * min(1.0, sheath * 1.4)))
    return _finish(image, w, h)


def star_ball(w, h):
    W = w * SS
    image = _radial(W, (255, 255, 255), (90, 170, 255), 0.7)
    mask = Image.new("L", (W, W), 0)
    ImageDraw.Draw(mask).ellipse([0, 0, W - 1, W - 1], fill=255)
    image.putalpha(mask)
    return _finish(image, w, h)


def lightning(w, h, frame):
    """A bolt along the picture's height; frame 0 is the default straight spark, the others jag (seeds 48-52)."""
    W, H = w * SS, h * SS
    image = Image.new("RGBA", (W, H), (0, 0, 0, 0))
    d = ImageDraw.Draw(image)
    rng = random.Random(48 + frame)
    steps = 8
    points = [(W / 2, 0)]
    for k in range(1, steps):
        jag = 0 if frame == 0 else rng.uniform(-0.32, 0.32) * W
        points.append((W / 2 + jag, H * k / steps))
    points.append((W / 2, H))
    d.line(points, fill=BOLT + (160,), width=int(4 * SS), joint="curve")
    d.line(points, fill=(255, 255, 255, 255), width=int(1.5 * SS), joint="curve")
    glow = image.filter(ImageFilter.GaussianBlur(SS))
    glow.alpha_composite(image)
    return _finish(glow, w, h)


def anchor(w, h):
    W = w * SS
    image = _radial(W, (230, 200, 255), (110, 60, 170), 1.0)
    mask = Image.new("L", (W, W), 0)
    ImageDraw.Draw(mask).ellipse([SS, SS, W - SS, W - SS], fill=200)
    image.putalpha(mask)
    return _finish(image, w, h)


def paint_om_orb(w, h):
    W, H = w * SS, h * SS
    image = Image.new("RGBA", (W, H), (0, 0, 0, 0))
    d = ImageDraw.Draw(image)
    d.ellipse([0, 0, W - 1, H - 1], fill=(40, 120, 220, 255))
    d.ellipse([W * 0.18, H * 0.18, W * 0.82, H * 0.82], fill=(150, 220, 255, 255))
    d.ellipse([W * 0.34, H * 0.28, W * 0.56, H * 0.5], fill=(255, 255, 255, 255))
    return _finish(image, w, h)


def paint_om_ring(w, h):
    W, H = w * SS, h * SS
    image = Image.new("RGBA", (W, H), (0, 0, 0, 0))
    d = ImageDraw.Draw(image)
    d.ellipse([SS, SS, W - 1 - SS, H - 1 - SS], outline=(200, 240, 255, 255), width=int(2.5 * SS))
    d.ellipse([W * 0.36, H * 0.36, W * 0.64, H * 0.64], fill=(255, 255, 255, 255))
    return _finish(image, w, h)


def bullet_entries(entry_class):
    """The two bullets, right of the first boss's in the atlas "bullets"."""
    return (entry_class("bullets/om_orb", 34, 2, 14, 14), entry_class("bullets/om_ring", 50, 2, 12, 12))


def painters():
    """Painters by name, each taking the entry's width and height."""
    table = {name: painter for name, _, _, painter in frames()}
    table["bullets/om_orb"] = paint_om_orb
    table["bullets/om_ring"] = paint_om_ring
    return table


def animation_document():
    """The middle body's four animation pairs, the circles' charges and the anchors' bob."""
    def colour(a, rgb=(255, 255, 255)):
        r, g, b = rgb
        return {"r": r, "g": g, "b": b, "a": a}

    def fade(time, start, end, looped=False, rgb=(255, 255, 255), rgb_end=None):
        return {"type": "lyr::animations::Color", "looped": looped, "time": time,
                "min_color": colour(start, rgb), "max_color": colour(end, rgb_end or rgb)}

    def option_list(time, names, looped=False):
        return {"type": "lyr::animations::OptionList", "time": time, "looped": looped, "list": names}

    def sequence(time, names, looped):
        return {"type": "lyr::animations::Sequential", "time": time, "looped": looped, "list": names}

    def movement(time, start, end):
        return {"type": "lyr::animations::SimpleMovement", "looped": False, "time": time,
                "start_point": {"x": start[0], "y": start[1]}, "end_point": {"x": end[0], "y": end[1]}}

    pale = (200, 220, 255)
    document = {}
    for suffix in ("", "_underlay"):
        # The alpha byte is the transparency: 255 is unseen.
        document[f"oculmorth/appear{suffix}"] = fade(600, 255, 0)
        document[f"oculmorth/disappear{suffix}"] = fade(600, 0, 255)
        # The idle pulse brightens and dims again; the two halves keep the loop free of a jump.
        document[f"oculmorth/idle{suffix}"] = sequence(1200, [f"oculmorth/idle{suffix}_brighten",
                                                              f"oculmorth/idle{suffix}_dim"], True)
        document[f"oculmorth/idle{suffix}_brighten"] = fade(600, 0, 0, rgb=(255, 255, 255), rgb_end=pale)
        document[f"oculmorth/idle{suffix}_dim"] = fade(600, 0, 0, rgb=pale, rgb_end=(255, 255, 255))
        document[f"oculmorth/ball{suffix}"] = option_list(
            1000, [f"oculmorth/body_ball_{k}{suffix}" for k in range(1, BALL_FRAMES + 1)])
    document["oculmorth/circle_charge"] = fade(900, 255, 0, rgb=MAGIC, rgb_end=(255, 255, 255))
    document["oculmorth/circle_charge_barrage"] = fade(900, 255, 0, rgb=MAGIC_HOT, rgb_end=(255, 255, 255))
    # The bob is drawn about (0, 0): the level's script moves a copy of it onto each anchor's middle.
    document["oculmorth/anchor_bob"] = sequence(2000, ["oculmorth/anchor_bob_up", "oculmorth/anchor_bob_down"],
                                                True)
    document["oculmorth/anchor_bob_up"] = movement(1000, (0, 0), (0, 6))
    document["oculmorth/anchor_bob_down"] = movement(1000, (0, 6), (0, 0))
    return document
