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
ANIMATION_FOLDER = "animations"
ANIMATION_FILE = f"{ANIMATION_FOLDER}/tavri.json"
HIGHSCORE_ANIMATION_FILE = f"{ANIMATION_FOLDER}/highscore.json"
BONUS_ANIMATION_FILE = f"{ANIMATION_FOLDER}/bonus.json"
STORY_ANIMATION_FILE = f"{ANIMATION_FOLDER}/story.json"
CUTSCENE_ANIMATION_FILE = f"{ANIMATION_FOLDER}/cutscene.json"
EFFECTS_ANIMATION_FILE = f"{ANIMATION_FOLDER}/effects_anims.json"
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
# Tavri's frames by atlas, in atlas order; every frame is PLAYER_FRAME.
TAVRI_MAIN_FRAMES = ("tavri_back_1", "tavri_back_2", "tavri_idle1", "tavri_idle2", "tavri_turn_1", "tavri_walk_1",
                     "tavri_walk_2", "tavri_walk_3", "tavri_walk_4", "tavri_walk_shoot_1", "tavri_walk_shoot_2",
                     "tavri_idle_shoot_1", "tavri_idle_shoot_2", "tavri_hurt_ul_1", "tavri_hurt_ul_2",
                     "tavri_hurt_ur_1", "tavri_hurt_ur_2", "tavri_hurt_dl_1", "tavri_hurt_dl_2", "tavri_hurt_dr_1",
                     "tavri_hurt_dr_2")
TAVRI_PUNCH_FRAMES = ("tavri_punch_1", "tavri_punch_2", "tavri_punch_3", "tavri_slide_kick_jump_1",
                      "tavri_slide_kick_jump_2", "tavri_slide_kick_1", "tavri_slide_kick_2", "tavri_flip_kick_1",
                      "tavri_flip_kick_2", "tavri_flip_kick_3", "tavri_flip_kick_4", "tavri_kick_1", "tavri_kick_2",
                      "fly_up_1", "fly_up_2", "fly_up_3")
FRAMES_PER_ROW = 8
CARD_SIZE = (40, 56)
CARD_KINDS = ("red", "blue", "gold")
CARD_STAGES = 3
CARD_FRAMES = 3


def card_face(kind, stage, frame):
    """The name of one frame of a card kind's face at a damage stage."""
    return f"cards/{kind}_{stage}_{frame}"

BACKGROUNDS = ("level1", "level2", "level3")
PETAL_COUNT = 27
PETAL_SIZE = 32
BALL_SIZE = 24
BALL_FRAMES = 180
BALL_COLUMNS = 15
GRAZE_FRAMES = 4
GRAZE_SIZE = 24
BONUS_KINDS = ("life", "bomb", "coin")
BONUS_SIZE = 20
BURST_FRAMES = 4
BURST_SIZE = 32
HIGHSCORE_PORTRAIT = (300, 600)
ARTIFACT_KINDS = ("thunder", "sandal", "hourglass", "bell", "wind")
ARTIFACT_ICON = 20
ARTIFACT_PICTURE = 128
BALL_LIGHTNING_FRAMES = 4
BALL_LIGHTNING_SIZE = 48
GLYPH_COUNT = 8
GLYPH_SIZE = 48
PUFF_FRAMES = 4
PUFF_SIZE = 64
CLOUD_FRAMES = 2
CLOUD_SIZE = (192, 96)
HINT_SIZE = (448, 64)


