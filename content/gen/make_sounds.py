#!/usr/bin/python3
"""Synthesises every sound of the game as 22,050 Hz mono 16-bit WAV files.

    make_sounds.py OUT    writes OUT/sounds/<name>.wav for each sound "sounds/<name>" (OUT is bin/resources/)

Fixed formulas and a fixed-seed noise source: two runs write the same bytes. The themes are loops: every note ends
inside its bar, so the last sample leads back into the first without a click.
"""

import math
import random
import sys
import wave
from array import array
from pathlib import Path

RATE = 22050
TWO_PI = 2 * math.pi
SOUND_FOLDER = "sounds"


def samples(seconds):
    return int(round(seconds * RATE))


def silence(seconds):
    return [0.0] * samples(seconds)


def add(track, start, sound, gain=1.0):
    """Mixes sound into track from sample start, cutting what would run past the end."""
    end = min(len(track), start + len(sound))
    for i in range(start, end):
        track[i] += sound[i - start] * gain


def envelope(n, attack, release, decay=None):
    """Gains for n samples: a linear attack, an optional exponential decay (seconds to 1/e), a linear release."""
    a, r = max(1, samples(attack)), max(1, samples(release))
    gains = []
    for i in range(n):
        g = min(1.0, i / a)
        if decay:
            g *= math.exp(-i / (decay * RATE))
        if i > n - r:
            g *= max(0.0, (n - i) / r)
        gains.append(g)
    return gains


def tone(seconds, frequency, partials=((1, 1.0),), attack=0.003, release=0.01, decay=None, glide_to=None):
    """A sum of harmonic or inharmonic partials (multiple, gain) with an envelope; the pitch may glide."""
    n = samples(seconds)
    gains = envelope(n, attack, release, decay)
    out = []
    phase = 0.0
    for i in range(n):
        f = frequency if glide_to is None else frequency * (glide_to / frequency) ** (i / n)
        phase += TWO_PI * f / RATE
        value = 0.0
        for multiple, gain in partials:
            value += gain * math.sin(phase * multiple)
        out.append(value * gains[i])
    return out


def noise(seconds, rng, attack=0.001, release=0.005, decay=None, smooth=0.0, bright=False):
    """White noise through a one-pole low-pass (smooth 0..1), or its differences when bright."""
    n = samples(seconds)
    gains = envelope(n, attack, release, decay)
    out = []
    low = previous = 0.0
    for i in range(n):
        white = rng.uniform(-1.0, 1.0)
        low = low * smooth + white * (1 - smooth)
        value = (low - previous) * 0.7 if bright else low
        previous = low
        out.append(value * gains[i])
    return out


def normalise(track, peak):
    top = max(1e-9, max(abs(v) for v in track))
    return [v * peak / top for v in track]


