"""The first boss's pictures and animations: the atlas "ombrask" (three forms, their glows, the six form changes and
the frames of the moves and attacks) and the atlas "bullets" (the boss's two bullets), drawn from shapes and
gradients only, with the animation file that plays them.

layout.py takes the atlases from here, make_images.py the painters and the animation document.
"""

import math

from PIL import Image, ImageDraw, ImageFilter

# Supersampling of the drawings.
SS = 3
ANIMATION_FILE = "animations/ombrask_anims.json"

FORMS = {"b": (96, 96), "f": (96, 128), "m": (112, 128)}
FORM_NAMES = {"b": "ball", "f": "female", "m": "male"}
UNDERLAY_GROWTH = 16
CHANGES = ("b_to_f", "f_to_b", "b_to_m", "m_to_b", "m_to_f", "f_to_m")
CHANGE_FRAMES = 4
MOVE_PARTS = (("start", 3), ("middle", 4), ("end", 3))
ATTACKS = ("f_attack_homing", "f_attack_laser", "m_attack_circled", "m_attack_field")
ATTACK_FRAMES = 4

# Cells of the atlas: every picture fits in one.
CELL_W, CELL_H = 132, 148
COLUMNS = 15

DARK = (46, 18, 72)
MID = (104, 46, 150)
RIM = (236, 178, 255)
GLOW = (190, 110, 255)


def _even(v):
    return int(round(v / 2.0)) * 2


def _lerp(a, b, t):
    return a + (b - a) * t


def change_size(change, k):
    """The size of the k-th (1-based) frame of a form change: the two forms' sizes mixed."""
    a, b = FORMS[change[0]], FORMS[change[-1]]
    t = k / (CHANGE_FRAMES + 1.0)
    return _even(_lerp(a[0], b[0], t)), _even(_lerp(a[1], b[1], t))


def frames():
    """(name, width, height, painter arguments) of every picture of the atlas, in atlas order."""
    out = []

    def both(name, size, look):
        out.append((name, size[0], size[1], dict(look, glow=False)))
        out.append((name + "_underlay", size[0] + UNDERLAY_GROWTH, size[1] + UNDERLAY_GROWTH, dict(look, glow=True)))

    for form, size in FORMS.items():
        both(f"ombrask/{FORM_NAMES[form]}", size, dict(a=form, b=form, t=0.0, squash=0.0, flare=0.0))
    for change in CHANGES:
        for k in range(1, CHANGE_FRAMES + 1):
            look = dict(a=change[0], b=change[-1], t=k / (CHANGE_FRAMES + 1.0), squash=0.0, flare=0.3)
            both(f"ombrask/{change}_{k}", change_size(change, k), look)
    for form in ("f", "m"):
        for part, count in MOVE_PARTS:
            for k in range(1, count + 1):
                squash = 0.06 * math.sin(math.pi * k / (count + 1)) * (1 if part != "middle" else -1)
                look = dict(a=form, b=form, t=0.0, squash=squash, flare=0.1 * k)
                both(f"ombrask/{form}_move_{part}_{k}", FORMS[form], look)
    for attack in ATTACKS:
        form = attack[0]
        for k in range(1, ATTACK_FRAMES + 1):
            look = dict(a=form, b=form, t=0.0, squash=-0.03 * (k % 2), flare=0.25 * k)
            both(f"ombrask/{attack}_{k}", FORMS[form], look)
    return out


def atlas_entries(entry_class):
    """The entries of the atlas "ombrask", one per cell."""
    entries = []
    for i, (name, w, h, _) in enumerate(frames()):
        col, row = i % COLUMNS, i // COLUMNS
        entries.append(entry_class(name, 2 + col * (CELL_W + 2), 2 + row * (CELL_H + 2), w, h))
    return tuple(entries)


def atlas_size():
    rows = (len(frames()) + COLUMNS - 1) // COLUMNS
    return 2 + COLUMNS * (CELL_W + 2), 2 + rows * (CELL_H + 2)


