#!/usr/bin/python3
"""Checks the content generators and the staged runtime folder.

    check_content.py --content <repo>/content --runtime <build>/runtime --fonts <Debian font files...>

1. Each generator, run again into a new folder, writes the files the build staged with the same bytes (check 3): a
   generator whose output changes from one run to the next fails there.
2. The sounds are 22,050 Hz mono 16-bit, and the theme loops have their lengths.
3. Every file of the staged folder is a copy of a file of content/, a generated file as the generators write it now
   (the fonts from the Debian font files given), the executable, or a file the game writes next to it at run time;
   every file of content/ and every generated file is staged; each Debian font file belongs to an installed package.
4. The texel at the origin of the atlas "interface" is opaque white: bars drawn with the white picture's four
   (0, 0) corners sample it.
5. Each staged font differs from its Debian file only in its head table's bounding box and checksum, and the box is
   as wide as tall and holds, from top to bottom, the glyphs the game draws.
6. The pictures that captions are drawn over leave them readable: right of the portrait's niche, where the HUD's
   rows stand, each look's left band part holds nothing but its surface (no mark, no rim closing it: the rows run on
   over the middle to the second column); the portal look's strips are its band's whole height and plain from left
   to right below their top rim; the vesk look's two strips are its band's whole height, the upper one plain below
   its rim; the title logo's medallion is a plain field where the title screen sets its texts.
"""

import argparse
import filecmp
import re
import struct
import subprocess
import sys
import tempfile
import wave
from pathlib import Path

from PIL import Image
from fontTools.pens.boundsPen import ControlBoundsPen
from fontTools.ttLib import TTFont

# (generator in content/gen/, its output folder in the runtime folder, whether it reads the Debian fonts).
GENERATORS = (
    ("make_images.py", "bin/resources", False),
    ("make_sounds.py", "bin/resources", False),
    ("make_levels.py", "levels", False),
    ("make_screens.py", "screens", False),
    ("make_texts.py", "texts", False),
    ("make_fonts.py", "bin/resources", True),
)

# The runtime folders content/ mirrors.
CONTENT_FOLDERS = ("bin", "scripts", "screens", "texts", "levels")

# Files of the runtime folder that the build or the game itself writes.
WRITTEN_AT_RUN_TIME = {
    "bin/zelt", "bin/log.txt", "bin/config.json", "bin/highscores.json", "bin/progressstatus.json",
    "bin/console_history.txt",
}
# The saved files the game writes through a temporary file: a save killed before its rename leaves
# "<name>.lyr-partial-XXXXXX" (removed at the next start-up), and one that could not be read is kept as
# "<name>.corrupt" or "<name>.corrupt.N".
SAVED_FILES = ("bin/config.json", "bin/highscores.json", "bin/progressstatus.json", "bin/console_history.txt")
LEFTOVER = re.compile("(" + "|".join(re.escape(name) for name in SAVED_FILES) +
                      r")\.(lyr-partial-[A-Za-z0-9]{6}|corrupt(\.[0-9]+)?)")

FONT_FOLDER = "bin/resources/fonts/"

# The staged fonts: file, and the height of its box over the height of the glyphs the game draws (the loader's log
# face is drawn smaller in taller lines). The game draws the bytes 32 to 255 as code page 1251 characters; 0x98 has
# none, and the engine looks up U+0098 for it.
FONT_BOXES = (
    ("DejaVuSans.ttf", 1.0),
    ("DejaVuSansMono.ttf", 1.0),
    ("DejaVuSans-Bold.ttf", 1.0),
    ("cmunbx.ttf", 1.6),
)
DRAWN_CHARACTERS = [ord(bytes([b]).decode("cp1251", errors="ignore") or chr(b)) for b in range(32, 256)]

