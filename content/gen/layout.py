"""Where every generated picture sits: one entry per atlas image and per sprite rectangle in it.

make_images.py draws the pictures and writes the atlas files from this table; the level generator reads the card
and background rectangles from it. Rectangles are in image pixels, x to the right and y down from the top-left
corner, as the atlas files store them ("texrect" = "x;y;width;height").
"""

from dataclasses import dataclass, field

# The resolution the screens and levels are laid out for.
SCREEN_WIDTH = 800
SCREEN_HEIGHT = 600

# Output folders below bin/resources/, and the same folders as resource lists name them (relative to bin/).
IMAGE_FOLDER = "images"
ATLAS_FOLDER = "atlases"
RESOURCES_PREFIX = "resources/"


@dataclass(frozen=True)
class Entry:
    """One sprite-options resource of an atlas."""

    name: str
    x: int
    y: int
    width: int
    height: int

    @property
    def texrect(self):
        return (self.x, self.y, self.width, self.height)

    @property
    def size(self):
        """The sprite's own size: the options' rectangle runs from (0, 0) to it."""
        return (self.width, self.height)


@dataclass(frozen=True)
class Atlas:
    """An atlas file and its image; `texture` is the texture resource the atlas makes."""

    name: str
    width: int
    height: int
    texture: str
    mipmaps: bool = True
    entries: tuple = field(default_factory=tuple)

    @property
    def image_file(self):
        return f"{IMAGE_FOLDER}/{self.name}.png"

    @property
    def atlas_file(self):
        return f"{ATLAS_FOLDER}/{self.name}.json"


@dataclass(frozen=True)
class Picture:
    """An image loaded as a plain texture (a "lyr::Texture" list entry)."""

    name: str
    width: int
    height: int
    texture: str

    @property
    def image_file(self):
        return f"{IMAGE_FOLDER}/{self.name}.png"


PLAYER_FRAME = (64, 96)
PLAYER_FRAMES = ("idle", "walk_1", "walk_2", "walk_3", "walk_4", "punch")
CARD_SIZE = (40, 56)
CARD_KINDS = ("red", "blue", "gold")
BACKGROUNDS = ("level1", "level2", "level3")
PETAL_COUNT = 27
PETAL_SIZE = 32
BALL_SIZE = 24


def _player_entries():
    w, h = PLAYER_FRAME
    frames = tuple(Entry(f"player/{frame}", i * (w + 4), 0, w, h) for i, frame in enumerate(PLAYER_FRAMES))
    return frames + (
        Entry("player/portrait", 0, 100, 128, 128),
        Entry("ball/overlay", 136, 100, BALL_SIZE, BALL_SIZE),
    )


def _petal_entries():
    step = PETAL_SIZE + 4
    return tuple(
        Entry(f"loader/petal_{i + 1}", 184 + (i % 9) * step, 2 + (i // 9) * step, PETAL_SIZE, PETAL_SIZE)
        for i in range(PETAL_COUNT)
    )


def _chapter1_entries():
    w, h = SCREEN_WIDTH, SCREEN_HEIGHT
    backgrounds = (
        Entry("backgrounds/level1", 0, 0, w, h),
        Entry("backgrounds/level2", w, 0, w, h),
        Entry("backgrounds/level3", 0, h, w, h),
    )
    cw, ch = CARD_SIZE
    cards = tuple(Entry(f"cards/{kind}", w + 4 + i * (cw + 8), h + 4, cw, ch) for i, kind in enumerate(CARD_KINDS))
    return backgrounds + cards


ATLASES = (
    Atlas("interface", 256, 256, "textures/interface", entries=(
        Entry("white", 2, 2, 8, 8),
        Entry("interface/highlight", 16, 2, 128, 32),
        Entry("interface/panel", 2, 40, 96, 96),
        Entry("interface/transparency", 128, 128, 128, 128),
    )),
    Atlas("hud", 64, 32, "textures/hud", entries=(
        Entry("hud/life", 2, 2, 24, 24),
        Entry("hud/bomb", 34, 2, 24, 24),
    )),
    Atlas("player", 512, 256, "textures/player", entries=_player_entries()),
    Atlas("loader", 512, 256, "textures/loader", entries=(
        Entry("loader/image", 0, 0, 160, 160),
        Entry("loader/white", 168, 2, 8, 8),
    ) + _petal_entries()),
    Atlas("act", SCREEN_WIDTH, 2 * SCREEN_HEIGHT, "textures/act", mipmaps=False, entries=(
        Entry("act/chapter1", 0, 0, SCREEN_WIDTH, SCREEN_HEIGHT),
        Entry("act/chapter2", 0, SCREEN_HEIGHT, SCREEN_WIDTH, SCREEN_HEIGHT),
    )),
    Atlas("chapter1", 2 * SCREEN_WIDTH, 2 * SCREEN_HEIGHT, "textures/chapter1", mipmaps=False,
          entries=_chapter1_entries()),
    # The act-complete screen's picture and the artifacts' icons; full-screen, so without mipmaps.
    Atlas("artifactselect", SCREEN_WIDTH, SCREEN_HEIGHT + 4 + 64, "textures/artifactselect", mipmaps=False, entries=(
        Entry("artifactselect/background", 0, 0, SCREEN_WIDTH, SCREEN_HEIGHT),
        Entry("artifactselect/placeholder", 0, SCREEN_HEIGHT + 4, 64, 64),
    )),
)

PICTURES = (
    Picture("ball", BALL_SIZE, BALL_SIZE, "textures/ball"),
)


def atlas(name):
    """The atlas of that name; KeyError when there is none."""
    for a in ATLASES:
        if a.name == name:
            return a
    raise KeyError(name)


def entry(name):
    """The sprite-options entry of that name in any atlas, with its atlas; KeyError when there is none."""
    for a in ATLASES:
        for e in a.entries:
            if e.name == name:
                return a, e
    raise KeyError(name)


def check():
    """Raises ValueError when a rectangle leaves its image, two rectangles of one image overlap or a name repeats."""
    names = set()
    for a in ATLASES:
        for i, e in enumerate(a.entries):
            if e.name in names:
                raise ValueError(f"{e.name} is named twice")
            names.add(e.name)
            if e.x < 0 or e.y < 0 or e.x + e.width > a.width or e.y + e.height > a.height:
                raise ValueError(f"{e.name} leaves the {a.width} x {a.height} image of {a.name}")
            for other in a.entries[:i]:
                if (e.x < other.x + other.width and other.x < e.x + e.width and
                        e.y < other.y + other.height and other.y < e.y + e.height):
                    raise ValueError(f"{e.name} overlaps {other.name}")