def _form_mask(form, w, h):
    """The silhouette of a form filling w x h (an "L" image): a ball, a tall figure or a broad one."""
    mask = Image.new("L", (w, h), 0)
    d = ImageDraw.Draw(mask)
    if form == "b":
        d.ellipse([w * 0.04, h * 0.04, w * 0.96, h * 0.96], fill=255)
    elif form == "f":
        d.ellipse([w * 0.34, h * 0.02, w * 0.66, h * 0.26], fill=255)
        d.polygon([(w * 0.40, h * 0.22), (w * 0.60, h * 0.22), (w * 0.70, h * 0.36), (w * 0.56, h * 0.52),
                   (w * 0.96, h * 0.98), (w * 0.04, h * 0.98), (w * 0.44, h * 0.52), (w * 0.30, h * 0.36)], fill=255)
        d.polygon([(w * 0.30, h * 0.30), (w * 0.06, h * 0.56), (w * 0.14, h * 0.60), (w * 0.36, h * 0.40)], fill=255)
        d.polygon([(w * 0.70, h * 0.30), (w * 0.94, h * 0.56), (w * 0.86, h * 0.60), (w * 0.64, h * 0.40)], fill=255)
    else:
        d.ellipse([w * 0.36, h * 0.02, w * 0.64, h * 0.24], fill=255)
        d.polygon([(w * 0.06, h * 0.26), (w * 0.94, h * 0.26), (w * 0.80, h * 0.66), (w * 0.74, h * 0.98),
                   (w * 0.56, h * 0.98), (w * 0.50, h * 0.70), (w * 0.44, h * 0.98), (w * 0.26, h * 0.98),
                   (w * 0.20, h * 0.66)], fill=255)
        d.polygon([(w * 0.02, h * 0.30), (w * 0.14, h * 0.28), (w * 0.16, h * 0.62), (w * 0.04, h * 0.64)], fill=255)
        d.polygon([(w * 0.98, h * 0.30), (w * 0.86, h * 0.28), (w * 0.84, h * 0.62), (w * 0.96, h * 0.64)], fill=255)
    return mask


