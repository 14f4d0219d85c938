#!/usr/bin/python3
"""Writes the game's fonts: the Debian font files with a square bounding box in their "head" table.

    make_fonts.py OUT FONT...    writes OUT/fonts/<file name> for each FONT (OUT is the runtime folder's bin/resources)

The engine sizes a face by its global bounding box: FreeType scales x by the requested size over the box's width and
y over its height, apart. The Debian files' boxes hold every glyph of the font (arrows, symbols, wide ligatures) and
are far wider than tall, so the game's text came out small and squeezed. Each file is written with the box's top and
bottom at the highest and lowest point of the glyphs the game can draw (the bytes 32 to 255 read as code page 1251,
as the engine maps them through the Unicode cmap; a byte without a glyph draws .notdef), and its left and right
edges as far apart as top and bottom: x and y then scale alike, and the engine's ascent and line spacing, taken from
the box's top and bottom, hold every glyph it draws. The box's left and right edges serve nothing else.

Only the four values of the box change (and the checksums that cover them): every glyph, cmap and other table keeps
its bytes.
"""

import struct
import sys
from pathlib import Path

from fontTools.pens.boundsPen import ControlBoundsPen
from fontTools.ttLib import TTFont

# The bytes the game draws; 0x98 has no character in code page 1251 and the engine looks U+0098 up for it.
FIRST_BYTE, LAST_BYTE = 32, 255
# Room in the box above and below the drawn glyphs, as a factor of their height, by file. The loader draws its log
# at a fixed size in a narrow panel and cuts each line at the characters the panel holds at that size: its face
# ("New Computer Modern Bold", used by nothing else) gets a taller box, and so smaller glyphs in the same lines.
ROOM = {"cmunbx.ttf": 1.6}
HEAD_BOX_OFFSET = 36  # xMin, yMin, xMax, yMax: int16 each, big-endian
HEAD_ADJUSTMENT_OFFSET = 8  # checkSumAdjustment
CHECKSUM_MAGIC = 0xB1B0AFBA


def code_point(byte):
    try:
        return ord(bytes([byte]).decode("cp1251"))
    except UnicodeDecodeError:
        return byte


def drawn_bounds(path):
    """(xMin, yMin, xMax, yMax) of the control points of the glyphs the game can draw, in font units."""
    font = TTFont(str(path), lazy=True)
    cmap = font.getBestCmap()
    glyphs = font.getGlyphSet()
    notdef = font.getGlyphOrder()[0]
    box = None
    for byte in range(FIRST_BYTE, LAST_BYTE + 1):
        pen = ControlBoundsPen(glyphs)
        glyphs[cmap.get(code_point(byte), notdef)].draw(pen)
        if pen.bounds is None:
            continue
        box = pen.bounds if box is None else (min(box[0], pen.bounds[0]), min(box[1], pen.bounds[1]),
                                              max(box[2], pen.bounds[2]), max(box[3], pen.bounds[3]))
    font.close()
    if box is None:
        raise ValueError(f"{path}: no glyph to draw")
    return tuple(int(v) for v in box)


def square_box(bounds, room=1.0):
    """A box as wide as tall from the drawn glyphs' top and bottom, room times their height, about their middle.

    Narrower glyphs are widened about their middle; wider ones keep their left edge, and the few widest (the per
    mille sign, the widest Cyrillic capitals in some faces) reach past the right edge, which only sets the scale."""
    x_min, y_min, x_max, y_max = bounds
    extra = round((y_max - y_min) * (room - 1) / 2)
    y_min, y_max = y_min - extra, y_max + extra
    height = y_max - y_min
    left = (x_min + x_max - height) // 2 if x_max - x_min <= height else x_min
    return left, y_min, left + height, y_max


def checksum(data):
    data = data + b"\0" * (-len(data) % 4)
    return sum(struct.unpack(f">{len(data) // 4}I", data)) & 0xFFFFFFFF


def with_head_box(data, box):
    """The font file's bytes with the head table's bounding box set to box and its checksums recomputed."""
    data = bytearray(data)
    (tables,) = struct.unpack_from(">H", data, 4)
    for i in range(tables):
        record = 12 + 16 * i
        tag, _, offset, length = struct.unpack_from(">4sIII", data, record)
        if tag == b"head":
            break
    else:
        raise ValueError("no head table")
    struct.pack_into(">hhhh", data, offset + HEAD_BOX_OFFSET, *box)
    struct.pack_into(">I", data, offset + HEAD_ADJUSTMENT_OFFSET, 0)
    struct.pack_into(">I", data, record + 4, checksum(bytes(data[offset:offset + length])))
    struct.pack_into(">I", data, offset + HEAD_ADJUSTMENT_OFFSET, (CHECKSUM_MAGIC - checksum(bytes(data))) & 0xFFFFFFFF)
    return bytes(data)


def main(argv):
    if len(argv) < 3:
        print(__doc__, file=sys.stderr)
        return 2
    out = Path(argv[1]) / "fonts"
    out.mkdir(parents=True, exist_ok=True)
    for source in map(Path, argv[2:]):
        patched = with_head_box(source.read_bytes(), square_box(drawn_bounds(source), ROOM.get(source.name, 1.0)))
        (out / source.name).write_bytes(patched)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
