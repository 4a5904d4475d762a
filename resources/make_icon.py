#!/usr/bin/env python3
"""Writes pictoclip.ico from pictoclip.xpm, for the Windows build: the 32 x 32
picture itself in 16 colours with a transparency mask, and renderings of it
at 16, 24, 48 and 256 pixels (whole multiples sharp, the others smoothed) in
full colour, the largest as PNG, as Windows keeps it. Run it again after
changing the XPM."""
import re
import struct
import sys
import zlib
from pathlib import Path

# The Windows 16-colour palette, so that the icon's colours are its own.
PALETTE = [0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0xC0C0C0,
           0x808080, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF]
SIZES = [16, 24, 32, 48, 256]


def read_xpm(path):
    """Returns the rows of the picture, each pixel an RGB number or None."""
    rows = re.findall(r'"([^"]*)"', path.read_text())
    width, height, ncolors, cpp = map(int, rows[0].split())
    colors = {}
    for line in rows[1:1 + ncolors]:
        key, value = line[:cpp], line[cpp:].split()[-1]
        colors[key] = None if value.lower() == 'none' else int(value.lstrip('#'), 16)
    return [[colors[row[x * cpp:(x + 1) * cpp]] for x in range(width)]
            for row in rows[1 + ncolors:1 + ncolors + height]]


def scaled(pixels, size):
    """The picture at size x size as (r, g, b, a) rows: each target pixel the
    average of the source area it covers, weighted by coverage and alpha."""
    source = len(pixels)
    step = source / size
    out = []
    for ty in range(size):
        row = []
        for tx in range(size):
            total = [0.0, 0.0, 0.0, 0.0]
            y0, y1 = ty * step, (ty + 1) * step
            x0, x1 = tx * step, (tx + 1) * step
            for sy in range(int(y0), min(source, int(-(-y1 // 1)))):
                wy = min(y1, sy + 1) - max(y0, sy)
                for sx in range(int(x0), min(source, int(-(-x1 // 1)))):
                    rgb = pixels[sy][sx]
                    if rgb is None:
                        continue
                    w = wy * (min(x1, sx + 1) - max(x0, sx))
                    total[0] += w * (rgb >> 16)
                    total[1] += w * ((rgb >> 8) & 0xFF)
                    total[2] += w * (rgb & 0xFF)
                    total[3] += w
            alpha = total[3] / (step * step)
            if total[3] == 0:
                row.append((0, 0, 0, 0))
            else:
                row.append(tuple(round(c / total[3]) for c in total[:3]) + (round(alpha * 255),))
        out.append(row)
    return out


def bmp_16_colours(pixels):
    """The icon image of the 16-colour picture: header, palette, pixels, mask."""
    size = len(pixels)
    xor_stride = (size * 4 + 31) // 32 * 4
    and_stride = (size + 31) // 32 * 4
    xor, mask = bytearray(), bytearray()
    for row in reversed(pixels):  # bitmaps are stored bottom-up
        line, bits = bytearray(xor_stride), bytearray(and_stride)
        for x, rgb in enumerate(row):
            index = 0 if rgb is None else PALETTE.index(rgb)
            line[x // 2] |= index << (4 if x % 2 == 0 else 0)
            if rgb is None:
                bits[x // 8] |= 0x80 >> (x % 8)
        xor += line
        mask += bits
    image = struct.pack('<IiiHHIIiiII', 40, size, size * 2, 1, 4, 0, len(xor) + len(mask),
                        0, 0, 16, 0)
    image += b''.join(struct.pack('<BBBB', c & 0xFF, (c >> 8) & 0xFF, c >> 16, 0) for c in PALETTE)
    return image + xor + mask, 16, 4


def bmp_full_colour(rgba):
    """The icon image of a rendering in 32-bit colour with alpha, and its mask."""
    size = len(rgba)
    and_stride = (size + 31) // 32 * 4
    xor, mask = bytearray(), bytearray()
    for row in reversed(rgba):
        bits = bytearray(and_stride)
        for x, (r, g, b, a) in enumerate(row):
            xor += struct.pack('<BBBB', b, g, r, a)
            if a == 0:
                bits[x // 8] |= 0x80 >> (x % 8)
        mask += bits
    header = struct.pack('<IiiHHIIiiII', 40, size, size * 2, 1, 32, 0, len(xor) + len(mask),
                         0, 0, 0, 0)
    return header + xor + mask, 0, 32


def png(rgba):
    """A rendering as a PNG file (RGBA, 8 bits a channel)."""
    size = len(rgba)
    raw = b''.join(b'\0' + bytes(c for pixel in row for c in pixel) for row in rgba)

    def chunk(kind, data):
        return (struct.pack('>I', len(data)) + kind + data +
                struct.pack('>I', zlib.crc32(kind + data) & 0xFFFFFFFF))
    return (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', size, size, 8, 6, 0, 0, 0)) +
            chunk(b'IDAT', zlib.compress(raw, 9)) + chunk(b'IEND', b'')), 0, 32


def write_ico(pixels, path):
    # The 32 x 32 picture first: readers that take one image take it.
    images = [(32, bmp_16_colours(pixels))]
    for size in SIZES:
        if size == 32:
            continue
        rgba = scaled(pixels, size)
        images.append((size, png(rgba) if size == 256 else bmp_full_colour(rgba)))
    offset = 6 + 16 * len(images)
    directory, data = struct.pack('<HHH', 0, 1, len(images)), b''
    for size, (image, colours, bits) in images:
        directory += struct.pack('<BBBBHHII', size % 256, size % 256, colours, 0, 1, bits,
                                 len(image), offset + len(data))
        data += image
    path.write_bytes(directory + data)


if __name__ == '__main__':
    here = Path(sys.argv[0]).resolve().parent
    write_ico(read_xpm(here / 'pictoclip.xpm'), here / 'pictoclip.ico')