# Loop lengths in seconds of the themes, by file below the sounds' output folder.
THEME_SECONDS = {
    "sounds/themes/title.wav": 8.0,
    "sounds/themes/act1.wav": 4.0,
    "sounds/themes/act2.wav": 4.0,
    "sounds/themes/level1.wav": 8.0,
    "sounds/themes/act_complete.wav": 4.0,
    "sounds/themes/boss1.wav": 8.0,
    "sounds/ombrask_whoosh.wav": 1.0,
    "sounds/lightning_sound_3.wav": 1.0,
    "sounds/om_star_rotation.wav": 1.0,
    "sounds/themes/boss2.wav": 8.0,
    "sounds/om_lightning_pwrup.wav": 2.0,
}


def files_below(root):
    """Relative paths (with "/") of the files below root, sorted."""
    return sorted(p.relative_to(root).as_posix() for p in root.rglob("*") if p.is_file())


def same_bytes(a, b):
    return filecmp.cmp(a, b, shallow=False)


def run_generator(gen, script, out, arguments):
    subprocess.run([sys.executable, "-B", str(gen / script), str(out)] + arguments, check=True)


def check_generators(gen, work, fonts, failures):
    """Runs every generator once; returns {runtime path: generated file}."""
    generated = {}
    for script, target, reads_fonts in GENERATORS:
        out = work / script
        arguments = [str(f) for f in fonts] if reads_fonts else []
        run_generator(gen, script, out, arguments)
        written = files_below(out)
        if not written:
            failures.append(f"{script} wrote nothing")
        for rel in written:
            generated[f"{target}/{rel}"] = out / rel
    return generated


def check_sounds(generated, failures):
    for path, file in generated.items():
        if not path.endswith(".wav"):
            continue
        with wave.open(str(file)) as w:
            form = (w.getframerate(), w.getnchannels(), w.getsampwidth())
            seconds = w.getnframes() / w.getframerate()
        if form != (22050, 1, 2):
            failures.append(f"{path}: {form[0]} Hz, {form[1]} channels, {8 * form[2]} bits")
        for theme, length in THEME_SECONDS.items():
            if path.endswith("/" + theme) and abs(seconds - length) > 1e-6:
                failures.append(f"{path}: {seconds} s instead of {length} s")
    for theme in THEME_SECONDS:
        if not any(path.endswith("/" + theme) for path in generated):
            failures.append(f"no theme {theme} was made")


def check_staged(content, runtime, generated, fonts, failures):
    copies = {}
    for folder in CONTENT_FOLDERS:
        if (content / folder).is_dir():
            for rel in files_below(content / folder):
                copies[f"{folder}/{rel}"] = content / folder / rel
    staged = files_below(runtime)

    for rel in staged:
        file = runtime / rel
        if rel in generated:
            source = generated[rel]
        elif rel in copies:
            source = copies[rel]
        elif rel in WRITTEN_AT_RUN_TIME or LEFTOVER.fullmatch(rel):
            continue
        else:
            failures.append(f"{rel} is staged but comes from nowhere in the repository")
            continue
        if not same_bytes(file, source):
            failures.append(f"{rel} differs from {source}: the staged copy is stale or was changed in place, or its "
                            "generator writes other bytes on another run")

    present = set(staged)
    for rel in sorted(set(generated) | set(copies)):
        if rel not in present:
            failures.append(f"{rel} is not staged: build the target zelt_content")
    for source in fonts:
        if FONT_FOLDER + Path(source).name not in present:
            failures.append(f"the font {Path(source).name} is not staged")
        owner = subprocess.run(["dpkg", "-S", str(source)], capture_output=True, text=True)
        if owner.returncode != 0:
            failures.append(f"{source} belongs to no installed Debian package")


def check_white_origin(runtime, failures):
    path = runtime / "bin/resources/images/interface.png"
    if not path.is_file():
        failures.append(f"{path} is missing")
        return
    with Image.open(path) as image:
        origin = image.convert("RGBA").getpixel((0, 0))
    if origin != (255, 255, 255, 255):
        failures.append(f"the texel at (0, 0) of the interface atlas is {origin}, not opaque white")


