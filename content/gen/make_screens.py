#!/usr/bin/python3
"""Writes the screen databases from the tables below and the atlas rectangles of layout.py.

    make_screens.py OUT    writes OUT/<screen>.json (OUT is the runtime folder's screens/)

Each file is written in the engine's own database layout, as make_levels.py writes the levels, so that loading it
and saving it back gives the same bytes. Coordinates are those of the default resolution, y up from the bottom
edge; the screens lay themselves out again for the window.
"""

import sys
from pathlib import Path

import layout
from make_levels import corners, database_text, texture_rectangle, way

W, H = layout.SCREEN_WIDTH, layout.SCREEN_HEIGHT

WHITE = (255, 255, 255)
GOLD = (255, 204, 72)
GOLD_LIGHT = (255, 244, 178)
PALE_YELLOW = (255, 244, 186)
PALE_GREY = (200, 200, 208)


def colour(rgb, a=0):
    r, g, b = rgb
    return {"a": a, "b": b, "g": g, "r": r}


class Ids:
    """Major ids unique over the database, minor ids counted per table."""

    def __init__(self):
        self.major = 0
        self.minor = {}

    def next(self, table):
        self.major += 1
        self.minor[table] = self.minor.get(table, 0) + 1
        return self.major, self.minor[table]


def sprite(ids, scene, name, options, area, alpha=0):
    major, minor = ids.next("scenenodes")
    return {
        "active": True,
        "angle": 0,
        "area": corners(*area),
        "color": colour(WHITE, alpha),
        "flipx": False,
        "flipy": False,
        "layer": minor - 1,
        "majorid": major,
        "minorid": minor,
        "name": name,
        "options": options,
        "scene": scene,
        "texturecoordinates": texture_rectangle(options),
        "type": "lyr::Sprite2D",
        "visible": True,
    }


def label(ids, scene, name, font, size, rgb, point, text=""):
    major, minor = ids.next("scenenodes")
    x, y = point
    # Without a font to measure with, the engine keeps a label's area as four copies of its point.
    return {
        "active": True,
        "angle": 0,
        "area": corners(x, y, x, y),
        "breaktext": 0,
        "color": colour(rgb),
        "font": font,
        "fontsize": size,
        "hasformatting": False,
        "layer": minor - 1,
        "linespacing": 1,
        "majorid": major,
        "maximallinescount": 0,
        "maximallinewidth": 0,
        "minorid": minor,
        "name": name,
        "overflowstrategy": 0,
        "overflowstrategyforlines": 0,
        "scene": scene,
        "text": text,
        "textellipsisposition": 0,
        "textellipsispositionforlines": 0,
        "type": "lyr::Label",
        "visible": True,
    }


def instance(ids, name, animation, target, table="instances"):
    major, minor = ids.next(table)
    return {
        "active": True,
        "animation": animation,
        "animationmajorid": 0,
        "majorid": major,
        "minorid": minor,
        "name": name,
        "object": target["majorid"],
        "starttime": 0,
        "type": "lyr::animations::Instance",
    }


def group(ids, name, members, looped, sequential):
    major, minor = ids.next("groups")
    return {
        "active": True,
        "instances": [m["majorid"] for m in members],
        "looped": looped,
        "majorid": major,
        "minorid": minor,
        "name": name,
        "sequential": sequential,
        "type": "lyr::animations::Group",
    }


def document(scene, nodes, instances, groups, properties, instance_table="instances"):
    tables = {"scenenodes": nodes, "scenes": [scene]}
    if instances:
        tables[instance_table] = instances
    if groups:
        tables["groups"] = groups
    return {
        "properties": {name: {"type": kind, "value": value} for name, (kind, value) in properties.items()},
        "tables": tables,
    }


def highscores():
    """The highscore screen: its picture, the portrait, the panel, the title, ten rows of four labels, the caret."""
    ids = Ids()
    major, minor = ids.next("scenes")
    scene = {"active": True, "layer": 0, "majorid": major, "minorid": major, "name": "highscores",
             "type": "lyr::Scene"}
    nodes = [
        sprite(ids, major, "Background2", "highscore/background", (0, 0, W, H)),
        sprite(ids, major, "Highscore Tavri", "highscore/tavri", (250, 0, 550, H)),
        sprite(ids, major, "HighscoreUnderlay", "highscore/underlay", (60, 56, W - 60, 480), alpha=110),
    ]
    title = label(ids, major, "HighscoreTitleScreen", "Barcade Brawl Regular", 40, GOLD, (300, H - 30))
    nodes.append(title)
    for i in range(1, 11):
        y = 470 - 36 * (i - 1)
        nodes += [
            label(ids, major, f"HighscoreNumber{i}", "DejaVu Sans", 22, WHITE, (90, y)),
            label(ids, major, f"HighscorePlayerName{i}", "DejaVu Sans", 22, PALE_YELLOW, (130, y)),
            label(ids, major, f"HighscoreEllipsis{i}", "DejaVu Sans", 22, WHITE, (330, y)),
            label(ids, major, f"HighscoreScore{i}", "DejaVu Sans", 22, WHITE, (660, y)),
        ]
    caret = label(ids, major, "TextCursor", "DejaVu Sans", 22, WHITE, (130, 470), "_")
    nodes.append(caret)
    instances = [
        instance(ids, "AnimateCursor", "highscore/caret_blink", caret),
        instance(ids, "TitleBrighten", "highscore/title_brighten", title),
        instance(ids, "TitleDim", "highscore/title_dim", title),
    ]
    groups = [group(ids, "Group", instances[1:], looped=True, sequential=True)]
    properties = {
        "autostart_groups": ("lyr::String", "Group"),
        "theme": ("lyr::String", "sounds/themes/title"),
    }
    return document(scene, nodes, instances, groups, properties)


