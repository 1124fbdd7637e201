"""favicon.py -- the site's icon: the program's window icon (the rows of characters and the three
colours that display.h draws it from), each pixel doubled, as a 32x32 PNG.

usage: python3 favicon.py DISPLAY_H OUT_PNG"""

import re
import struct
import sys
import zlib

SCALE = 2


def icon_of(source):
    """The icon's rows of palette indices and its palette, as display.h states them: '.' is
    colour 0, '#' colour 1 and 'K' colour 2."""
    rows_text = re.search(r"display_icon_rows\[\d+\] = \{(.*?)\};", source, re.S)
    colours_text = re.search(r"display_icon_colors\[3\]\[3\] = \{(.*?)\};", source)
    if not rows_text or not colours_text:
        raise ValueError("no icon_rows or icon colours in it")
    rows = [[".#K".index(c) for c in row] for row in re.findall(r'"([.#K]+)"', rows_text.group(1))]
    colours = [tuple(int(v) for v in c.split(",")[:3])
               for c in re.findall(r"\{(\d+, *\d+, *\d+)\}", colours_text.group(1))]
    if not rows or len(colours) != 3 or any(len(row) != len(rows) for row in rows):
        raise ValueError("the icon is not square rows of '.', '#' and 'K' with three colours")
    return rows, colours


def png(rows, colours):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    size = len(rows) * SCALE
    lines = b""
    for row in rows:
        line = b"\0" + b"".join(bytes(colours[i]) * SCALE for i in row)   # filter type 0
        lines += line * SCALE
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(lines, 9)) + chunk(b"IEND", b""))


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: python3 favicon.py DISPLAY_CPP OUT_PNG")
    source_path, out_path = sys.argv[1:]
    try:
        with open(source_path) as f:
            rows, colours = icon_of(f.read())
    except (OSError, ValueError) as e:
        sys.exit("favicon.py: cannot read the window icon from %s: %s" % (source_path, e))
    with open(out_path, "wb") as f:
        f.write(png(rows, colours))


if __name__ == "__main__":
    main()