# Where the HUD's rows stand in a band's left part: right of the portrait's niche (x 52 on), below and above the
# band's rims.
HUD_ROWS_LEFT = 52
HUD_RIM = 3
# (left part, the look's surface: the picture and the first of its rows that shows it).
HUD_ROW_SURFACES = (
    ("hud/redwood_left", "hud/redwood_middle", HUD_RIM),
    ("hud/eyes_left_1", "hud/eyes_middle", HUD_RIM),
    ("hud/eyes_left_2", "hud/eyes_middle", HUD_RIM),
    ("hud/eyes_left_3", "hud/eyes_middle", HUD_RIM),
    ("hud/portal_left", "hud/portal_strip_1", HUD_RIM),
)
HUD_BAND_HEIGHT = 44
# A surface's own light and shade, and how far a pixel under the rows may stray from them.
SURFACE_TOLERANCE = 12
# The middle of the title logo (360 x 200) that its ribbon, the title and the subtitle cover: the field inside the
# medallion's inner ring.
LOGO_TEXT_FIELD = (120, 60, 240, 140)


def luminance(pixel):
    r, g, b, a = pixel
    return (299 * r + 587 * g + 114 * b) * a / 255 / 1000


def check_looks(gen, runtime, failures):
    sys.path.insert(0, str(gen))
    try:
        import layout
    finally:
        sys.path.pop(0)
    pictures = {}
    for atlas in layout.ATLASES:
        for entry in atlas.entries:
            pictures[entry.name] = (atlas, entry)
    opened = {}

    def crop(name):
        atlas, entry = pictures[name]
        if atlas.name not in opened:
            with Image.open(runtime / "bin/resources" / atlas.image_file) as image:
                opened[atlas.name] = image.convert("RGBA")
        return opened[atlas.name].crop((entry.x, entry.y, entry.x + entry.width, entry.y + entry.height))

    def lit(image, box):
        x0, y0, x1, y1 = box
        return [luminance(image.getpixel((x, y))) for y in range(y0, y1) for x in range(x0, x1)]

    for left, surface, first in HUD_ROW_SURFACES:
        part, plain = crop(left), crop(surface)
        shades = lit(plain, (0, first, plain.width, plain.height - HUD_RIM))
        low, high = min(shades) - SURFACE_TOLERANCE, max(shades) + SURFACE_TOLERANCE
        for y in range(HUD_RIM, part.height - HUD_RIM):
            strays = [x for x in range(HUD_ROWS_LEFT, part.width) if not low <= lit(part, (x, y, x + 1, y + 1))[0] <= high]
            if strays:
                failures.append(f"{left}: under the HUD's rows, row {y} strays from the surface of {surface} at x "
                                f"{strays[0]} to {strays[-1]}")
                break
    for i in range(1, 5):
        name = f"hud/portal_strip_{i}"
        strip = crop(name)
        if strip.height != HUD_BAND_HEIGHT:
            failures.append(f"{name} is {strip.height} high: the rows would stand over the field below it")
        for y in range(HUD_RIM, strip.height):
            shades = lit(strip, (0, y, strip.width, y + 1))
            if max(shades) - min(shades) > 2:
                failures.append(f"{name}: row {y} under the rim is not plain from left to right")
                break
    # The vesk look stretches its two strips from the inner left part to the right part, the upper one from the top
    # edge down, the lower one up from the band's lower edge: together they are the band's whole height, so nothing
    # of the field shows behind the rows, and the upper one is plain below its rim, whatever it is stretched to.
    upper, lower = crop("hud/vesk_strip_top"), crop("hud/vesk_strip_low")
    if upper.height + lower.height < HUD_BAND_HEIGHT:
        failures.append(f"hud/vesk_strip_top and hud/vesk_strip_low are {upper.height} and {lower.height} high: the "
                        f"band's {HUD_BAND_HEIGHT} leave a gap where the field shows behind the rows")
    shades = lit(upper, (0, HUD_RIM, upper.width, upper.height))
    if max(shades) - min(shades) > 2:
        failures.append("hud/vesk_strip_top: the surface under its rim is not plain")
    logo = crop("title/logo")
    field = lit(logo, LOGO_TEXT_FIELD)
    if max(field) - min(field) > 2:
        failures.append(f"title/logo: the field under the title's texts {LOGO_TEXT_FIELD} is not plain (luminance "
                        f"{min(field):.0f} to {max(field):.0f})")