def _mask(look, w, h):
    """The silhouette of a frame: the two forms' masks blended and sharpened again, squashed by the look."""
    sw = max(1, int(round(w * (1 + look["squash"]))))
    sh = max(1, int(round(h * (1 - look["squash"]))))
    a = _form_mask(look["a"], sw, sh)
    b = _form_mask(look["b"], sw, sh)
    mixed = Image.blend(a, b, look["t"]).filter(ImageFilter.GaussianBlur(max(1, sw // 24)))
    mixed = mixed.point(lambda v: 255 if v >= 128 else 0)
    canvas = Image.new("L", (w, h), 0)
    canvas.paste(mixed, ((w - sw) // 2, h - sh if look["a"] != "b" or look["t"] > 0 else (h - sh) // 2))
    return canvas


def _vertical(w, h, top, bottom):
    image = Image.new("RGBA", (w, h))
    d = ImageDraw.Draw(image)
    for y in range(h):
        t = y / max(1, h - 1)
        d.line([(0, y), (w, y)], fill=tuple(int(round(_lerp(p, q, t))) for p, q in zip(top, bottom)) + (255,))
    return image


def paint(look, w, h):
    """One picture: the violet body with its bright rim, or (glow) its soft glow one size larger."""
    W, H = w * SS, h * SS
    if look["glow"]:
        inner = _mask(look, W - UNDERLAY_GROWTH * SS, H - UNDERLAY_GROWTH * SS)
        mask = Image.new("L", (W, H), 0)
        mask.paste(inner, (UNDERLAY_GROWTH * SS // 2, UNDERLAY_GROWTH * SS // 2))
        soft = mask.filter(ImageFilter.GaussianBlur(UNDERLAY_GROWTH * SS / 3.0))
        strength = 0.55 + 0.3 * look["flare"]
        soft = soft.point(lambda v: int(min(200, v * strength * 0.9)))
        colour = Image.new("RGBA", (W, H), GLOW + (255,))
        colour.putalpha(soft)
        return colour.resize((w, h), Image.LANCZOS)
    mask = _mask(look, W, H)
    body = _vertical(W, H, MID, DARK)
    # Light from the upper left.
    shade = Image.new("L", (W, H), 0)
    ImageDraw.Draw(shade).ellipse([W * 0.1, H * 0.04, W * 0.6, H * 0.5], fill=110)
    shade = shade.filter(ImageFilter.GaussianBlur(W / 8.0))
    light = Image.new("RGBA", (W, H), (200, 140, 240, 255))
    light.putalpha(shade)
    body.alpha_composite(light)
    # The rim: the silhouette's edge, brighter as the form flares.
    inner = mask.filter(ImageFilter.MinFilter(2 * SS + 1))
    rim_alpha = Image.composite(Image.new("L", (W, H), 0), mask, inner)
    rim = Image.new("RGBA", (W, H), tuple(min(255, int(c + 30 * look["flare"])) for c in RIM) + (255,))
    rim.putalpha(rim_alpha)
    body.alpha_composite(rim)
    # Two eyes that burn brighter in an attack.
    if look["a"] != "b" or look["t"] > 0.5:
        eyes = Image.new("RGBA", (W, H), (0, 0, 0, 0))
        d = ImageDraw.Draw(eyes)
        ey = H * 0.12
        r = W * 0.03
        glow_colour = (255, int(220 - 80 * min(1.0, look["flare"])), 255, 255)
        for ex in (W * 0.45, W * 0.55):
            d.ellipse([ex - r, ey - r, ex + r, ey + r], fill=glow_colour)
        body.alpha_composite(eyes)
    body.putalpha(mask)
    return body.convert("RGBa").resize((w, h), Image.BOX).convert("RGBA")


def painters():
    """Painters by name, each taking the entry's width and height."""
    table = {}
    for name, fw, fh, look in frames():
        table[name] = (lambda s: (lambda w, h: paint(s, w, h)))(look)
    table["bullets/boss_orb"] = paint_boss_orb
    table["bullets/boss_needle"] = paint_boss_needle
    return table


def paint_boss_orb(w, h):
    W, H = w * SS, h * SS
    image = Image.new("RGBA", (W, H), (0, 0, 0, 0))
    d = ImageDraw.Draw(image)
    d.ellipse([0, 0, W - 1, H - 1], fill=(150, 60, 220, 255))
    d.ellipse([W * 0.2, H * 0.2, W * 0.8, H * 0.8], fill=(230, 170, 255, 255))
    d.ellipse([W * 0.36, H * 0.3, W * 0.56, H * 0.5], fill=(255, 255, 255, 255))
    return image.convert("RGBa").resize((w, h), Image.BOX).convert("RGBA")


def paint_boss_needle(w, h):
    W, H = w * SS, h * SS
    image = Image.new("RGBA", (W, H), (0, 0, 0, 0))
    d = ImageDraw.Draw(image)
    d.polygon([(W / 2, 0), (W - 1, H * 0.3), (W / 2, H - 1), (0, H * 0.3)], fill=(255, 120, 200, 255))
    d.polygon([(W / 2, H * 0.1), (W * 0.7, H * 0.3), (W / 2, H * 0.8), (W * 0.3, H * 0.3)], fill=(255, 230, 245, 255))
    return image.convert("RGBa").resize((w, h), Image.BOX).convert("RGBA")


def bullet_entries(entry_class):
    return (entry_class("bullets/boss_orb", 2, 2, 16, 16), entry_class("bullets/boss_needle", 22, 2, 8, 20))


def animation_document():
    """The spins of the ball and the option lists of every action, main and underlay; each underlay ends last."""
    def option_list(time, names, looped=False):
        return {"type": "lyr::animations::OptionList", "time": time, "looped": looped, "list": names}

    document = {
        "ombrask/rotate_ball": {"type": "lyr::animations::Rotate", "time": 600, "looped": True,
                                "min_angle": 0, "max_angle": 2 * math.pi},
        "ombrask/rotate_ball_attack": {"type": "lyr::animations::Rotate", "time": 2400, "looped": False,
                                       "min_angle": 0, "max_angle": 8 * math.pi},
    }
    for change in CHANGES:
        document[f"ombrask/{change}"] = option_list(
            480, [f"ombrask/{change}_{k}" for k in range(1, CHANGE_FRAMES + 1)])
        document[f"ombrask/{change}_underlay"] = option_list(
            600, [f"ombrask/{change}_{k}_underlay" for k in range(1, CHANGE_FRAMES + 1)])
    times = {"start": 240, "middle": 480, "end": 240}
    for form in ("f", "m"):
        for part, count in MOVE_PARTS:
            for suffix in ("", "_underlay"):
                document[f"ombrask/{form}_move_{part}{suffix}"] = option_list(
                    times[part], [f"ombrask/{form}_move_{part}_{k}{suffix}" for k in range(1, count + 1)],
                    looped=part == "middle")
    attack_times = {"f_attack_homing": (1800, 2200), "f_attack_laser": (1400, 1600),
                    "m_attack_circled": (2200, 2600), "m_attack_field": (2000, 2400)}
    for attack, (main, underlay) in attack_times.items():
        document[f"ombrask/{attack}"] = option_list(main, [f"ombrask/{attack}_{k}"
                                                           for k in range(1, ATTACK_FRAMES + 1)])
        document[f"ombrask/{attack}_underlay"] = option_list(
            underlay, [f"ombrask/{attack}_{k}_underlay" for k in range(1, ATTACK_FRAMES + 1)])
    return document
