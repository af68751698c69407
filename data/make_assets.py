#!/usr/bin/env python3
"""Writes the pictures the brush presets use as shapes: the leaf of the leaf
texture preset and the anti-aliased disc of the round presets (the chalk grain
is an image script, grains/chalk.isl). Deterministic; run it after changing it
and commit the PNG files it writes next to this script."""
import math
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))


def write_grey_png(path, width, height, pixels):
    """pixels: list of rows, each a list of 0..255 values."""
    raw = b"".join(b"\x00" + bytes(row) for row in pixels)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 0, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 9))
    png += chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


def leaf_shape(size=64):
    """A pointed leaf, white (full coverage) on black, tilted 30 degrees."""
    rows = []
    a = math.radians(30)
    c, s = math.cos(a), math.sin(a)
    for y in range(size):
        row = []
        for x in range(size):
            u = ((x + 0.5 - size / 2) * c + (y + 0.5 - size / 2) * s) / (size * 0.46)
            v = (-(x + 0.5 - size / 2) * s + (y + 0.5 - size / 2) * c) / (size * 0.46)
            # Width of the leaf at u: zero at both tips.
            half = 0.42 * (1 - u * u) * (1 + 0.25 * u) if abs(u) < 1 else 0
            d = abs(v) - half
            value = 255 if d < -0.04 else (0 if d > 0.02 else int(255 * (0.02 - d) / 0.06))
            # A darker middle vein.
            if abs(v) < 0.02 and abs(u) < 0.8:
                value = value * 2 // 3
            row.append(value)
        rows.append(row)
    return rows


def round_shape(size=512, sub=8):
    """A white disc filling the square, on black, each pixel's grey its exact
    share inside the circle (sub x sub samples where the edge crosses it). The
    engine shrinks it by area averaging to the dab's size, so every dab has an
    edge a pixel wide at any size."""
    r = size / 2
    rows = []
    for y in range(size):
        row = []
        for x in range(size):
            # Nearest and farthest distances of the pixel square from the centre.
            dx0, dx1 = sorted((abs(x - r), abs(x + 1 - r)))
            dy0, dy1 = sorted((abs(y - r), abs(y + 1 - r)))
            if x <= r < x + 1:
                dx0 = 0
            if y <= r < y + 1:
                dy0 = 0
            if dx1 * dx1 + dy1 * dy1 <= r * r:
                row.append(255)
            elif dx0 * dx0 + dy0 * dy0 >= r * r:
                row.append(0)
            else:
                inside = 0
                for j in range(sub):
                    for i in range(sub):
                        px = x + (i + 0.5) / sub - r
                        py = y + (j + 0.5) / sub - r
                        inside += px * px + py * py <= r * r
                row.append((inside * 255 + sub * sub // 2) // (sub * sub))
        rows.append(row)
    return rows


if __name__ == "__main__":
    write_grey_png(os.path.join(HERE, "shapes", "leaf.png"), 64, 64, leaf_shape())
    write_grey_png(os.path.join(HERE, "shapes", "round.png"), 512, 512, round_shape())
