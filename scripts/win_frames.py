#!/usr/bin/env python3
"""Writes the win-animation frames of the machines' symbols from their still pictures.

A frame is the still symbol with a pulse behind it, in the machine's own colours: frame 1 a soft
glow, frame 2 rays and two sparkles, frame 3 longer rays, a hot core and six sparkles. The frames
written are the ones the machine files name (a symbol's "animation", next to its "sprite"), for
the machines whose art folder has a style below; the frames of the first machine are drawn by hand.

Usage: win_frames.py [--check]
  --check writes nothing and fails, naming the file, when a frame on disk is not what would be written.
"""

import json
import math
import re
import sys
from dataclasses import dataclass
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
ART = ROOT / "assets" / "art"
MACHINES = ROOT / "assets" / "machines"

# Sparkle outlines on a box from -1 to 1, centred on the sparkle.
TWINKLE = "M0 -1 Q0.16 -0.16 1 0 Q0.16 0.16 0 1 Q-0.16 0.16 -1 0 Q-0.16 -0.16 0 -1 Z"
LONG_TWINKLE = "M0 -1.35 Q0.1 -0.1 0.8 0 Q0.1 0.1 0 1.35 Q-0.1 0.1 -0.8 0 Q-0.1 -0.1 0 -1.35 Z"
HEART = ("M0 0.9 C-0.5 0.5 -1 0.2 -1 -0.3 C-1 -0.7 -0.7 -0.95 -0.4 -0.95 C-0.2 -0.95 -0.05 -0.8 0 -0.6 "
         "C0.05 -0.8 0.2 -0.95 0.4 -0.95 C0.7 -0.95 1 -0.7 1 -0.3 C1 0.2 0.5 0.5 0 0.9 Z")
LOZENGE = "M0 -1.1 L0.6 0 L0 1.1 L-0.6 0 Z"


def number(value):
    text = f"{value:.2f}".rstrip("0").rstrip(".")
    return "0" if text in ("", "-0") else text


def star_outline(points=5, inner=0.45):
    corners = []
    for i in range(points * 2):
        angle = math.radians(-90 + i * 180 / points)
        radius = 1 if i % 2 == 0 else inner
        corners.append(f"{number(radius * math.cos(angle))} {number(radius * math.sin(angle))}")
    return "M" + " L".join(corners) + " Z"


@dataclass(frozen=True)
class Style:
    glow: str  # the pulse behind the symbol
    rays: tuple  # ray colours, taken in turn round the circle
    spark_fill: str
    spark_line: str
    spark: str  # the sparkle's outline (see TWINKLE)


STYLES = {
    "cherry_nights": Style("#ff4f93", ("#ff8fb1",), "#ffe4ee", "#c81e5a", HEART),
    "bar_royale": Style("#ffd45a", ("#fff1a8", "#3fe0a0"), "#fff6dc", "#8a6418", LOZENGE),
    "lucky_sevens": Style("#ff3b3b", ("#ff3b3b", "#3b7bff"), "#ffffff", "#0d1330", star_outline()),
    "star_jackpot": Style("#9fe8ff", ("#c9a6ff", "#9fe8ff"), "#ffffff", "#5a3ab0", LONG_TWINKLE),
}

CENTRE = (100, 102)


@dataclass(frozen=True)
class Pulse:
    glow_radius: float
    glow_strength: float
    rays: int  # 0: no rays
    ray_length: float
    ray_turn: float  # degrees the first ray is turned from three o'clock
    core: bool  # a white-hot heart to the glow
    sparks: tuple  # (x, y, radius) of each sparkle


PULSES = (
    Pulse(80, 0.7, 0, 0, 0, False, ()),
    Pulse(90, 0.85, 12, 92, 0, False, ((40, 44, 9), (160, 154, 8))),
    Pulse(97, 1.0, 16, 99, 11.25, True,
          ((36, 38, 13), (166, 42, 9), (162, 160, 12), (38, 164, 8), (174, 100, 6), (26, 98, 6))),
)


def ray_polygons(pulse):
    cx, cy = CENTRE
    half = math.radians(180 / pulse.rays / 2)
    for i in range(pulse.rays):
        angle = math.radians(pulse.ray_turn + i * 360 / pulse.rays)
        ends = [(cx + pulse.ray_length * math.cos(angle + d), cy + pulse.ray_length * math.sin(angle + d))
                for d in (-half, half)]
        yield i, f"{cx},{cy} " + " ".join(f"{number(x)},{number(y)}" for x, y in ends)