def _frame_entries(atlas_name, frames):
    w, h = PLAYER_FRAME
    return tuple(Entry(f"{atlas_name}/{frame}", (i % FRAMES_PER_ROW) * (w + 4), (i // FRAMES_PER_ROW) * (h + 4), w, h)
                 for i, frame in enumerate(frames))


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
    # Under them, one row per kind: its faces by damage stage, three shimmer frames each.
    faces = tuple(
        Entry(card_face(kind, stage, frame), w + 4 + (stage * CARD_FRAMES + frame - 1) * (cw + 8),
              h + 4 + (1 + i) * (ch + 8), cw, ch)
        for i, kind in enumerate(CARD_KINDS) for stage in range(CARD_STAGES) for frame in range(1, CARD_FRAMES + 1))
    return backgrounds + cards + faces


def _actor_entries():
    """Pictures of the level's actors resolved when the scripts register them at start-up: bullets, graze, pads,
    turrets, the bonuses' two spin frames each, the burst of a caught bonus and the lightning strike's frames."""
    bullets = (
        Entry("bullets/star", 2, 2, 16, 16),
        Entry("bullets/orb", 22, 2, 12, 12),
        Entry("bullets/flake", 38, 2, 10, 10),
        Entry("bullets/beam_top", 52, 2, 12, 10),
        Entry("bullets/beam_middle", 68, 2, 12, 8),
        Entry("bullets/beam_bottom", 84, 2, 12, 10),
    )
    graze = tuple(Entry(f"effects/graze_{i + 1}", 2 + i * (GRAZE_SIZE + 4), 24, GRAZE_SIZE, GRAZE_SIZE)
                  for i in range(GRAZE_FRAMES))
    # Pads: metal bars, glass bars by damage stage (whole, cracked, shattering), the pulsing bumper ring and the idle
    # round pad.
    bars = tuple(Entry(f"pads/bar_{i + 1}", 2 + i * 100, 52, 96, 16) for i in range(2))
    glass = tuple(Entry(f"pads/{name}", 2 + (i % 3) * 84, 72 + (i // 3) * 20, 80, 16)
                  for i, name in enumerate(GLASS_FRAMES))
    round_pads = (
        Entry("pads/bumper_1", 2, 132, 40, 40),
        Entry("pads/bumper_2", 46, 132, 40, 40),
        Entry("pads/idle_1", 90, 132, 32, 32),
        Entry("pads/idle_2", 126, 132, 32, 32),
    )
    # Turrets: a squat gun that breathes, then recoils with a muzzle flash.
    guns = tuple(Entry(f"turrets/{name}", 2 + i * 44, 176, 40, 40) for i, name in enumerate(GUN_FRAMES))
    # Bonuses, under the guns.
    bonuses = tuple(Entry(f"bonus/{kind}{suffix}", 2 + (2 * i + j) * (BONUS_SIZE + 4), 222, BONUS_SIZE, BONUS_SIZE)
                    for i, kind in enumerate(BONUS_KINDS) for j, suffix in enumerate(("", "_2")))
    bursts = tuple(Entry(f"bonus/burst_{i + 1}", 2 + i * (BURST_SIZE + 4), 246, BURST_SIZE, BURST_SIZE)
                   for i in range(BURST_FRAMES))
    # Portals, below the old bottom edge: the turning ring and drifting mist, then their shrink and grow frames.
    portals = tuple(Entry(f"portals/{name}", 2 + (i % 4) * (PORTAL_SIZE + 4), 516 + (i // 4) * (PORTAL_SIZE + 4),
                          PORTAL_SIZE, PORTAL_SIZE) for i, name in enumerate(PORTAL_FRAMES))
    # The lightning strike: a gathering spark, a flickering bolt and the burst where it lands. The bolt lies along x:
    # the strike turns it by its direction.
    lightning = tuple(Entry(f"lightning/start_{i + 1}", 2 + i * 52, 300, 48, 48) for i in range(4)) + tuple(
        Entry(f"lightning/finish_{i + 1}", 2 + i * 52, 352, 48, 48) for i in range(4)) + tuple(
        Entry(f"lightning/bolt_{i + 1}", 2, 404 + i * 20, 96, 16) for i in range(3))
    # The bomb: one big picture per interface language, and the bomb rockets' four looks (the head's turning star, the
    # head, the trail and the tail), in the right half of the sheet.
    bomb = tuple(Entry(f"bomb/picture_{i}", 260, 2 + i * 164, BOMB_PICTURE_SIZE, BOMB_PICTURE_SIZE) for i in range(2))
    rocket = tuple(Entry(f"rocket/look_{i}", 260 + sum(ROCKET_LOOK_SIZES[:i]) + 4 * i, 330, size, size)
                   for i, size in enumerate(ROCKET_LOOK_SIZES))
    return bullets + graze + bars + glass + round_pads + guns + bonuses + bursts + portals + lightning + bomb + rocket


BOMB_PICTURE_SIZE = 160
ROCKET_LOOK_SIZES = (24, 18, 12, 8)


PORTAL_SIZE = 48
PORTAL_FRAMES = tuple(f"{part}_{i}" for part in ("ring", "cloud") for i in range(1, 5)) + tuple(
    f"{part}_{phase}_{i}" for phase in ("shrink", "grow") for part in ("ring", "cloud") for i in range(1, 4))
GUN_FRAMES = ("gun_idle_1", "gun_idle_2", "gun_fire_1", "gun_fire_2", "gun_fire_3")
GLASS_FRAMES = ("glass_0a", "glass_0b", "glass_1a", "glass_1b", "glass_2a", "glass_2b", "glass_2c")

TITLE_KEYS = ("shoot", "melee", "bomb", "select", "use")


def _title_entries():
    """The title screen's emblem, ribbon, gate, star, direction pad and one key picture per action binding."""
    return (
        Entry("title/logo", 2, 2, 360, 200),
        Entry("title/logo_text", 2, 208, 280, 44),
        Entry("title/gate_top", 2, 258, 440, 40),
        Entry("title/gate_middle", 370, 2, 24, 32),
        Entry("title/star", 400, 2, 16, 16),
        Entry("title/dpad", 370, 40, 64, 64),
    ) + tuple(Entry(f"title/key_{key}", 440, 2 + i * 36, 32, 32) for i, key in enumerate(TITLE_KEYS))


def _menu_entries():
    """The popup menus' frames: the carved "redwood" and riveted slate "vesk" bars and columns, and the "eyes" bars,
    lashes and columns."""
    return (
        Entry("menu/redwood_bar_left", 2, 2, 24, 24),
        Entry("menu/redwood_bar_middle", 30, 2, 16, 12),
        Entry("menu/redwood_bar_right", 50, 2, 24, 24),
        Entry("menu/redwood_column_top", 78, 2, 12, 20),
        Entry("menu/redwood_column_middle", 94, 2, 12, 16),
        Entry("menu/redwood_column_bottom", 110, 2, 12, 20),
        Entry("menu/eyes_top_left", 2, 30, 28, 28),
        Entry("menu/eyes_top_middle", 34, 30, 16, 14),
        Entry("menu/eyes_top_right", 54, 30, 28, 28),
        Entry("menu/eyes_column_top", 86, 30, 14, 22),
        Entry("menu/eyes_column_middle", 104, 30, 14, 16),
        Entry("menu/eyes_bottom_left", 2, 62, 28, 28),
        Entry("menu/eyes_bottom_middle", 34, 62, 16, 14),
        Entry("menu/eyes_bottom_right", 54, 62, 28, 28),
        Entry("menu/eyes_column_bottom", 86, 62, 14, 22),
        Entry("menu/vesk_bar_left", 2, 94, 20, 20),
        Entry("menu/vesk_bar_middle", 26, 94, 16, 10),
        Entry("menu/vesk_bar_right", 46, 94, 20, 20),
        Entry("menu/vesk_column_top", 70, 94, 10, 18),
        Entry("menu/vesk_column_middle", 84, 94, 10, 16),
        Entry("menu/vesk_column_bottom", 98, 94, 10, 18),
        # The debug console's background tile, repeated across the window.
        Entry("console/background", 4, 150, 64, 64),
    ) + _options_entries()


def _options_entries():
    """The options screen's volume rows: a speaker with 0 to 3 waves, the slider's bar and its knob."""
    return tuple(Entry(f"options/speaker_{i}", 130 + 28 * i, 2, 24, 24) for i in range(4)) + (
        Entry("options/bar", 2, 130, 160, 8),
        Entry("options/marker", 130, 30, 12, 20),
    )


def _popup_entries():
    """The portal popup frame: a glowing band tiling left to right, the same band turned, and four rune stones."""
    return (
        Entry("menu/portal_strip_horizontal", 2, 2, 32, 12),
        Entry("menu/portal_strip_vertical", 38, 2, 12, 32),
    ) + tuple(Entry(f"menu/portal_corner_{c}", 54 + 24 * i, 2, 20, 20) for i, c in enumerate(("tl", "tr", "bl", "br")))


def _hud_look_entries():
    """The four HUD looks' bands, columns and animated pieces; each look names its pictures "hud/<look>_<piece>"."""
    row1 = (
        Entry("hud/redwood_left", 2, 2, 100, 44),
        Entry("hud/redwood_right", 106, 2, 96, 44),
        Entry("hud/redwood_middle", 206, 2, 32, 40),
        Entry("hud/redwood_column", 242, 2, 4, 44),
    ) + tuple(Entry(f"hud/redwood_gem_{i + 1}", 250 + 20 * i, 2, 16, 16) for i in range(4)) + tuple(
        Entry(f"hud/eyes_overlay_{i + 1}", 250 + 18 * i, 22, 14, 14) for i in range(4)) + (
        Entry("hud/eyes_middle", 330, 2, 32, 40),
        Entry("hud/eyes_column", 366, 2, 4, 44),
        Entry("hud/portal_column", 374, 2, 4, 44),
        Entry("hud/vesk_inner", 382, 2, 40, 40),
        Entry("hud/vesk_strip_top", 426, 2, 16, 41),
        Entry("hud/vesk_strip_low", 446, 9, 16, 3),
        Entry("hud/portal_strip_low", 446, 2, 32, 3),
    )
    row2 = tuple(Entry(f"hud/eyes_left_{i + 1}", 2 + 104 * i, 50, 100, 44) for i in range(3)) + tuple(
        Entry(f"hud/eyes_right_{i + 1}", 314 + 100 * i, 50, 96, 44) for i in range(2))
    row3 = (
        Entry("hud/portal_left", 2, 98, 100, 44),
        Entry("hud/portal_right", 106, 98, 96, 44),
    ) + tuple(Entry(f"hud/portal_strip_{i + 1}", 206 + 36 * i, 98, 32, 44) for i in range(4)) + tuple(
        Entry(f"hud/vesk_left_{i + 1}", 2 + 64 * i, 146, 60, 44) for i in range(3)) + tuple(
        Entry(f"hud/vesk_right_{i + 1}", 194 + 100 * i, 146, 96, 44) for i in range(3))
    return row1 + row2 + row3


# The symbols of the on-screen keyboard's special keys.
KEYBOARD_SYMBOLS = ("backspace", "caps_lock", "arrow_left", "arrow_right", "lang_switch", "enter")

# Each image ends where its last entry (with the painter's bleed) ends, rounded up to 4 pixels: a texture's unused
# pixels would only take memory.
ATLASES = (
    Atlas("interface", 256, 256, "textures/interface", entries=(
        Entry("white", 2, 2, 8, 8),
        Entry("interface/highlight", 16, 2, 128, 32),
        Entry("interface/panel", 2, 40, 96, 96),
        Entry("interface/transparency", 128, 128, 128, 128),
        Entry("interface/dialoguecursor", 150, 2, 16, 10),
    )),
    Atlas("hud", 236, 48, "textures/hud", entries=(
        Entry("hud/life", 2, 2, 24, 24),
        Entry("hud/bomb", 34, 2, 24, 24),
        Entry("hud/portrait_low", 66, 2, 38, 38),
        Entry("hud/portrait_mid", 114, 2, 38, 38),
        Entry("hud/portrait_high", 162, 2, 38, 38),
        Entry("hud/life_small", 2, 34, 8, 8),
        Entry("hud/card_small", 16, 34, 7, 8),
        Entry("hud/bomb_small", 28, 34, 8, 8),
        Entry("hud/bomb_mark", 42, 34, 8, 8),
        Entry("hud/artifact_frame", 210, 2, 24, 24),
    )),
    Atlas("hudlooks", 512, 192, "textures/hudlooks", entries=_hud_look_entries()),
    # The speech boxes: band tiles, corner ornaments, the portrait frame and the speakers' pictures.
    Atlas("dialogue", 236, 196, "textures/dialogue", entries=tuple(
        Entry(f"dialogue/band_{i + 1}", 2 + 36 * i, 2, 32, 110) for i in range(3)) + tuple(
        Entry(f"dialogue/corner_{corner}", 110 + 28 * i, 2, 24, 24) for i, corner in enumerate(("ul", "ur", "ll", "lr"))) + (
        Entry("dialogue/portrait_frame", 2, 116, 80, 80),
        Entry("dialogue/tavri", 86, 116, 72, 72),
        Entry("dialogue/keeper", 162, 116, 72, 72),
    )),
    Atlas("player", 160, 128, "textures/player", entries=(
        Entry("player/portrait", 0, 0, 128, 128),
        Entry("ball/overlay", 136, 0, BALL_SIZE, BALL_SIZE),
    )),
    # The ball turned by 0 to 179 degrees, one frame a degree; the other half turn shows them flipped.
    Atlas("ball", BALL_COLUMNS * BALL_SIZE, (BALL_FRAMES // BALL_COLUMNS) * BALL_SIZE, "textures/ball",
          entries=tuple(Entry(f"ball_frames/frame_{d}", (d % BALL_COLUMNS) * BALL_SIZE, (d // BALL_COLUMNS) * BALL_SIZE,
                              BALL_SIZE, BALL_SIZE) for d in range(BALL_FRAMES))),
    # Tavri's own frames and looks.
    Atlas("tavri_main", 540, 328, "textures/tavri_main", entries=_frame_entries("tavri_main", TAVRI_MAIN_FRAMES) + (
        Entry("tavri_main/omamori", 2, 302, 8, 12),
        Entry("tavri_main/omamori_hit", 16, 302, 24, 24),
    )),
    Atlas("tavri_punch", 540, 196, "textures/tavri_punch", entries=_frame_entries("tavri_punch", TAVRI_PUNCH_FRAMES)),
    Atlas("actors", 420, 772, "textures/actors", entries=_actor_entries()),
    Atlas("title", 472, 300, "textures/title", entries=_title_entries()),
    Atlas("menus", 240, 216, "textures/menus", entries=_menu_entries()),
    Atlas("popups", 148, 36, "textures/popups", entries=_popup_entries()),
    Atlas("loader", 504, 160, "textures/loader", entries=(
        Entry("loader/image", 0, 0, 160, 160),
        Entry("loader/white", 168, 2, 8, 8),
    ) + _petal_entries()),
    Atlas("act", SCREEN_WIDTH, 2 * SCREEN_HEIGHT, "textures/act", mipmaps=False, entries=(
        Entry("act/chapter1", 0, 0, SCREEN_WIDTH, SCREEN_HEIGHT),
        Entry("act/chapter2", 0, SCREEN_HEIGHT, SCREEN_WIDTH, SCREEN_HEIGHT),
    )),
    Atlas("chapter1", 2 * SCREEN_WIDTH, 2 * SCREEN_HEIGHT, "textures/chapter1", mipmaps=False,
          entries=_chapter1_entries()),
    # Pictures the background effects tile and scroll; each is painted with a periodic 2-pixel bleed.
    # The symbols of the moving hieroglyphs, each with the glint drawn over it, below the tiles.
    Atlas("effects", 780, 608, "textures/effects", mipmaps=False, entries=(
        Entry("effects/mist", 2, 2, 512, 160),
        Entry("effects/flowers", 2, 168, 64, 40),
        Entry("effects/stars", 522, 2, 256, 256),
    ) + tuple(Entry(f"glyphs/glyph_{i + 1}", 2 + 52 * i, 264, GLYPH_SIZE, GLYPH_SIZE) for i in range(GLYPH_COUNT))
      + tuple(Entry(f"glyphs/glyph_{i + 1}_shine", 2 + 52 * i, 316, GLYPH_SIZE, GLYPH_SIZE)
              for i in range(GLYPH_COUNT))
      + tuple(Entry(f"smoke/puff_{i + 1}", 2 + 68 * i, 372, PUFF_SIZE, PUFF_SIZE) for i in range(PUFF_FRAMES))
      + tuple(Entry(f"smoke/cloud_{i + 1}", 300 + 200 * i, 372, *CLOUD_SIZE) for i in range(CLOUD_FRAMES))
      + tuple(Entry(f"hints/start_{language}", 2, 476 + 68 * i, *HINT_SIZE) for i, language in enumerate(("en", "ru")))),
    # The act-complete screen's picture and the artifacts' icons; full-screen, so without mipmaps.
    Atlas("artifactselect", SCREEN_WIDTH, SCREEN_HEIGHT + 4 + 64, "textures/artifactselect", mipmaps=False, entries=(
        Entry("artifactselect/background", 0, 0, SCREEN_WIDTH, SCREEN_HEIGHT),
        Entry("artifactselect/placeholder", 0, SCREEN_HEIGHT + 4, 64, 64),
    )),
    # The artifact rockets: the ball lightning's four crackling phases.
    Atlas("rockets", 208, 52, "textures/rockets", entries=tuple(
        Entry(f"rockets/ball_lightning_{i + 1}", 2 + (BALL_LIGHTNING_SIZE + 4) * i, 2, BALL_LIGHTNING_SIZE,
              BALL_LIGHTNING_SIZE) for i in range(BALL_LIGHTNING_FRAMES))),
    # The artifacts: each one's picture for the act-complete screen and its HUD icon, and the empty slot's icon.
    Atlas("artifacts", 660, 160, "textures/artifacts", entries=tuple(
        Entry(f"artifacts/{kind}_big", 2 + (ARTIFACT_PICTURE + 4) * i, 2, ARTIFACT_PICTURE, ARTIFACT_PICTURE)
        for i, kind in enumerate(ARTIFACT_KINDS)) + tuple(
        Entry(f"artifacts/{kind}", 2 + (ARTIFACT_ICON + 4) * i, ARTIFACT_PICTURE + 8, ARTIFACT_ICON, ARTIFACT_ICON)
        for i, kind in enumerate(ARTIFACT_KINDS + ("empty",)))),
    # The homing sparks and the repel field's pulsing ring (in their own image: the background tiles fill "effects").
    Atlas("fieldsparks", 720, 164, "textures/fieldsparks", entries=tuple(
        Entry(f"effects/field_{i + 1}", 2 + 164 * i, 2, 160, 160) for i in range(4)) + tuple(
        Entry(f"effects/spark_{i + 1}", 660 + 16 * i, 2, 12, 12) for i in range(4))),
    # The on-screen keyboard: both key shapes, unpressed and pressed, and the special keys' symbols.
    Atlas("keyboard", 236, 80, "textures/keyboard", entries=(
        Entry("keyboard/key", 2, 2, 36, 36),
        Entry("keyboard/key_pressed", 42, 2, 36, 36),
        Entry("keyboard/long_key", 82, 2, 90, 36),
        Entry("keyboard/long_key_pressed", 2, 42, 90, 36),
    ) + tuple(Entry(f"keyboard/{symbol}", 96 + 24 * i, 42, 20, 20) for i, symbol in enumerate(KEYBOARD_SYMBOLS))),
    # The highscore screen: its picture, the character's full-height portrait and the panel behind the rows.
    Atlas("highscore", SCREEN_WIDTH + 4 + HIGHSCORE_PORTRAIT[0], SCREEN_HEIGHT + 4 + 64, "textures/highscore",
          mipmaps=False, entries=(
        Entry("highscore/background", 0, 0, SCREEN_WIDTH, SCREEN_HEIGHT),
        Entry("highscore/tavri", SCREEN_WIDTH + 4, 0, *HIGHSCORE_PORTRAIT),
        Entry("highscore/underlay", 0, SCREEN_HEIGHT + 4, 64, 64),
    )),
    # The game-over screen's picture.
    Atlas("defeat", SCREEN_WIDTH, SCREEN_HEIGHT, "textures/defeat", mipmaps=False, entries=(
        Entry("defeat/background", 0, 0, SCREEN_WIDTH, SCREEN_HEIGHT),
    )),
    # The ending's pictures, one tree each: the fallen tower at dawn and at dusk, and a wide one for 1280 x 720.
    Atlas("victory_dawn", SCREEN_WIDTH, SCREEN_HEIGHT, "textures/victory_dawn", mipmaps=False, entries=(
        Entry("victory_dawn/background", 0, 0, SCREEN_WIDTH, SCREEN_HEIGHT),
    )),
    Atlas("victory_dusk", SCREEN_WIDTH, SCREEN_HEIGHT, "textures/victory_dusk", mipmaps=False, entries=(
        Entry("victory_dusk/background", 0, 0, SCREEN_WIDTH, SCREEN_HEIGHT),
    )),
    Atlas("victory_wide", 1280, 720, "textures/victory_wide", mipmaps=False, entries=(
        Entry("victory_wide/background", 0, 0, 1280, 720),
    )),
    # The story's screens: the veil under the disclaimer, the road, the bridge and the slope up to the gate.
    Atlas("story", 2 * SCREEN_WIDTH + 4, 2 * SCREEN_HEIGHT + 4, "textures/story", mipmaps=False, entries=(
        Entry("story/road", 0, 0, SCREEN_WIDTH, SCREEN_HEIGHT),
        Entry("story/bridge", SCREEN_WIDTH + 4, 0, SCREEN_WIDTH, SCREEN_HEIGHT),
        Entry("story/slope", 0, SCREEN_HEIGHT + 4, SCREEN_WIDTH, SCREEN_HEIGHT),
        Entry("story/dim", SCREEN_WIDTH + 4, SCREEN_HEIGHT + 4, 64, 64),
    )),
    # The cut scene at the story's end: the gate open in light, and a glow drawn over it.
    Atlas("cutscene", SCREEN_WIDTH + 4 + 128, SCREEN_HEIGHT, "textures/cutscene", mipmaps=False, entries=(
        Entry("cutscene/gate", 0, 0, SCREEN_WIDTH, SCREEN_HEIGHT),
        Entry("cutscene/light", SCREEN_WIDTH + 4, 0, 128, 128),
    )),
    # The credits' scrollbar: two arrow buttons, the track and the thumb, each with a pressed form.
    Atlas("title_controls", 168, 64, "textures/title_controls", mipmaps=False, entries=(
        Entry("title_controls/arrowup", 0, 0, 24, 24),
        Entry("title_controls/arrowup_pressed", 28, 0, 24, 24),
        Entry("title_controls/arrowdown", 0, 28, 24, 24),
        Entry("title_controls/arrowdown_pressed", 28, 28, 24, 24),
        Entry("title_controls/line", 60, 0, 8, 64),
        Entry("title_controls/marker", 76, 0, 16, 40),
        Entry("title_controls/marker_pressed", 96, 0, 16, 40),
    )),
)

# The first boss's atlases (ombrask_art.py draws them).
import ombrask_art  # noqa: E402
import oculmorth_art  # noqa: E402

OMBRASK_ANIMATION_FILE = ombrask_art.ANIMATION_FILE
ATLASES += (
    Atlas("ombrask", *ombrask_art.atlas_size(), "textures/ombrask", entries=ombrask_art.atlas_entries(Entry)),
    Atlas("bullets", 64, 32, "textures/bullets",
          entries=ombrask_art.bullet_entries(Entry) + oculmorth_art.bullet_entries(Entry)),
)

# The second boss's atlas (oculmorth_art.py draws it).
OCULMORTH_ANIMATION_FILE = oculmorth_art.ANIMATION_FILE
ATLASES += (
    Atlas("oculmorth", *oculmorth_art.atlas_size(), "textures/oculmorth", entries=oculmorth_art.atlas_entries(Entry)),
)

# The second boss's backdrop: the sky tile (painted with a periodic 2-pixel bleed), the ground, the pyramid and
# a lightning bolt, pale for the fight's colours to tint. The sky spans from the ground (120 of 600) to the window's
# top, BK_SKY_SPAN at 800 x 600 and 614.4 at 1024 x 768: one tile is as tall as the tallest offered window's sky, so
# that no window shows a second, cut tile above the ground.
BK_SKY_SPAN = 480
BK_SKY_HEIGHT = 616
ATLASES += (
    Atlas("oculmorth_bk", 800, 744, "textures/oculmorth_bk", mipmaps=False, entries=(
        Entry("oculmorth_bk/ground", 0, 0, 800, 120),
        Entry("oculmorth_bk/sky", 2, 126, 256, BK_SKY_HEIGHT),
        Entry("oculmorth_bk/pyramid", 266, 124, 360, 240),
        Entry("oculmorth_bk/lightning", 632, 124, 40, 360),
    )),
)

# The background balls' pre-rendered frames, named by the 3D point they were drawn at (the balls pick a frame by
# parsing the numbers after 'x', 'y' and 'z').
BALLS_FRAME = 48
BALLS_X = (0, 100, 200, 300, 400)
BALLS_Y = (0, 200, 400)
BALLS_Z = (0, 100, 200, 300)


def balls_frame_name(x, y, z):
    return f"background1_balls/x{x}y{y}z{z}"


def _balls_entries():
    names = [balls_frame_name(x, y, z) for x in BALLS_X for y in BALLS_Y for z in BALLS_Z]
    return tuple(Entry(name, 2 + (i % 10) * (BALLS_FRAME + 4), 2 + (i // 10) * (BALLS_FRAME + 4), BALLS_FRAME,
                       BALLS_FRAME) for i, name in enumerate(names))


ATLASES += (
    Atlas("background1_balls", 10 * (BALLS_FRAME + 4), 6 * (BALLS_FRAME + 4), "background1_balls/texture",
          mipmaps=False, entries=_balls_entries()),
)

PICTURES = ()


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
