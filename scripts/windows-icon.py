#!/usr/bin/env python3
"""Draws the program's icon for Windows, vistrel.ico, from packaging/linux/vistrel.svg.

    python3 scripts/windows-icon.py SVG ICO

The picture is made of rectangles only (rounded ones, and the display's dots as paths of small
squares: "M x y h w v h h -w z"), so a few lines draw it without an SVG library. Each size is drawn
four times finer and averaged down, and stored as a PNG image in the .ico (Windows Vista and
later read those).
"""
import re
import struct
import sys
import zlib

SIZES = (16, 24, 32, 48, 64, 256)
FINE = 4  # drawn FINE x FINE times finer, then averaged


def number(text):
    return float(text)


def shapes_of(svg):
    """(x, y, width, height, radius, (r, g, b)) in the picture's 128-unit space, in drawing order."""
    view = re.search(r'viewBox="0 0 ([0-9.]+) ([0-9.]+)"', svg)
    extent = number(view.group(1)) if view else 128.0
    shapes = []
    for element in re.finditer(r"<(rect|path)\b([^>]*)/>", svg):
        kind, attributes = element.groups()
        values = dict(re.findall(r'([a-z]+)="([^"]*)"', attributes))
        colour = values["fill"].lstrip("#")
        rgb = tuple(int(colour[i:i + 2], 16) for i in (0, 2, 4))
        if kind == "rect":
            shapes.append((number(values["x"]), number(values["y"]), number(values["width"]),
                           number(values["height"]), number(values.get("rx", "0")), rgb))
            continue
        for x, y, w, h in re.findall(
                r"M([-0-9.]+) ([-0-9.]+)h([-0-9.]+)v([-0-9.]+)h[-0-9.]+z", values["d"]):
            shapes.append((number(x), number(y), number(w), number(h), 0.0, rgb))
    return extent, shapes


def draw(extent, shapes, size):
    """The picture at size x size pixels: rows of (r, g, b, a) tuples."""
    fine = size * FINE
    scale = fine / extent
    # One colour index per fine point; 0 is transparent (the picture has a few colours).
    palette = [None]
    grid = [bytearray(fine) for _ in range(fine)]
    for x, y, w, h, radius, rgb in shapes:
        if rgb not in palette:
            palette.append(rgb)
        index = palette.index(rgb)
        left, top = x * scale, y * scale
        right, bottom = (x + w) * scale, (y + h) * scale
        r = radius * scale
        for row in range(max(0, int(top)), min(fine, int(bottom + 0.999))):
            centre_y = row + 0.5
            if centre_y < top or centre_y >= bottom:
                continue
            inset = 0.0
            # In a rounded corner the row is shorter by what the circle leaves out.
            dy = max(top + r - centre_y, centre_y - (bottom - r), 0.0)
            if dy > 0:
                inset = r - (max(r * r - dy * dy, 0.0)) ** 0.5
            start = max(0, int(left + inset + 0.5))
            end = min(fine, int(right - inset + 0.5))
            if end > start:
                grid[row][start:end] = bytes([index]) * (end - start)
    pixels = []
    for y in range(size):
        line = []
        for x in range(size):
            red = green = blue = count = 0
            for fy in range(y * FINE, y * FINE + FINE):
                for value in grid[fy][x * FINE:x * FINE + FINE]:
                    if value:
                        r, g, b = palette[value]
                        red, green, blue, count = red + r, green + g, blue + b, count + 1
            if count:
                line.append((red // count, green // count, blue // count,
                             count * 255 // (FINE * FINE)))
            else:
                line.append((0, 0, 0, 0))
        pixels.append(line)
    return pixels


def png(pixels):
    size = len(pixels)
    raw = b"".join(b"\0" + bytes(c for pixel in line for c in pixel) for line in pixels)

    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data +
                struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def ico(images):
    header = struct.pack("<HHH", 0, 1, len(images))
    offset = len(header) + 16 * len(images)
    entries, data = b"", b""
    for size, image in images:
        side = 0 if size >= 256 else size  # 0 stands for 256
        entries += struct.pack("<BBBBHHII", side, side, 0, 0, 1, 32, len(image), offset + len(data))
        data += image
    return header + entries + data


def main():
    svg_path, ico_path = sys.argv[1], sys.argv[2]
    with open(svg_path, encoding="utf-8") as file:
        extent, shapes = shapes_of(file.read())
    images = [(size, png(draw(extent, shapes, size))) for size in SIZES]
    with open(ico_path, "wb") as file:
        file.write(ico(images))


if __name__ == "__main__":
    main()