def radial(gid, radius, colour, stops):
    cx, cy = CENTRE
    parts = "".join(f'<stop offset="{number(at)}" stop-color="{colour}"'
                    + ("" if alpha >= 1 else f' stop-opacity="{number(alpha)}"') + "/>" for at, alpha in stops)
    return (f'<radialGradient id="{gid}" gradientUnits="userSpaceOnUse" cx="{cx}" cy="{cy}" '
            f'r="{number(radius)}">{parts}</radialGradient>')


def pulse_layers(style, pulse):
    """The gradients, the layers behind the symbol and the sparkles in front of it."""
    defs, behind, front = [], [], []
    cx, cy = CENTRE
    if pulse.rays:
        for i, colour in enumerate(style.rays):
            defs.append(radial(f"winRay{i}", pulse.ray_length, colour,
                               ((0, 0.8 * pulse.glow_strength), (0.55, 0.48 * pulse.glow_strength), (1, 0))))
        for i, points in ray_polygons(pulse):
            behind.append(f'<polygon points="{points}" fill="url(#winRay{i % len(style.rays)})"/>')
    radius = pulse.glow_radius
    defs.append(radial("winGlow", radius, style.glow,
                       ((0, pulse.glow_strength), (0.5, 0.6 * pulse.glow_strength), (1, 0))))
    behind.append(f'<circle cx="{cx}" cy="{cy}" r="{number(radius)}" fill="url(#winGlow)"/>')
    if pulse.core:
        defs.append(radial("winCore", 60, "#ffffff", ((0, 0.75), (0.5, 0.35), (1, 0))))
        behind.append(f'<circle cx="{cx}" cy="{cy}" r="60" fill="url(#winCore)"/>')
    for x, y, size in pulse.sparks:
        front.append(f'<circle cx="{x}" cy="{y}" r="{number(size * 0.7)}" fill="{style.glow}" opacity="0.35"/>')
        front.append(f'<path d="{style.spark}" fill="{style.spark_fill}" stroke="{style.spark_line}" '
                     f'stroke-width="{number(1.2 / size)}" stroke-linejoin="round" '
                     f'transform="translate({x} {y}) scale({size})"/>')
    return defs, behind, front


SVG_PARTS = re.compile(r"^(?P<head><svg[^>]*>)\s*(?:<!--.*?-->\s*)?(?:<defs>(?P<defs>.*?)</defs>\s*)?"
                       r"(?P<body>.*)</svg>\s*$", re.S)


def frame_of(still_path, still_name, style, number_in_turn):
    text = still_path.read_text()
    parts = SVG_PARTS.match(text)
    if not parts:
        raise ValueError(f"{still_path}: not an <svg> with an optional comment, <defs> and shapes")
    if 'id="win' in text:
        raise ValueError(f'{still_path}: ids starting with "win" are the frames\' own')
    defs, behind, front = pulse_layers(style, PULSES[number_in_turn - 1])
    still_defs = [parts["defs"].strip("\n")] if parts["defs"] else []
    notice = (f"<!-- Win frame {number_in_turn} of {still_name}, written by scripts/win_frames.py from the still "
              "picture: change the still or the script, not this file. -->")
    lines = [parts["head"], notice, "<defs>", *defs, *still_defs, "</defs>",
             *behind, parts["body"].strip("\n"), *front, "</svg>"]
    return "\n".join(lines) + "\n"


def frames_to_write():
    """(frame path, its text) for every frame a machine file names in a styled art folder."""
    for machine_file in sorted(MACHINES.glob("*.json")):
        for symbol in json.loads(machine_file.read_text())["symbols"]:
            folder = Path(symbol["sprite"]).parent
            if folder.parent.name != "machines" or folder.name not in STYLES:
                continue
            frames = symbol.get("animation", [])
            if len(frames) != len(PULSES):
                raise ValueError(f"{machine_file.name}: {symbol['name']} has {len(frames)} frames, "
                                 f"not {len(PULSES)}")
            for i, frame in enumerate(frames, start=1):
                yield ART / frame, frame_of(ART / symbol["sprite"], symbol["sprite"], STYLES[folder.name], i)


def main(argv):
    check = argv[1:] == ["--check"]
    if argv[1:] and not check:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    stale = []
    for path, text in frames_to_write():
        if check:
            if not path.exists() or path.read_text() != text:
                stale.append(path.relative_to(ROOT))
        elif not path.exists() or path.read_text() != text:
            path.write_text(text)
    for path in stale:
        print(f"win_frames: {path} is not what scripts/win_frames.py writes; run it", file=sys.stderr)
    return 1 if stale else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