def tables(data):
    """{tag: table bytes} of a font file."""
    (count,) = struct.unpack_from(">H", data, 4)
    result = {}
    for i in range(count):
        tag, _, offset, length = struct.unpack_from(">4sIII", data, 12 + 16 * i)
        result[tag.decode("latin-1")] = data[offset:offset + length]
    return result


def drawn_bounds(path):
    """(xMin, yMin, xMax, yMax) over the glyphs drawn for DRAWN_CHARACTERS (.notdef where the cmap has none)."""
    font = TTFont(str(path))
    cmap, glyphs, notdef = font.getBestCmap(), font.getGlyphSet(), font.getGlyphOrder()[0]
    boxes = []
    for c in DRAWN_CHARACTERS:
        pen = ControlBoundsPen(glyphs)
        glyphs[cmap.get(c, notdef)].draw(pen)
        if pen.bounds:
            boxes.append(pen.bounds)
    return tuple(f(b[i] for b in boxes) for i, f in enumerate((min, min, max, max)))


def check_fonts(runtime, fonts, failures):
    sources = {Path(f).name: Path(f) for f in fonts}
    if sorted(sources) != sorted(name for name, _ in FONT_BOXES):
        failures.append(f"the fonts given are {sorted(sources)}, the check knows {[n for n, _ in FONT_BOXES]}")
    for name, room in FONT_BOXES:
        staged = runtime / FONT_FOLDER / name
        if name not in sources or not staged.is_file():
            continue
        original, patched = tables(sources[name].read_bytes()), tables(staged.read_bytes())
        if original.keys() != patched.keys():
            failures.append(f"{name}: tables {sorted(original)} became {sorted(patched)}")
        for tag in sorted(original.keys() & patched.keys()):
            if tag == "head":
                # Only checkSumAdjustment (bytes 8 to 11) and the box (36 to 43) may change.
                mask = lambda t: t[:8] + t[12:36] + t[44:]
                if mask(original[tag]) != mask(patched[tag]):
                    failures.append(f"{name}: the head table changed beyond its box")
            elif original[tag] != patched[tag]:
                failures.append(f"{name}: the table {tag} changed")
        x_min, y_min, x_max, y_max = struct.unpack_from(">hhhh", patched["head"], 36)
        gx_min, gy_min, gx_max, gy_max = drawn_bounds(staged)
        extra = (gy_max - gy_min) * (room - 1) / 2
        if x_max - x_min != y_max - y_min:
            failures.append(f"{name}: the box ({x_min}, {y_min}, {x_max}, {y_max}) is not square")
        if abs(y_min - (gy_min - extra)) > 1 or abs(y_max - (gy_max + extra)) > 1:
            failures.append(f"{name}: the box runs from y {y_min} to {y_max}, the drawn glyphs from {gy_min} to "
                            f"{gy_max} with {extra} more above and below")
        # Horizontally the box only sets the scale; it holds the glyphs where they are no wider than it.
        if x_min > gx_min or (gx_max - gx_min <= x_max - x_min and x_max < gx_max):
            failures.append(f"{name}: the box runs from x {x_min} to {x_max}, the drawn glyphs from {gx_min} to "
                            f"{gx_max}")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--content", type=Path, required=True)
    parser.add_argument("--runtime", type=Path, required=True)
    parser.add_argument("--fonts", nargs="*", default=[])
    args = parser.parse_args()

    failures = []
    with tempfile.TemporaryDirectory(prefix="lyr_content_") as work:
        generated = check_generators(args.content / "gen", Path(work), args.fonts, failures)
        check_sounds(generated, failures)
        check_staged(args.content, args.runtime, generated, args.fonts, failures)
        check_white_origin(args.runtime, failures)
        check_looks(args.content / "gen", args.runtime, failures)
        check_fonts(args.runtime, args.fonts, failures)
    for failure in failures:
        print("FAILED:", failure)
    print(f"{len(failures)} problem(s) in the generated and staged content")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