def write_wav(path, track):
    path.parent.mkdir(parents=True, exist_ok=True)
    data = array("h", (max(-32767, min(32767, int(round(v * 32767)))) for v in track))
    if sys.byteorder != "little":
        data.byteswap()
    with wave.open(str(path), "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(2)
        out.setframerate(RATE)
        out.writeframes(data.tobytes())


# Effects.

BELL = ((1, 1.0), (2.76, 0.35), (5.4, 0.12))
ROUND = ((1, 1.0), (2, 0.25), (3, 0.08))


def ball_hit(rng):
    track = tone(0.12, 760, ROUND, attack=0.001, decay=0.03, glide_to=480)
    add(track, 0, noise(0.006, rng, release=0.004), 0.4)
    return normalise(track, 0.7)


def pad_hit(rng):
    track = tone(0.16, 340, ((1, 1.0), (3, -0.11), (5, 0.04)), attack=0.001, decay=0.045, glide_to=210)
    add(track, 0, noise(0.01, rng, smooth=0.6, release=0.006), 0.5)
    return normalise(track, 0.7)


def click(rng):
    track = tone(0.04, 1800, ((1, 1.0),), attack=0.0005, decay=0.006)
    add(track, 0, noise(0.003, rng, release=0.002), 0.5)
    return normalise(track, 0.55)


def click2(rng):
    track = tone(0.05, 1200, ((1, 1.0), (2, 0.5)), attack=0.0005, decay=0.008)
    add(track, 0, noise(0.004, rng, bright=True, release=0.003), 0.4)
    return normalise(track, 0.55)


def two_notes(first, second):
    def make(rng):
        track = silence(0.36)
        add(track, 0, tone(0.18, first, BELL, attack=0.002, decay=0.07))
        add(track, samples(0.13), tone(0.23, second, BELL, attack=0.002, decay=0.09))
        return normalise(track, 0.6)
    return make


def bonus(rng):
    track = silence(0.5)
    for i, f in enumerate((1047, 1319, 1568, 2093)):
        add(track, samples(0.07 * i), tone(0.5 - 0.07 * i, f, BELL, attack=0.002, decay=0.1))
    return normalise(track, 0.65)


def got_bonus(rng):
    """A bright upward pair of bell notes."""
    track = silence(0.3)
    add(track, 0, tone(0.16, 1568, BELL, attack=0.002, decay=0.06))
    add(track, samples(0.06), tone(0.24, 2349, BELL, attack=0.002, decay=0.08))
    return normalise(track, 0.55)


def got_extra_bonus(rng):
    """A rising arpeggio that ends on a held chord."""
    track = silence(0.9)
    for i, f in enumerate((784, 988, 1175, 1568)):
        add(track, samples(0.08 * i), tone(0.2, f, BELL, attack=0.002, decay=0.08))
    for f in (1568, 1976, 2349):
        add(track, samples(0.34), tone(0.55, f, BELL, attack=0.004, decay=0.22), 0.6)
    return normalise(track, 0.6)


def broken_glass(rng):
    track = silence(0.75)
    add(track, 0, noise(0.4, rng, decay=0.07, bright=True), 0.9)
    for _ in range(16):
        start = samples(rng.uniform(0.0, 0.28))
        length = rng.uniform(0.05, 0.25)
        f = rng.uniform(2400, 6200)
        add(track, start, tone(length, f, ((1, 1.0), (1.51, 0.4)), attack=0.0005, decay=rng.uniform(0.015, 0.06)),
            rng.uniform(0.25, 0.6))
    return normalise(track, 0.7)


def turret_fire(rng):
    track = silence(0.3)
    add(track, 0, noise(0.12, rng, decay=0.04), 0.8)
    add(track, 0, tone(0.25, 160, ROUND, attack=0.001, decay=0.07, glide_to=70), 0.9)
    return normalise(track, 0.6)


def portal(falling):
    """A swirling whoosh under a glide: downwards as the ball is drawn into a portal, upwards as it comes out."""
    def make(rng):
        track = noise(0.45, rng, attack=0.05, release=0.2, smooth=0.5)
        start, end = (1400, 300) if falling else (300, 1400)
        add(track, 0, tone(0.45, start, ROUND, attack=0.03, release=0.15, glide_to=end), 0.7)
        add(track, 0, tone(0.45, start * 1.5, ROUND, attack=0.03, release=0.2, glide_to=end * 1.5), 0.25)
        return normalise(track, 0.55)
    return make


def graze(rng):
    track = noise(0.15, rng, attack=0.02, release=0.09, bright=True)
    add(track, 0, tone(0.15, 3000, attack=0.02, release=0.1, glide_to=5200), 0.25)
    return normalise(track, 0.45)


def card_hit(rng):
    track = noise(0.1, rng, smooth=0.45, decay=0.02)
    add(track, 0, tone(0.1, 900, ROUND, attack=0.001, decay=0.025, glide_to=700), 0.8)
    return normalise(track, 0.65)


def burst(rng):
    """A short whoosh under a falling chirp: a ring of bullets leaving a card."""
    track = noise(0.3, rng, attack=0.004, release=0.12, decay=0.09, smooth=0.3)
    add(track, 0, tone(0.22, 1800, ROUND, attack=0.002, decay=0.07, glide_to=600), 0.6)
    return normalise(track, 0.6)


def swing(low, high, seconds):
    """An airy whoosh whose pitch sweeps up: a gohei swung through the air."""
    def make(rng):
        track = noise(seconds, rng, attack=seconds / 3, release=seconds / 2, smooth=0.55)
        add(track, 0, tone(seconds, low, attack=seconds / 3, release=seconds / 2, glide_to=high), 0.2)
        return normalise(track, 0.55)
    return make


def bullet(rng):
    """A short rising whoosh: a charm thrown upward."""
    track = noise(0.12, rng, attack=0.01, release=0.06, smooth=0.35)
    add(track, 0, tone(0.12, 900, attack=0.005, release=0.06, glide_to=1700), 0.3)
    return normalise(track, 0.5)


def slide_kick_main(rng):
    """A scrape along the floor under a short whoosh."""
    track = noise(0.32, rng, attack=0.01, release=0.12, smooth=0.8)
    add(track, 0, noise(0.18, rng, attack=0.04, release=0.1, bright=True), 0.5)
    add(track, 0, tone(0.3, 180, ROUND, attack=0.01, release=0.1, glide_to=120), 0.35)
    return normalise(track, 0.6)


def hurt(first, last, seconds):
    """A falling cry of two detuned voices."""
    def make(rng):
        track = tone(seconds, first, ((1, 1.0), (1.01, 0.6), (2, 0.3)), attack=0.005, release=seconds / 3,
                     glide_to=last)
        add(track, 0, noise(0.05, rng, smooth=0.4, release=0.03), 0.3)
        return normalise(track, 0.65)
    return make


def footsteps(seconds):
    """A loop of two soft steps, one at the start and one half way."""
    def make(rng):
        track = silence(seconds)
        for k, f in enumerate((170, 150)):
            step = noise(0.07, rng, attack=0.002, decay=0.018, smooth=0.7)
            add(step, 0, tone(0.07, f, ROUND, attack=0.002, decay=0.02), 0.6)
            add(track, samples(k * seconds / 2), step)
        return normalise(track, 0.5)
    return make


def typing(rng):
    """A seamless 0.4 s loop of soft key clicks at uneven spacing, each ending well before the loop does."""
    track = silence(0.4)
    for start in (0.0, 0.07, 0.15, 0.21, 0.3):
        key = noise(0.025, rng, attack=0.0005, decay=0.006, smooth=0.5)
        add(key, 0, tone(0.025, rng.uniform(1500, 1900), attack=0.0005, decay=0.005), 0.5)
        add(track, samples(start), key, rng.uniform(0.6, 1.0))
    return normalise(track, 0.35)


def card_hit2(rng):
    track = noise(0.12, rng, smooth=0.35, decay=0.025)
    add(track, 0, tone(0.12, 1250, ROUND, attack=0.001, decay=0.03, glide_to=980), 0.75)
    return normalise(track, 0.6)


# Themes: a small step sequencer. A part is a list of (step, length in steps, note) with MIDI note numbers.

def midi(note):
    return 440.0 * 2 ** ((note - 69) / 12)


INSTRUMENTS = {
    "pad": lambda s, f, rng: tone(s, f, ((1, 0.6), (1.004, 0.4), (2, 0.18), (3, 0.06)), attack=min(0.25, s / 3),
                                  release=min(0.3, s / 2.5)),
    "bell": lambda s, f, rng: tone(s, f, BELL, attack=0.003, release=min(0.08, s / 2), decay=0.35),
    "lead": lambda s, f, rng: tone(s, f, ((1, 1.0), (3, 0.22), (5, 0.08)), attack=0.01, release=min(0.06, s / 3),
                                   decay=0.6),
    "bass": lambda s, f, rng: tone(s, f, ((1, 1.0), (2, 0.3)), attack=0.005, release=min(0.05, s / 3), decay=0.5),
    "kick": lambda s, f, rng: tone(min(s, 0.18), 110, attack=0.001, release=0.02, decay=0.07, glide_to=45),
    "hat": lambda s, f, rng: noise(min(s, 0.05), rng, decay=0.012, bright=True, release=0.01),
}


def theme(seconds, bpm, steps_per_beat, parts, rng, peak=0.55):
    """Mixes parts [((instrument, gain), notes)] over a loop of the given length."""
    track = silence(seconds)
    step = 60.0 / bpm / steps_per_beat
    for (instrument, gain), notes in parts:
        for at, length, note in notes:
            sound = INSTRUMENTS[instrument](length * step, midi(note), rng)
            add(track, samples(at * step), sound, gain)
    return normalise(track, peak)


def chords(progression, steps, octave_shift=0):
    """One held chord per entry, each lasting steps."""
    return [(i * steps, steps, n + octave_shift) for i, chord in enumerate(progression) for n in chord]


def roots(progression, steps, pattern):
    """The chords' lowest notes an octave down, at the offsets of pattern inside each chord."""
    return [(i * steps + offset, length, chord[0] - 12) for i, chord in enumerate(progression)
            for offset, length in pattern]


def every(count, period, length, note, offset=0):
    return [(offset + i * period, length, note) for i in range(count)]


A_MINOR = [(57, 60, 64), (53, 57, 60), (48, 52, 55), (55, 59, 62)]  # Am F C G


def title(rng):
    melody = [(0, 2, 76), (2, 2, 72), (4, 4, 69), (8, 2, 72), (10, 2, 74), (12, 4, 76),
              (16, 2, 77), (18, 2, 76), (20, 4, 72), (24, 4, 69), (28, 4, 72),
              (32, 2, 72), (34, 2, 74), (36, 4, 76), (40, 4, 79), (44, 4, 76),
              (48, 2, 74), (50, 2, 72), (52, 4, 71), (56, 6, 74)]
    return theme(8.0, 120, 4, [
        (("pad", 0.5), chords(A_MINOR, 16)),
        (("bass", 0.7), roots(A_MINOR, 16, [(0, 7), (8, 7)])),
        (("bell", 0.45), melody),
        (("hat", 0.12), every(32, 2, 1, 0, offset=1)),
    ], rng)


def act1(rng):
    progression = [(50, 53, 57), (46, 50, 53)]  # Dm Bb
    motif = [(0, 2, 62), (2, 2, 65), (4, 2, 69), (6, 2, 74), (8, 4, 72), (12, 2, 70), (14, 2, 69)]
    return theme(4.0, 120, 2, [
        (("pad", 0.5), chords(progression, 8)),
        (("bass", 0.7), roots(progression, 8, [(0, 3), (4, 3)])),
        (("lead", 0.35), motif),
    ], rng)


def act2(rng):
    progression = [(52, 55, 59), (48, 52, 55)]  # Em C
    motif = [(0, 3, 64), (3, 1, 67), (4, 4, 71), (8, 3, 72), (11, 1, 71), (12, 3, 67)]
    return theme(4.0, 120, 2, [
        (("pad", 0.5), chords(progression, 8, -12)),
        (("bass", 0.75), roots(progression, 8, [(0, 7)])),
        (("bell", 0.4), motif),
        (("kick", 0.5), every(4, 4, 2, 0)),
    ], rng)


def level1(rng):
    progression = [(48, 52, 55), (57, 60, 64), (53, 57, 60), (55, 59, 62)]  # C Am F G
    melody = [(0, 2, 72), (2, 1, 76), (3, 1, 79), (4, 2, 76), (6, 2, 72),
              (8, 2, 69), (10, 1, 72), (11, 1, 76), (12, 4, 72),
              (16, 2, 69), (18, 1, 72), (19, 1, 77), (20, 2, 76), (22, 2, 72),
              (24, 2, 74), (26, 2, 71), (28, 4, 67)]
    return theme(8.0, 120, 2, [
        (("pad", 0.35), chords(progression, 8)),
        (("bass", 0.7), roots(progression, 8, [(0, 1), (2, 1), (3, 1), (4, 1), (6, 1)])),
        (("lead", 0.35), melody),
        (("kick", 0.55), every(16, 2, 1, 0)),
        (("hat", 0.14), every(16, 2, 1, 0, offset=1)),
    ], rng)


def act_complete(rng):
    fanfare = [(0, 1, 72), (1, 1, 76), (2, 1, 79), (3, 3, 84), (6, 1, 81), (7, 1, 84), (8, 4, 86), (12, 4, 84)]
    progression = [(48, 52, 55), (53, 57, 60), (55, 59, 62), (48, 52, 55)]  # C F G C
    return theme(4.0, 120, 2, [
        (("pad", 0.45), chords(progression, 4)),
        (("bass", 0.6), roots(progression, 4, [(0, 3)])),
        (("bell", 0.5), fanfare),
    ], rng)


def story(rng):
    """A slow, hopeful walk in F: held chords, a soft bell line and a quiet bass."""
    progression = [(53, 57, 60), (50, 53, 57), (46, 50, 53), (48, 52, 55)]  # F Dm Bb C
    melody = [(0, 4, 72), (4, 2, 69), (6, 2, 72), (8, 6, 74), (14, 2, 72),
              (16, 4, 70), (20, 2, 69), (22, 2, 65), (24, 6, 67), (30, 2, 69)]
    return theme(8.0, 60, 4, [
        (("pad", 0.5), chords(progression, 8)),
        (("bass", 0.55), roots(progression, 8, [(0, 7)])),
        (("bell", 0.4), melody),
    ], rng)


def story_rumble(rng):
    """The gate stirring at the slope's top: 2 s of low, slowly swelling noise over a deep falling hum."""
    track = silence(2.0)
    add(track, 0, noise(2.0, rng, attack=0.6, release=0.5, smooth=0.985), 1.0)
    add(track, 0, tone(2.0, 55, ((1, 1.0), (1.5, 0.3), (2, 0.2)), attack=0.4, release=0.6, glide_to=41), 0.5)
    return normalise(track, 0.7)


def story_chime(rng):
    """The gate opening in light: 1.5 s of three rising bell notes over a soft pad."""
    track = silence(1.5)
    for at, note in ((0.0, 76), (0.18, 81), (0.36, 88)):
        add(track, samples(at), INSTRUMENTS["bell"](1.5 - at - 0.01, midi(note), rng), 0.5)
    add(track, 0, INSTRUMENTS["pad"](1.49, midi(64), rng), 0.3)
    return normalise(track, 0.6)


def phrase(notes, seconds, instrument, peak=0.6):
    """Notes (start in seconds, length in seconds, MIDI note) of one instrument over a held pad, not looped."""
    def make(rng):
        track = silence(seconds)
        for at, length, note in notes:
            add(track, samples(at), INSTRUMENTS[instrument](length, midi(note), rng), 0.6)
            add(track, samples(at), INSTRUMENTS["pad"](length, midi(note - 12), rng), 0.3)
        return normalise(track, peak)
    return make


# The game-over phrase falls over three notes; the ending's rises over four.
GAMEOVER = phrase([(0.0, 0.9, 67), (0.8, 0.9, 63), (1.6, 1.35, 55)], 3.0, "lead")
VICTORY = phrase([(0.0, 0.7, 60), (0.6, 0.7, 64), (1.2, 0.7, 67), (1.8, 2.1, 72)], 4.0, "bell")


def ball_lightning(rng):
    """A seamless 2 s crackle loop: a low electric hum under bursts of bright sparks, each ending inside the loop."""
    seconds = 2.0
    track = silence(seconds)
    n = len(track)
    # Whole cycles only, so that the hum meets its start.
    for frequency, gain in ((60, 0.22), (120, 0.12), (180, 0.05)):
        for i in range(n):
            track[i] += gain * math.sin(TWO_PI * frequency * i / RATE)
    start = 0.0
    while True:
        start += rng.uniform(0.02, 0.11)
        length = rng.uniform(0.01, 0.05)
        if start + length > seconds - 0.01:
            break
        spark = noise(length, rng, attack=0.0005, decay=length / 3, bright=rng.random() < 0.6)
        add(track, samples(start), spark, rng.uniform(0.3, 1.0))
    return normalise(track, 0.45)


def homing(rng):
    """A rising chime: three bell notes climbing, the last one ringing out."""
    track = silence(0.6)
    for i, (start, note) in enumerate(((0.0, 880.0), (0.08, 1174.7), (0.16, 1568.0))):
        add(track, samples(start), tone(0.6 - start, note, BELL, attack=0.002, decay=0.12 + 0.08 * i), 0.6)
    add(track, 0, noise(0.02, rng, decay=0.005, bright=True), 0.1)
    return normalise(track, 0.55)


def hurry_up(rng):
    """An urgent alarm: two quick pairs of a high and a low square-ish beep, with a tick of noise on each."""
    track = silence(0.9)
    for pair in range(2):
        for i, frequency in enumerate((1318.5, 987.8)):
            start = pair * 0.42 + i * 0.16
            add(track, samples(start), tone(0.14, frequency, ((1, 1.0), (3, 0.3), (5, 0.12)), attack=0.004,
                                            release=0.03), 0.7)
            add(track, samples(start), noise(0.015, rng, decay=0.004, bright=True), 0.15)
    return normalise(track, 0.55)


def lightning_start(rng):
    """The spark gathering: a rising electric whine under a thickening crackle."""
    seconds = 0.5
    track = silence(seconds)
    add(track, 0, tone(seconds, 220, ((1, 1.0), (2, 0.4), (3, 0.2)), attack=0.2, release=0.05, glide_to=880), 0.35)
    start = 0.0
    while start < seconds - 0.03:
        start += rng.uniform(0.01, 0.05) * (1.0 - start / seconds * 0.7)
        add(track, samples(start), noise(0.012, rng, decay=0.004, bright=True), rng.uniform(0.1, 0.25 + start))
    return normalise(track, 0.5)


def lightning_flight(rng):
    """A seamless 1 s loop of the bolts in flight: a buzzing hum of whole cycles under sparks that end inside it."""
    seconds = 1.0
    track = silence(seconds)
    n = len(track)
    for frequency, gain in ((100, 0.2), (200, 0.1), (300, 0.06), (500, 0.03)):
        for i in range(n):
            track[i] += gain * math.sin(TWO_PI * frequency * i / RATE)
    start = 0.0
    while True:
        start += rng.uniform(0.015, 0.07)
        length = rng.uniform(0.008, 0.03)
        if start + length > seconds - 0.005:
            break
        add(track, samples(start), noise(length, rng, attack=0.0005, decay=length / 3, bright=True),
            rng.uniform(0.2, 0.7))
    return normalise(track, 0.4)


def lightning_hit(rng):
    """The strike landing: a sharp crack and a short low rumble."""
    track = silence(0.7)
    add(track, 0, noise(0.05, rng, attack=0.0005, decay=0.015, bright=True), 1.0)
    add(track, 0, noise(0.6, rng, attack=0.01, decay=0.2, smooth=0.8), 0.7)
    add(track, 0, tone(0.4, 90, ROUND, attack=0.002, decay=0.12, glide_to=50), 0.6)
    return normalise(track, 0.6)


# The bomb.


def bomb_start(rng):
    """The bomb going up: a fuse's hiss under a deep swell that rises to a bright chord."""
    seconds = 0.9
    track = silence(seconds)
    add(track, 0, noise(0.5, rng, attack=0.01, decay=0.3, bright=True), 0.25)
    add(track, 0, tone(0.8, 110, ROUND, attack=0.25, release=0.2, glide_to=220), 0.6)
    for frequency, at in ((523.3, 0.28), (659.3, 0.34), (784.0, 0.4)):
        add(track, samples(at), tone(seconds - at, frequency, ((1, 1.0), (2, 0.3)), attack=0.01, decay=0.25), 0.3)
    return normalise(track, 0.6)


def bomb_whoosh(rng):
    """One rocket leaving: a short airy rush whose pitch climbs."""
    seconds = 0.3
    track = noise(seconds, rng, attack=0.02, release=0.15, smooth=0.5)
    add(track, 0, tone(seconds, 300, ((1, 1.0), (2, 0.3)), attack=0.02, release=0.12, glide_to=900), 0.25)
    return normalise(track, 0.45)


def bomb_impact(rng):
    """A rocket bursting at its target: a pop, a bright crackle and a short low thump."""
    track = silence(0.5)
    add(track, 0, noise(0.03, rng, attack=0.0005, decay=0.01, bright=True), 1.0)
    add(track, 0, noise(0.4, rng, attack=0.005, decay=0.12, smooth=0.6), 0.5)
    add(track, 0, tone(0.3, 140, ROUND, attack=0.002, decay=0.08, glide_to=60), 0.7)
    return normalise(track, 0.55)


# The first boss.


def ombrask_whoosh(rng):
    """A seamless 1 s loop of rushing air whose brightness and loudness swell and fall once."""
    n = samples(1.0)
    track = []
    low = 0.0
    for i in range(n):
        phase = TWO_PI * i / n
        smooth = 0.75 - 0.2 * math.sin(phase)
        low = low * smooth + rng.uniform(-1.0, 1.0) * (1 - smooth)
        track.append(low * (0.65 - 0.35 * math.cos(phase)))
    return normalise(track, 0.45)


def ombrask_transform(rng):
    """A shimmering glide down and up again over a low swell."""
    track = tone(0.9, 330, ((1, 1.0), (1.5, 0.4), (2.02, 0.3)), attack=0.15, release=0.3, glide_to=165)
    add(track, 0, tone(0.9, 110, ((1, 1.0), (2, 0.3)), attack=0.3, release=0.3), 0.6)
    add(track, samples(0.3), noise(0.6, rng, attack=0.2, release=0.3, smooth=0.8), 0.5)
    return normalise(track, 0.6)


def ombrask_laser_prepare(rng):
    """A rising hum that gathers before the fan of needles."""
    track = tone(0.8, 180, ((1, 1.0), (2, 0.4), (3, 0.2)), attack=0.5, release=0.05, glide_to=720)
    add(track, 0, noise(0.8, rng, attack=0.6, release=0.05, smooth=0.6), 0.25)
    return normalise(track, 0.55)


def laser(rng):
    """A sharp falling zap."""
    track = tone(0.25, 1800, ((1, 1.0), (2.01, 0.3)), attack=0.002, release=0.08, glide_to=300)
    add(track, 0, noise(0.08, rng, decay=0.02, bright=True), 0.4)
    return normalise(track, 0.6)


def om_laser_start(rng):
    """A thin rising chirp as the magic circles begin to charge."""
    track = tone(0.5, 320, ((1, 1.0), (3, 0.25)), attack=0.05, release=0.12, glide_to=960)
    add(track, 0, noise(0.5, rng, attack=0.2, release=0.1, smooth=0.8), 0.15)
    return normalise(track, 0.5)


def om_lightning_pwrup(rng):
    """A buzzing swell while the lasers widen."""
    track = tone(2.0, 90, ((1, 1.0), (2, 0.6), (3, 0.35), (5, 0.15)), attack=1.5, release=0.1, glide_to=360)
    add(track, 0, noise(2.0, rng, attack=1.5, release=0.1, smooth=0.3, bright=True), 0.2)
    return normalise(track, 0.55)


def lightning_sound_3(rng):
    """The lasers' crackling hum, a one-second loop: whole cycles of 110 Hz under short bursts of noise."""
    track = tone(1.0, 110, ((1, 1.0), (2, 0.5), (4, 0.3), (6, 0.12)), attack=0.01, release=0.01)
    for start in (0.07, 0.31, 0.52, 0.78):
        add(track, samples(start), noise(0.06, rng, decay=0.02, bright=True), 0.35)
    return normalise(track, 0.5)


def wind_up(base):
    """A low rising growl before a male attack."""
    def make(rng):
        track = tone(0.6, base, ((1, 1.0), (2, 0.5), (3, 0.25)), attack=0.3, release=0.1, glide_to=base * 1.6)
        add(track, 0, noise(0.6, rng, attack=0.3, release=0.1, smooth=0.85), 0.5)
        return normalise(track, 0.6)
    return make


def wave_blip(frequency, seconds):
    """A short pulse for a wave leaving the boss."""
    def make(rng):
        track = tone(seconds, frequency, ((1, 1.0), (2, 0.25)), attack=0.002, release=seconds / 2, decay=seconds / 3)
        add(track, 0, noise(seconds / 2, rng, decay=seconds / 6, smooth=0.4), 0.3)
        return normalise(track, 0.5)
    return make


def final_wave(frequency):
    """The last wave's ringing chord."""
    def make(rng):
        track = tone(0.6, frequency, BELL, attack=0.003, release=0.2, decay=0.25)
        add(track, 0, tone(0.6, frequency * 1.5, BELL, attack=0.003, release=0.2, decay=0.25), 0.6)
        return normalise(track, 0.55)
    return make


def boss1(rng):
    """The first boss's 8 s loop: a driving minor progression under a restless lead."""
    progression = [(45, 48, 52), (41, 45, 48), (43, 46, 50), (40, 44, 47)]  # Am F Gm E
    melody = [(0, 1, 69), (1, 1, 72), (2, 2, 76), (4, 1, 74), (5, 1, 72), (6, 2, 69),
              (8, 1, 65), (9, 1, 69), (10, 2, 72), (12, 2, 70), (14, 2, 69),
              (16, 1, 67), (17, 1, 70), (18, 2, 74), (20, 2, 72), (22, 2, 70),
              (24, 2, 68), (26, 2, 71), (28, 4, 64)]
    return theme(8.0, 120, 4, [
        (("pad", 0.3), chords(progression, 16)),
        (("bass", 0.8), roots(progression, 16, [(2 * i, 1) for i in range(8)])),
        (("lead", 0.3), [(at * 2, length * 2 - 1, note) for at, length, note in melody]),
        (("kick", 0.6), every(16, 4, 1, 0)),
        (("hat", 0.16), every(32, 2, 1, 0, offset=1)),
    ], rng)


# The second boss's star.


def om_star_transform(rng):
    """The middle rolling into a ball: a low swell under a rising, rushing shimmer."""
    track = tone(1.0, 140, ((1, 1.0), (2, 0.35), (3.01, 0.15)), attack=0.35, release=0.3, glide_to=210)
    add(track, 0, noise(1.0, rng, attack=0.5, release=0.3, smooth=0.7), 0.45)
    add(track, samples(0.4), tone(0.6, 880, ((1, 0.5), (1.5, 0.25)), attack=0.2, release=0.3, glide_to=1320), 0.3)
    return normalise(track, 0.55)


def om_star_pwrup(rng):
    """The star growing: a bright chord gliding up with a crackle."""
    track = tone(0.8, 330, ((1, 1.0), (1.25, 0.5), (1.5, 0.4), (2, 0.2)), attack=0.1, release=0.25, glide_to=660)
    add(track, 0, noise(0.8, rng, attack=0.05, release=0.2, smooth=0.2, bright=True), 0.2)
    return normalise(track, 0.6)


def om_star_rotation(rng):
    """A seamless 1 s loop of the falling star: a humming whirr that beats four times, with a faint crackle."""
    n = samples(1.0)
    track = []
    for i in range(n):
        # Whole cycles in the loop, so that its end meets its start.
        whirr = math.sin(TWO_PI * 220 * i / n) + 0.4 * math.sin(TWO_PI * 443 * i / n)
        beat = 0.7 + 0.3 * math.cos(TWO_PI * 4 * i / n)
        track.append(whirr * beat + rng.uniform(-0.08, 0.08))
    return normalise(track, 0.45)


# The second boss's eyes, barrages and theme.


def om_c1_appear(rng):
    """An eye opening: a soft glassy bloom that rises a fifth."""
    track = tone(0.5, 520, ((1, 1.0), (2.01, 0.3), (3, 0.12)), attack=0.08, release=0.25, glide_to=780)
    add(track, 0, noise(0.3, rng, attack=0.05, release=0.2, smooth=0.85), 0.2)
    return normalise(track, 0.45)


def bullet_large(frequency):
    """A heavy orb leaving an eye: a thump with a short tonal tail."""
    def make(rng):
        track = tone(0.3, frequency, ((1, 1.0), (1.5, 0.35), (2, 0.2)), attack=0.002, release=0.12, decay=0.09,
                     glide_to=frequency * 0.6)
        add(track, 0, noise(0.12, rng, decay=0.03, smooth=0.5), 0.5)
        return normalise(track, 0.55)
    return make


def om_tb_start(rng):
    """A trap barrage's circles catching fire: a bright sweep down with a crackle."""
    track = tone(0.7, 1200, ((1, 1.0), (1.33, 0.4), (2, 0.2)), attack=0.02, release=0.3, glide_to=400)
    add(track, 0, noise(0.7, rng, attack=0.01, release=0.4, smooth=0.2, bright=True), 0.3)
    return normalise(track, 0.55)


def boss2(rng):
    """The second boss's 8 s loop: a slow, uneasy progression under a glassy arpeggio."""
    progression = [(50, 53, 57), (46, 50, 53), (48, 52, 55), (49, 52, 56)]  # Dm Bb C C#dim
    arpeggio = []
    for bar, chord in enumerate(progression):
        for step in range(8):
            arpeggio.append((bar * 16 + step * 2, 1, chord[(0, 1, 2, 1)[step % 4]] + 24))
    return theme(8.0, 120, 4, [
        (("pad", 0.35), chords(progression, 16)),
        (("bass", 0.7), roots(progression, 16, [(4 * i, 3) for i in range(4)])),
        (("lead", 0.22), arpeggio),
        (("kick", 0.5), every(8, 8, 1, 0)),
        (("hat", 0.12), every(16, 4, 1, 0, offset=2)),
    ], rng)


def misc_menu(rng):
    """A soft 1.5 s chime that loops without a click: whole cycles of two bell partials under a slow swell."""
    seconds = 1.5
    track = silence(seconds)
    n = len(track)
    # Frequencies with a whole number of cycles in the loop, so that its end meets its start.
    for cycles, gain in ((660, 0.35), (990, 0.2), (1320, 0.08)):
        for i in range(n):
            swell = 0.75 + 0.25 * math.sin(TWO_PI * 2 * i / n)
            track[i] += gain * swell * math.sin(TWO_PI * cycles * i / n)
    for i in range(n):
        track[i] += rng.uniform(-0.004, 0.004)
    return normalise(track, 0.4)


# Names as the resource lists give them ("sounds/" + name), with their makers and noise seeds.
SOUNDS = (
    ("ball_hit", ball_hit, 1),
    ("pad_hit", pad_hit, 2),
    ("click", click, 3),
    ("click2", click2, 4),
    ("pause", two_notes(659.3, 493.9), 5),
    ("unpause", two_notes(493.9, 659.3), 6),
    ("bonus/2", bonus, 7),
    ("broken_glass", broken_glass, 8),
    ("graze", graze, 9),
    ("card_hit", card_hit, 10),
    ("burst", burst, 19),
    ("footstep", footsteps(0.6), 16),
    ("footstep_slow", footsteps(0.9), 17),
    ("typing", typing, 18),
    ("slide_kick_main", slide_kick_main, 20),
    ("bullet", bullet, 25),
    ("swing1", swing(500, 1400, 0.16), 21),
    ("swing2", swing(350, 1100, 0.24), 22),
    ("death1", hurt(620, 240, 0.35), 23),
    ("death2", hurt(440, 330, 0.5), 24),
    ("card_hit2", card_hit2, 26),
    ("gameover", GAMEOVER, 27),
    ("victory", VICTORY, 28),
    ("got_bonus", got_bonus, 29),
    ("got_extra_bonus", got_extra_bonus, 30),
    ("turret_fire", turret_fire, 31),
    ("portal_in", portal(True), 100),
    ("portal_out", portal(False), 101),
    ("ball_lightning", ball_lightning, 70),
    ("homing", homing, 71),
    ("hurry_up", hurry_up, 110),
    ("lightning_start", lightning_start, 111),
    ("lightning_flight", lightning_flight, 112),
    ("lightning_hit", lightning_hit, 113),
    ("misc_menu", misc_menu, 60),
    ("themes/title", title, 11),
    ("themes/act1", act1, 12),
    ("themes/act2", act2, 13),
    ("themes/level1", level1, 14),
    ("themes/act_complete", act_complete, 15),
    ("themes/story", story, 120),
    ("story/rumble", story_rumble, 121),
    ("story/chime", story_chime, 122),
    ("ombrask_whoosh", ombrask_whoosh, 32),
    ("ombrask_transform", ombrask_transform, 33),
    ("ombrask_laser_prepare", ombrask_laser_prepare, 34),
    ("laser", laser, 35),
    ("ombrask_ci_atk_wd", wind_up(70), 36),
    ("ombrask_ci_atk_b", wave_blip(880, 0.12), 37),
    ("ombrask_ci_atk_fa", final_wave(523.3), 38),
    ("ombrask_ci_atk_wa", wave_blip(440, 0.2), 39),
    ("ombrask_fi_atk_wd", wind_up(55), 40),
    ("ombrask_fi_atk_b", wave_blip(990, 0.1), 41),
    ("ombrask_fi_atk_fa", final_wave(392.0), 42),
    ("ombrask_fi_atk_wa", wave_blip(330, 0.22), 43),
    ("themes/boss1", boss1, 44),
    ("bomb_start", bomb_start, 45),
    ("bomb_whoosh", bomb_whoosh, 46),
    ("bomb_impact", bomb_impact, 47),
    ("om_laser_start", om_laser_start, 82),
    ("om_lightning_pwrup", om_lightning_pwrup, 83),
    ("lightning_sound_3", lightning_sound_3, 84),
    ("om_star_transform", om_star_transform, 86),
    ("om_star_pwrup", om_star_pwrup, 87),
    ("om_star_rotation", om_star_rotation, 88),
    ("om_c1_appear", om_c1_appear, 53),
    ("bullet_large_1", bullet_large(150), 54),
    ("bullet_large_2", bullet_large(190), 55),
    ("bullet_large_3", bullet_large(240), 56),
    ("om_tb_start", om_tb_start, 57),
    ("themes/boss2", boss2, 58),
)


def main(argv):
    if len(argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    out = Path(argv[1])
    written = set()
    for name, make, seed in SOUNDS:
        path = out / SOUND_FOLDER / (name + ".wav")
        write_wav(path, make(random.Random(seed)))
        written.add(path)
    # Files left from an earlier table would be staged as if they were still made.
    for old in sorted((out / SOUND_FOLDER).rglob("*")):
        if old.is_file() and old not in written:
            old.unlink()
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
