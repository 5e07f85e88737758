#!/usr/bin/env python3
"""Checks map frames drawn after a merge against those drawn before it.

Usage: merged_lines_check.py BEFORE_DIR AFTER_DIR CENTRE FRAME:RANGE_FACTOR,... SPLIT BOX...

BEFORE_DIR and AFTER_DIR hold frame-NNNN.png as tolvern-host writes them,
drawn at the same place with the same clicks, before and after lines were
merged into the coast. CENTRE is the own position as LAT,LON. Each
FRAME:RANGE_FACTOR names a frame and the map's range factor in it (5 at the
widest range, halved by each click). SPLIT is the longitude the first BOX
is drawn across (180), each BOX W/E/S/N in degrees, east of 180 written as
above 180: the merged lines.

Every pixel that differs between the two frames must lie in the picture of
a BOX (a line drawn the long way round runs out of it across the map), and
the first box must hold changed pixels on both sides of SPLIT wherever
each side is wider than a column (the half beyond it is missing when its
copies are). Prints one line per fault and
exits 1 when there is any; standard library only.
"""
import struct
import sys
import zlib

PIXELS_TO_EDGE = 100.0
RANGE_MARGIN = 0.004999999888241291  # the display's single-precision 0.005, widened
CENTRE_PIXEL = 100
SLACK = 2  # pixels around a box that a line along its edge may touch


def read_png(path):
    """The pixels of an 8-bit RGB or RGBA PNG as rows of (r, g, b) tuples."""
    with open(path, "rb") as file:
        data = file.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError(path + ": not a PNG")
    position = 8
    width = height = colour_type = None
    compressed = b""
    while position < len(data):
        length, kind = struct.unpack(">I4s", data[position:position + 8])
        body = data[position + 8:position + 8 + length]
        position += 12 + length
        if kind == b"IHDR":
            width, height, depth, colour_type, _, _, interlace = struct.unpack(">IIBBBBB", body)
            if depth != 8 or colour_type not in (2, 6) or interlace != 0:
                raise ValueError(path + ": not an 8-bit RGB or RGBA PNG without interlace")
        elif kind == b"IDAT":
            compressed += body
        elif kind == b"IEND":
            break
    channels = 3 if colour_type == 2 else 4
    raw = zlib.decompress(compressed)
    stride = width * channels
    rows = []
    previous = bytearray(stride)
    offset = 0
    for _ in range(height):
        kind = raw[offset]
        line = bytearray(raw[offset + 1:offset + 1 + stride])
        offset += 1 + stride
        for i in range(stride):
            left = line[i - channels] if i >= channels else 0
            up = previous[i]
            up_left = previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + left) & 0xFF
            elif kind == 2:
                line[i] = (line[i] + up) & 0xFF
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 0xFF
            elif kind == 4:
                estimate = left + up - up_left
                pa, pb, pc = abs(estimate - left), abs(estimate - up), abs(estimate - up_left)
                predictor = left if pa <= pb and pa <= pc else (up if pb <= pc else up_left)
                line[i] = (line[i] + predictor) & 0xFF
        rows.append([tuple(line[x * channels:x * channels + 3]) for x in range(width)])
        previous = line
    return rows


def main(arguments):
    if len(arguments) < 5:
        sys.stderr.write(__doc__)
        return 2
    before_dir, after_dir, centre_text, frames_text, split_text = arguments[:5]
    centre_lat, centre_lon = (float(value) for value in centre_text.split(","))
    split = float(split_text)
    boxes = [tuple(float(value) for value in box.split("/")) for box in arguments[5:]]
    faults = []
    for item in frames_text.split(","):
        frame_text, factor_text = item.split(":")
        scale = PIXELS_TO_EDGE / (float(factor_text) + RANGE_MARGIN)
        name = "frame-%04d.png" % int(frame_text)

        def column(lon):
            return CENTRE_PIXEL + int(scale * (lon - centre_lon))

        def row(lat):
            return CENTRE_PIXEL - int(scale * (lat - centre_lat))

        rectangles = [(column(w) - SLACK, column(e) + SLACK, row(n) - SLACK, row(s) + SLACK) for w, e, s, n in boxes]
        split_column = column(split)
        before = read_png(before_dir + "/" + name)
        after = read_png(after_dir + "/" + name)
        stray = []
        west = east = 0
        for y, (old_row, new_row) in enumerate(zip(before, after)):
            for x, (old, new) in enumerate(zip(old_row, new_row)):
                if old == new:
                    continue
                inside = [left <= x <= right and top <= y <= bottom for left, right, top, bottom in rectangles]
                if not any(inside):
                    stray.append((x, y))
                elif inside[0]:
                    west += 1 if x < split_column else 0
                    east += 1 if x > split_column else 0
        if stray:
            columns = sorted({x for x, _ in stray})
            faults.append("%s: %d changed pixels outside the merged lines' boxes, in columns %d to %d (e.g. %s): "
                          "a line across the map" % (name, len(stray), columns[0], columns[-1], stray[:3]))
        # A half narrower than two columns is drawn on the split column
        # itself, which both sides share.
        west_wide = column(boxes[0][0]) < split_column - 1
        east_wide = column(boxes[0][1]) > split_column + 1
        if (west_wide and west == 0) or (east_wide and east == 0):
            faults.append("%s: the first box shows %d changed pixels west of %g (column %d) and %d east of it: "
                          "a half is missing" % (name, west, split, split_column, east))
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