STORY_THEME = "sounds/themes/story"
# The ground the character stands on in the story's pictures, at the default height.
STORY_GROUND = 120


def disclaimer():
    """The disclaimer over the title's backdrop: a veil, the title, the body and the signature, each revealed by a
    fade from transparent to its own colour; the screen lays the labels out itself."""
    ids = Ids()
    major, minor = ids.next("scenes")
    scene = {"active": True, "layer": 0, "majorid": major, "minorid": major, "name": "disclaimer",
             "type": "lyr::Scene"}
    veil = sprite(ids, major, "Background2", "story/dim", (0, 0, W, H))
    title = label(ids, major, "DisclaimerTitle", "Barcade Brawl Regular", 36, GOLD, (0, H - 2))
    text = label(ids, major, "DisclaimerText", "DejaVu Sans", 22, WHITE, (0, H / 2))
    sign = label(ids, major, "DisclaimerAnonymous", "DejaVu Sans", 18, PALE_GREY, (0, 20))
    nodes = [veil, title, text, sign]
    table = "animationinstances"
    instances = [
        instance(ids, "AnimateDisclaimer", "story/disclaimer_title", title, table),
        instance(ids, "AnimateText", "story/disclaimer_text", text, table),
        instance(ids, "AnimateAnonymous", "story/disclaimer_sign", sign, table),
    ]
    return document(scene, nodes, instances, [], {"theme": ("lyr::String", STORY_THEME)}, table)


# The walking screens' caption positions at the default resolution (the scripts give the x positions at which they
# are revealed), and the caption labels placed in the sky over the road, each further right than the one before.
STORY_CAPTIONS = {
    "story1": ((60, 590), (150, 556), (240, 522)),
    "story2": ((80, 590), (200, 556)),
}
# The ground line of the slope that Tavri's feet follow up to the gate (the picture's ground), at 800 x 600.
STORY_SLOPE_WAY = ((40, 120), (200, 125), (700, 230))
# The captions fade in from transparent to their own colour.
STORY_CAPTION_REVEAL = "story/caption_reveal"


def story(name, picture, width, height):
    """A story picture over the window with Tavri standing at its left on the ground; on the walking screens the
    hidden captions with their reveals, and on the first one the help line naming the walking keys."""
    def build():
        ids = Ids()
        major, minor = ids.next("scenes")
        scene = {"active": True, "layer": 0, "majorid": major, "minorid": major, "name": "story",
                 "type": "lyr::Scene"}
        sx, sy = width / W, height / H
        ground = round(STORY_GROUND * sy) - 8
        nodes = [
            sprite(ids, major, "Background", picture, (0, 0, width, height)),
            sprite(ids, major, "Tavri", "tavri_main/tavri_idle1", (60, ground, 124, ground + 96)),
        ]
        captions = [label(ids, major, f"Label{i + 1}", "DejaVu Sans", 24, WHITE, (round(x * sx), round(y * sy)))
                    for i, (x, y) in enumerate(STORY_CAPTIONS.get(name, ()))]
        nodes += captions
        if name == "story1":
            nodes.append(label(ids, major, "Help", "DejaVu Sans", 18, PALE_YELLOW, (12, 30)))
        table = "animationinstances"
        instances = [instance(ids, f"AnimateLabel{i + 1}", STORY_CAPTION_REVEAL, caption, table)
                     for i, caption in enumerate(captions)]
        built = document(scene, nodes, instances, [], {"theme": ("lyr::String", STORY_THEME)}, table)
        if name == "story3":
            major, minor = ids.next("ways")
            points = [(round(x * sx), round(y * sy)) for x, y in STORY_SLOPE_WAY]
            built["tables"]["ways"] = [way("MainWay", points, major, minor)]
        return built
    return build


STORY_PICTURES = {"story1": "story/road", "story2": "story/bridge", "story3": "story/slope"}
# The resolutions with a screen of their own besides the default one.
STORY_RESOLUTIONS = ((1024, 768), (1280, 720))


SCREENS = {
    "highscores": highscores,
    "disclaimer": disclaimer,
}
for _name, _picture in STORY_PICTURES.items():
    SCREENS[_name] = story(_name, _picture, W, H)
    for _w, _h in STORY_RESOLUTIONS:
        SCREENS[f"{_name}_{_w}_{_h}"] = story(_name, _picture, _w, _h)


def main(argv):
    if len(argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    out = Path(argv[1])
    out.mkdir(parents=True, exist_ok=True)
    for name, build in SCREENS.items():
        (out / f"{name}.json").write_bytes(database_text(build()).encode("utf-8"))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
