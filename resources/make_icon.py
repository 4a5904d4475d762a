#!/usr/bin/env python3
"""Writes pictoclip.ico (32 x 32, 16 colours, with a transparency mask) from
pictoclip.xpm, for the Windows build. Run it again after changing the XPM."""
import re
import struct
import sys
from pathlib import Path

# The Windows 16-colour palette, so that the icon's colours are its own.
PALETTE = [0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0xC0C0C0,
           0x808080, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF]


def read_xpm(path):
    rows = re.findall(r'"([^"]*)"', path.read_text())
    width, height, ncolors, cpp = map(int, rows[0].split())
    colors = {}
    for line in rows[1:1 + ncolors]:
        key, value = line[:cpp], line[cpp:].split()[-1]
        colors[key] = None if value.lower() == 'none' else int(value.lstrip('#'), 16)
    pixels = [[colors[row[x * cpp:(x + 1) * cpp]] for x in range(width)]
              for row in rows[1 + ncolors:1 + ncolors + height]]
    return width, height, pixels


def write_ico(width, height, pixels, path):
    xor_stride = (width * 4 + 31) // 32 * 4
    and_stride = (width + 31) // 32 * 4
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
    image = struct.pack('<IiiHHIIiiII', 40, width, height * 2, 1, 4, 0, len(xor) + len(mask),
                        0, 0, 16, 0)
    image += b''.join(struct.pack('<BBBB', c & 0xFF, (c >> 8) & 0xFF, c >> 16, 0) for c in PALETTE)
    image += xor + mask
    header = struct.pack('<HHH', 0, 1, 1)
    entry = struct.pack('<BBBBHHII', width, height, 16, 0, 1, 4, len(image), 6 + 16)
    path.write_bytes(header + entry + image)


if __name__ == '__main__':
    here = Path(sys.argv[0]).resolve().parent
    write_ico(*read_xpm(here / 'pictoclip.xpm'), here / 'pictoclip.ico')
