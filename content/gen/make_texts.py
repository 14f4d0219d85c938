#!/usr/bin/python3
"""Writes the credits and disclaimer texts in the fonts' code page.

    make_texts.py OUT    writes OUT/<name>.txt (OUT is the runtime folder's texts/) from gen/texts/<name>.txt

The sources are UTF-8. The game hands these files to its labels unconverted, and the labels' fonts read code page
1251, so each file is written in code page 1251 (English text is ASCII and stays byte for byte the same). A
character that code page lacks is an error, never a silent substitute.
"""

import sys
from pathlib import Path

SOURCE = Path(__file__).resolve().parent / "texts"
NAMES = ("credits.txt", "credits_ru.txt", "disclaimer.txt", "disclaimer_ru.txt")


def main(argv):
    if len(argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    out = Path(argv[1])
    out.mkdir(parents=True, exist_ok=True)
    for name in NAMES:
        text = (SOURCE / name).read_text(encoding="utf-8")
        (out / name).write_bytes(text.encode("cp1251"))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
