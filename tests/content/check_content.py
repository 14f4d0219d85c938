#!/usr/bin/python3
"""Checks the content generators and the staged runtime folder.

    check_content.py --content <repo>/content --runtime <build>/runtime --fonts <Debian font files...>

1. Each generator, run twice into two new folders, writes the same files with the same bytes.
2. The sounds are 22,050 Hz mono 16-bit, and the theme loops have their lengths.
3. Every file of the staged folder is a copy of a file of content/, a generated file as the generators write it now,
   a font copied from a Debian package, the executable, or a file the game writes next to it at run time; and every
   file of content/ and every generated file is staged.
"""

import argparse
import filecmp
import subprocess
import sys
import tempfile
import wave
from pathlib import Path

# (generator in content/gen/, its output folder in the runtime folder).
GENERATORS = (
    ("make_images.py", "bin/resources"),
    ("make_sounds.py", "bin/resources"),
    ("make_levels.py", "levels"),
    ("make_texts.py", "texts"),
)

# The runtime folders content/ mirrors.
CONTENT_FOLDERS = ("bin", "scripts", "screens", "texts", "levels")

# Files of the runtime folder that the build or the game itself writes.
WRITTEN_AT_RUN_TIME = {
    "bin/zelt", "bin/log.txt", "bin/config.json", "bin/highscores.json", "bin/progressstatus.json",
    "bin/console_history.txt",
}

FONT_FOLDER = "bin/resources/fonts/"

# Loop lengths in seconds of the themes, by file below the sounds' output folder.
THEME_SECONDS = {
    "sounds/themes/title.wav": 8.0,
    "sounds/themes/act1.wav": 4.0,
    "sounds/themes/act2.wav": 4.0,
    "sounds/themes/level1.wav": 8.0,
    "sounds/themes/act_complete.wav": 4.0,
}


def files_below(root):
    """Relative paths (with "/") of the files below root, sorted."""
    return sorted(p.relative_to(root).as_posix() for p in root.rglob("*") if p.is_file())


def same_bytes(a, b):
    return filecmp.cmp(a, b, shallow=False)


def run_generator(gen, script, out):
    subprocess.run([sys.executable, "-B", str(gen / script), str(out)], check=True)


def check_generators(gen, work, failures):
    """Runs every generator twice; returns {runtime path: generated file} of the first runs."""
    generated = {}
    for script, target in GENERATORS:
        first, second = work / script / "1", work / script / "2"
        run_generator(gen, script, first)
        run_generator(gen, script, second)
        a, b = files_below(first), files_below(second)
        if not a:
            failures.append(f"{script} wrote nothing")
        if a != b:
            failures.append(f"{script} wrote other files on its second run: {sorted(set(a) ^ set(b))}")
        for rel in sorted(set(a) & set(b)):
            if not same_bytes(first / rel, second / rel):
                failures.append(f"{script}: {rel} differs between two runs")
        for rel in a:
            generated[f"{target}/{rel}"] = first / rel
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
    font_sources = {Path(f).name: Path(f) for f in fonts}
    staged = files_below(runtime)

    for rel in staged:
        file = runtime / rel
        if rel in generated:
            source = generated[rel]
        elif rel in copies:
            source = copies[rel]
        elif rel.startswith(FONT_FOLDER) and rel[len(FONT_FOLDER):] in font_sources:
            source = font_sources[rel[len(FONT_FOLDER):]]
        elif rel in WRITTEN_AT_RUN_TIME:
            continue
        else:
            failures.append(f"{rel} is staged but comes from nowhere in the repository")
            continue
        if not same_bytes(file, source):
            failures.append(f"{rel} differs from {source}: the staged copy is stale or was changed in place")

    present = set(staged)
    for rel in sorted(set(generated) | set(copies)):
        if rel not in present:
            failures.append(f"{rel} is not staged: build the target zelt_content")
    for name, source in sorted(font_sources.items()):
        if FONT_FOLDER + name not in present:
            failures.append(f"the font {name} is not staged")
        owner = subprocess.run(["dpkg", "-S", str(source)], capture_output=True, text=True)
        if owner.returncode != 0:
            failures.append(f"{source} belongs to no installed Debian package")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--content", type=Path, required=True)
    parser.add_argument("--runtime", type=Path, required=True)
    parser.add_argument("--fonts", nargs="*", default=[])
    args = parser.parse_args()

    failures = []
    with tempfile.TemporaryDirectory(prefix="lyr_content_") as work:
        generated = check_generators(args.content / "gen", Path(work), failures)
        check_sounds(generated, failures)
        check_staged(args.content, args.runtime, generated, args.fonts, failures)
    for failure in failures:
        print("FAILED:", failure)
    print(f"{len(failures)} problem(s) in the generated and staged content")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
