#!/usr/bin/python3
"""Writes the level databases from the card layouts below and the atlas rectangles of layout.py.

    make_levels.py OUT    writes OUT/<level>.json (OUT is the runtime folder's levels/)

Each file is written in the engine's own database layout (keys in byte order, four blanks per level, "key":value,
picojson's escapes and number forms, no line break at the end), so that loading it and saving it back gives the
same bytes. Coordinates are those of the default resolution, y up from the bottom edge.
"""

import math
import sys
from pathlib import Path

import layout

W, H = layout.SCREEN_WIDTH, layout.SCREEN_HEIGHT
CARD_W, CARD_H = layout.CARD_SIZE

# Where the ball starts at the default resolution; the way stores y scaled by W / H (the game divides it by the
# default width, not the height).
BALL_START = (400, 330)

PROPERTIES = {
    "theme": ("lyr::String", "sounds/themes/level1"),
    "completion_bonus": ("int", 1000),
    "ball_initial_velocity": ("lyr::Point2D", {"x": 0, "y": 0}),
    "ball_initial_angular_velocity": ("double", 1.5),
}

# Card columns of the rows: three cards 60 apart on each side of a lane 60 wide down the screen's middle, through
# which the ball falls from its start onto the player without touching a card.
ROW_XS = tuple(W // 2 - 170 + 60 * i for i in range(3)) + tuple(W // 2 + 50 + 60 * i for i in range(3))
ROW_PITCH = CARD_H + 4


def rows(kinds, lowest_y, lives=()):
    """Cards (kind, middle, life) of full rows, the first kind lowest, each row ROW_PITCH above the one below it;
    row i has the life lives[i] (1 without one)."""
    return [(kind, (x, lowest_y + i * ROW_PITCH), lives[i] if i < len(lives) else 1)
            for i, kind in enumerate(kinds) for x in ROW_XS]


def v_shape(arm, lowest_y, rise, tip_life=1):
    """Cards of a V: two arms of `arm` cards rising outwards from both sides of the screen's middle, each card `rise`
    above the one before it; the outermost card of each arm has the life tip_life."""
    def life(i):
        return tip_life if i == arm - 1 else 1
    left = [("cards/red", (W // 2 - 40 - 50 * i, lowest_y + rise * i), life(i)) for i in range(arm)]
    right = [("cards/blue", (W // 2 + 40 + 50 * i, lowest_y + rise * i), life(i)) for i in range(arm)]
    return left + right


# The card levels are played with the punch alone: a straight punch turns the ball at about y 421 (its top at 433),
# so the top row of each first-chapter level ends at 378 or lower, a margin of more than two ball sizes, and the tips
# of 2-1's V end at 404, their lowest edge at 348 within a straight punch's reach; the scripted player of the staged
# gameplay test clears them all. Cards of more than one life are custom objects of
# the schema "card" (resources/schemas.json), which carries the life.
LEVELS = {
    "1-1": rows(("cards/red", "cards/blue"), 260),
    "1-2": rows(("cards/red", "cards/blue", "cards/gold"), 230, lives=(1, 1, 2)),
    "2-1": v_shape(5, 280, 24, tip_life=3),
    "1-3": [],
    "2-2": [],
}

# Properties that differ from PROPERTIES by level. The first boss's level has no cards: the boss's hit points end it.
LEVEL_PROPERTIES = {
    "1-3": {"theme": ("lyr::String", "sounds/themes/boss1"), "is_boss_level": ("bool", True),
            "boss_hps": ("lyr::String", "24"), "completion_bonus": ("int", 3000)},
    "2-2": {"theme": ("lyr::String", "sounds/themes/boss2"), "is_boss_level": ("bool", True),
            "boss_hps": ("lyr::String", "16"), "completion_bonus": ("int", 5000)},
}

# The second boss's level is made of the boss's own sprites only (the level's script hands them to the boss): the
# anchor dots the eyes bob on, the middle eye with its glow, and per eye its magic circle, glow and eye, in the eye
# order top, left top, left bottom, right top, right bottom. The boss starts with its five eyes open and the middle
# away: the middle is hidden and its glow shown but transparent (its first appearance fades the colour in without
# showing it), the eyes' glows and the magic circles are hidden until the boss shows them. Each sprite is (name,
# options, middle, visible, transparency). The side eyes, whose three hits end the barrages, sit well within a
# punched ball's reach (its top turns at about y 433 on a straight punch, lower on a slanted one) and the upper ones
# outside the columns of the lower eyes, so that a ball sent up at one does not meet the other first.
OM_MIDDLE = (400, 420)
OM_ANCHORS = ((400, 545), (232, 360), (290, 305), (568, 360), (510, 305))
BOSS_SPRITES = {
    "2-2": ([(f"om_anchor_{i}", "oculmorth/anchor", middle, True, 0) for i, middle in enumerate(OM_ANCHORS)] +
            [("om_body_underlay", "oculmorth/body_underlay", OM_MIDDLE, True, 255),
             ("om_body", "oculmorth/body", OM_MIDDLE, False, 0)] +
            [(f"om_magic_circle_{i}", "oculmorth/circle_1", middle, False, 0)
             for i, middle in enumerate(OM_ANCHORS)] +
            [(f"om_eye_underlay_{i}", "oculmorth/eye_mid_underlay_appear_4", middle, False, 0)
             for i, middle in enumerate(OM_ANCHORS)] +
            [(f"om_eye_{i}", "oculmorth/eye_mid_appear_4", middle, True, 0) for i, middle in enumerate(OM_ANCHORS)]),
}

# Bullet bursts of dying cards by level: {card index: burst template of gameplay_looks.js}. Only cards of more than
# one life are objects that carry a template: on 1-2 the outermost gold cards ring out stars, on 2-1 the arms' tips
# two rings of orbs.
BURSTS = {
    "1-2": {12: "ring8", 17: "ring8"},
    "2-1": {4: "double_ring", 9: "double_ring"},
}
# Cards whose death ends in a lightning strike at the cards farthest from them, by level: on 2-1 the left arm's
# innermost card, under the ball's first fall.
LIGHTNING = {
    "2-1": {0},
}
# Pads by level: (name, options, middle). A pad's options name its kind (gameplay_looks.js); pads sit outside the
# cards' rows and off the ball's first fall.
PADS = {
    "1-2": [("pad_bar", "pads/bar_1", (100, 300)), ("pad_glass", "pads/glass_0a", (700, 300))],
    "2-1": [("pad_bumper_1", "pads/bumper_1", (200, 300)), ("pad_bumper_2", "pads/bumper_1", (600, 300)),
            ("pad_round", "pads/idle_1", (400, 480))],
    # The first boss stands above the player in her female form; the level's script hands the sprite to the boss.
    "1-3": [("ombrask", "ombrask/female", (400, 430))],
}

# Turrets by level: (name, schema, middle, properties). The schema names the kind (gameplay_looks.js) and gives the
# look; the properties are the turret's own firing values.
TURRETS = {
    "2-1": [("turret_1", "turret_gun", (400, 530), {"shoot_interval": 2500, "shoot_speed": 180, "shoot_spread": 0.5,
                                                     "bullet_count": 3, "bullet_type": "orb", "shoot_sound": ""})],
}
TURRET_LOOK = "turrets/gun_idle_1"

# Portals by level: (name, schema, middle, properties). The schema names the kind (gameplay_looks.js); the first
# stands in the ball's fall line below its start, the second low on the right.
PORTALS = {
    "2-1": [("portal_a", "portal_blue", (400, 220), {"linked_portals": "portal_b", "can_target_self": False,
                                                     "speed_change_strategy": "invert"}),
            ("portal_b", "portal_blue", (680, 200), {"linked_portals": "portal_a", "can_target_self": True,
                                                     "speed_change_strategy": "random_direction"})],
}
PORTAL_LOOK = "portals/ring_1"

# Conversations by level: (name, phrases), each phrase (speaker, portrait options, text, duration in ms, view hint).
# English only: the player shows the stored text as it is, and the fonts do not read a database's UTF-8.
DIALOGUES = {
    "2-1": [("arrival", [
        ("Keeper", "dialogue/keeper", "You climbed the stairs at last. The tower does not like guests.", 2500, ""),
        ("Tavri", "dialogue/tavri", "Then it should not have taken the ball.", 1800, "yellow"),
        ("Keeper", "dialogue/keeper", "Then play. Every card you break, I will see.", 2200, ""),
    ])],
}


def corners(x0, y0, x1, y1):
    """A rectangle as the engine stores it: p1 to p4 from (x0, y0) round to (x0, y1)."""
    points = ((x0, y0), (x1, y0), (x1, y1), (x0, y1))
    return {f"p{i + 1}": {"x": x, "y": y} for i, (x, y) in enumerate(points)}


def texture_rectangle(name):
    """The atlas entry's rectangle in image pixels (y down), as the atlas file gives it to the options."""
    _, entry = layout.entry(name)
    return corners(entry.x, entry.y, entry.x + entry.width, entry.y + entry.height)


def card_sprite(index, kind, middle, scene_id, major_id):
    x, y = middle
    return {
        "active": True,
        "angle": 0,
        "area": corners(x - CARD_W // 2, y - CARD_H // 2, x + CARD_W // 2, y + CARD_H // 2),
        "color": {"a": 0, "b": 255, "g": 255, "r": 255},
        "flipx": False,
        "flipy": False,
        "layer": index,
        "majorid": major_id,
        "minorid": index + 1,
        "name": f"card_{index + 1:02d}",
        "options": kind,
        "scene": scene_id,
        "texturecoordinates": texture_rectangle(kind),
        "type": "lyr::Sprite2D",
        "visible": True,
    }


def pad_sprite(index, name, options, middle, scene_id, major_id):
    """A pad: a sprite of its kind's first frame, its size the frame's."""
    x, y = middle
    _, entry = layout.entry(options)
    w, h = entry.size
    return {
        "active": True,
        "angle": 0,
        "area": corners(x - w // 2, y - h // 2, x + w // 2, y + h // 2),
        "color": {"a": 0, "b": 255, "g": 255, "r": 255},
        "flipx": False,
        "flipy": False,
        "layer": index,
        "majorid": major_id,
        "minorid": index + 1,
        "name": name,
        "options": options,
        "scene": scene_id,
        "texturecoordinates": texture_rectangle(options),
        "type": "lyr::Sprite2D",
        "visible": True,
    }


def card_object(index, kind, middle, life, scene_id, major_id, burst="", lightning=False):
    """A card with its life, burst template and lightning mark: a custom object of the schema "card" with the kind as
    its options."""
    x, y = middle
    return {
        "active": True,
        "angle": 0,
        "area": corners(x - CARD_W // 2, y - CARD_H // 2, x + CARD_W // 2, y + CARD_H // 2),
        "breaktext": 0,
        "burst_template": burst,
        "color": {"a": 0, "b": 255, "g": 255, "r": 255},
        "emit_lightning_strike": lightning,
        "flipx": False,
        "flipy": False,
        "font": "",
        "fontsize": 0,
        "hasformatting": False,
        "layer": index,
        "life": life,
        "linespacing": 1,
        "majorid": major_id,
        "maximallinescount": 0,
        "maximallinewidth": 0,
        "minorid": index + 1,
        "name": f"card_{index + 1:02d}",
        "options": kind,
        "overflowstrategy": 0,
        "overflowstrategyforlines": 0,
        "scene": scene_id,
        "schema": "card",
        "text": "",
        "textellipsisposition": 0,
        "textellipsispositionforlines": 0,
        "texturecoordinates": texture_rectangle(kind),
        "type": "lyr::db::custom::Object",
        "visible": True,
    }


def turret_object(index, name, schema, middle, properties, scene_id, major_id, look=TURRET_LOOK):
    """A turret (or a portal, with its look): a custom object of its kind's schema, with the gun's first frame as its
    look."""
    x, y = middle
    w, h = layout.entry(look)[1].size
    node = {
        "active": True,
        "angle": 0,
        "area": corners(x - w // 2, y - h // 2, x + w // 2, y + h // 2),
        "breaktext": 0,
        "color": {"a": 0, "b": 255, "g": 255, "r": 255},
        "flipx": False,
        "flipy": False,
        "font": "",
        "fontsize": 0,
        "hasformatting": False,
        "layer": index,
        "linespacing": 1,
        "majorid": major_id,
        "maximallinescount": 0,
        "maximallinewidth": 0,
        "minorid": index + 1,
        "name": name,
        "options": look,
        "overflowstrategy": 0,
        "overflowstrategyforlines": 0,
        "scene": scene_id,
        "schema": schema,
        "text": "",
        "textellipsisposition": 0,
        "textellipsispositionforlines": 0,
        "texturecoordinates": texture_rectangle(look),
        "type": "lyr::db::custom::Object",
        "visible": True,
    }
    node.update(properties)
    return node


def way(name, points, major_id, minor_id):
    return {
        "active": True,
        "closed": False,
        "majorid": major_id,
        "minorid": minor_id,
        "name": name,
        "totaltime": 100,
        "type": "lyr::Way",
        "waypoints": [{"x": x, "y": y} for x, y in points],
    }


def dialogue(name, phrases, major_id, minor_id):
    return {
        "active": True,
        "majorid": major_id,
        "minorid": minor_id,
        "name": name,
        "phrases": [{"duration": duration, "name": speaker, "phrase": text, "portrait": portrait, "viewhint": hint}
                    for speaker, portrait, text, duration, hint in phrases],
        "type": "lyr::dialogue::Dialogue",
    }


def boss_level_document(sprites, level_properties):
    """A boss level of the boss's sprites alone: no cards, and the ball's start as its one way."""
    scene_id = 1
    scene = {"active": True, "layer": 1, "majorid": scene_id, "minorid": scene_id, "name": "main",
             "type": "lyr::Scene"}
    nodes = []
    for index, (name, options, middle, visible, transparency) in enumerate(sprites):
        node = pad_sprite(index, name, options, middle, scene_id, scene_id + 1 + index)
        node["visible"] = visible
        node["color"]["a"] = transparency
        nodes.append(node)
    bx, by = BALL_START
    ways = [way("ball_position", [(bx, by * W // H)], scene_id + 1 + len(sprites), 1)]
    return {
        "properties": {name: {"type": kind, "value": value}
                       for name, (kind, value) in dict(PROPERTIES, **level_properties).items()},
        "tables": {"scenenodes": nodes, "scenes": [scene], "ways": ways},
    }


def check_boss_sprites(name, sprites):
    """Raises ValueError when a boss sprite leaves the screen or two share a name."""
    seen = set()
    for sprite, options, (x, y), _, _ in sprites:
        w, h = layout.entry(options)[1].size
        if x - w / 2 < 0 or x + w / 2 > W or y - h / 2 < 0 or y + h / 2 > H:
            raise ValueError(f"{name}: {sprite} leaves the screen")
        if sprite in seen:
            raise ValueError(f"{name}: {sprite} is named twice")
        seen.add(sprite)


def level_document(cards, dialogues=(), pads=(), turrets=(), bursts=None, portals=(), lightning=(),
                   level_properties=None):
    # A scene's major id equals its minor id: the cards compare a node's "scene" with the major id, populating a
    # renderer compares it with the minor id.
    scene_id = 1
    scene = {"active": True, "layer": 1, "majorid": scene_id, "minorid": scene_id, "name": "main",
             "type": "lyr::Scene"}
    major = scene_id + 1
    sprites = []
    bursts = bursts or {}
    for index, (kind, middle, life) in enumerate(cards):
        if life == 1 and index not in bursts and index not in lightning:
            sprites.append(card_sprite(index, kind, middle, scene_id, major))
        else:
            sprites.append(card_object(index, kind, middle, life, scene_id, major, bursts.get(index, ""),
                                       index in lightning))
        major += 1
    for index, (name, options, middle) in enumerate(pads, start=len(cards)):
        sprites.append(pad_sprite(index, name, options, middle, scene_id, major))
        major += 1
    for index, (name, schema, middle, properties) in enumerate(turrets, start=len(cards) + len(pads)):
        sprites.append(turret_object(index, name, schema, middle, properties, scene_id, major))
        major += 1
    for index, (name, schema, middle, properties) in enumerate(portals, start=len(cards) + len(pads) + len(turrets)):
        sprites.append(turret_object(index, name, schema, middle, properties, scene_id, major, PORTAL_LOOK))
        major += 1
    bx, by = BALL_START
    ways = [
        way("ball_position", [(bx, by * W // H)], major, 1),
        # One pivot per card and pad, at its middle: each keeps its place relative to the window at any resolution.
        way("pivot_points_for_cards", [middle for _, middle, _ in cards] + [middle for _, _, middle in pads] +
            [middle for _, _, middle, _ in turrets] + [middle for _, _, middle, _ in portals], major + 1, 2),
    ]
    tables = {"scenenodes": sprites, "scenes": [scene], "ways": ways}
    if dialogues:
        tables["dialogues"] = [dialogue(name, phrases, major + 2 + i, i + 1)
                               for i, (name, phrases) in enumerate(dialogues)]
    return {
        "properties": {name: {"type": kind, "value": value}
                       for name, (kind, value) in dict(PROPERTIES, **(level_properties or {})).items()},
        "tables": tables,
    }


def check(name, cards, pads=(), turrets=(), portals=()):
    """Raises ValueError when a card or pad leaves the play area, two of them overlap or one covers the ball's
    start."""
    top = H - 40  # the top wall
    boxes = [(f"card {i + 1}", x - CARD_W / 2, y - CARD_H / 2, x + CARD_W / 2, y + CARD_H / 2)
             for i, (_, (x, y), _) in enumerate(cards)]
    for pad, options, (x, y) in pads:
        w, h = layout.entry(options)[1].size
        boxes.append((pad, x - w / 2, y - h / 2, x + w / 2, y + h / 2))
    for turret, _, (x, y), _ in turrets:
        w, h = layout.entry(TURRET_LOOK)[1].size
        boxes.append((turret, x - w / 2, y - h / 2, x + w / 2, y + h / 2))
    for portal, _, (x, y), _ in portals:
        w, h = layout.entry(PORTAL_LOOK)[1].size
        boxes.append((portal, x - w / 2, y - h / 2, x + w / 2, y + h / 2))
    for i, (what, x0, y0, x1, y1) in enumerate(boxes):
        if x0 < 0 or x1 > W or y0 < 0 or y1 > top:
            raise ValueError(f"{name}: {what} leaves the play area")
        for other, a0, b0, a1, b1 in boxes[:i]:
            if x0 < a1 and a0 < x1 and y0 < b1 and b0 < y1:
                raise ValueError(f"{name}: {other} and {what} overlap")
        bx, by = BALL_START
        nx, ny = min(max(bx, x0), x1), min(max(by, y0), y1)
        if math.hypot(bx - nx, by - ny) < 12 + 4:
            raise ValueError(f"{name}: {what} covers the ball's start")
    for kind, _, life in cards:
        layout.entry(kind)
        if life < 1:
            raise ValueError(f"{name}: a card of life {life}")


# The engine's JSON text: picojson's scalars inside the database writer's indentation.

def scalar(value):
    if value is True:
        return "true"
    if value is False:
        return "false"
    if isinstance(value, str):
        escapes = {'"': '\\"', "\\": "\\\\", "/": "\\/", "\b": "\\b", "\f": "\\f", "\n": "\\n", "\r": "\\r",
                   "\t": "\\t"}
        out = []
        for c in value:
            if c in escapes:
                out.append(escapes[c])
            elif ord(c) < 0x20 or ord(c) == 0x7F:
                out.append(f"\\u{ord(c):04x}")
            else:
                out.append(c)
        return '"' + "".join(out) + '"'
    number = float(value)
    if not math.isfinite(number):
        return "null"
    if abs(number) < 2 ** 53 and number.is_integer():
        return "%.f" % number
    return "%.17g" % number


def write_value(value, depth, out):
    pad = " " * (4 * depth)
    inner = " " * (4 * (depth + 1))
    if isinstance(value, dict):
        out.append("{\n")
        if not value:
            out.append("\n")
        keys = sorted(value, key=lambda k: k.encode("utf-8"))
        for i, key in enumerate(keys):
            if i:
                out.append(",\n")
            out.append(inner + scalar(key) + ":")
            write_value(value[key], depth + 1, out)
        if value:
            out.append("\n")
        out.append(pad + "}")
    elif isinstance(value, list):
        out.append("[")
        for i, element in enumerate(value):
            if i:
                out.append(",")
            out.append("\n" + inner)
            write_value(element, depth + 1, out)
        out.append("\n" + pad + "]")
    else:
        out.append(scalar(value))


def database_text(document):
    out = []
    write_value(document, 0, out)
    return "".join(out)


def main(argv):
    if len(argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    out = Path(argv[1])
    out.mkdir(parents=True, exist_ok=True)
    written = set()
    for name, cards in LEVELS.items():
        check(name, cards, PADS.get(name, ()), TURRETS.get(name, ()), PORTALS.get(name, ()))
        for index in BURSTS.get(name, {}):
            if not 0 <= index < len(cards):
                raise ValueError(f"{name}: a burst on card {index + 1}, which does not exist")
        path = out / f"{name}.json"
        if name in BOSS_SPRITES:
            check_boss_sprites(name, BOSS_SPRITES[name])
            path.write_bytes(database_text(
                boss_level_document(BOSS_SPRITES[name], LEVEL_PROPERTIES[name])).encode("utf-8"))
            written.add(path)
            continue
        path.write_bytes(database_text(
            level_document(cards, DIALOGUES.get(name, ()), PADS.get(name, ()), TURRETS.get(name, ()),
                           BURSTS.get(name), PORTALS.get(name, ()), LIGHTNING.get(name, ()),
                           LEVEL_PROPERTIES.get(name))).encode("utf-8"))
        written.add(path)
    # A level dropped from the table would otherwise stay staged.
    for old in sorted(out.glob("*.json")):
        if old not in written:
            old.unlink()
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
