#!/usr/bin/env python3
"""Draws a bus trace (a VCD file written by --trace) as a picture: one row
per signal and, when sigrok-cli is installed, its I2C decode above the bus
levels. Needs ImageMagick (convert), which draws the picture from the
vector commands this script writes beside it (PICTURE.mvg).

    scripts/trace_picture.py bus.vcd trace.png
"""
import subprocess
import sys

ROWS = ["scl", "sda", "rts", "dtr", "dcd", "cts"]
LABELS = {"scl": "scl (bus)", "sda": "sda (bus)", "rts": "RTS driven", "dtr": "DTR driven",
          "dcd": "DCD sensed", "cts": "CTS sensed"}
WIDTH, LEFT, ROW, HIGH = 1400, 110, 44, 22
FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"


UNITS_NS = {"s": 1e9, "ms": 1e6, "us": 1e3, "ns": 1.0, "ps": 1e-3, "fs": 1e-6}


def read_vcd(path):
    """The changes of each signal in the file's time steps, the last step,
    and the length of one step in nanoseconds."""
    ids, changes, now, end, step_ns = {}, {}, 0, 0, 1.0
    with open(path) as f:
        for line in f:
            line = line.strip()
            if line.startswith("$timescale"):
                words = line.replace("$timescale", "").replace("$end", "").split()
                scale = "".join(words)
                unit = scale.lstrip("0123456789")
                step_ns = int(scale[: len(scale) - len(unit)] or 1) * UNITS_NS[unit]
            elif line.startswith("$var"):
                parts = line.split()
                ids[parts[3]] = parts[4]
                changes[parts[4]] = []
            elif line.startswith("#"):
                now = int(line[1:])
                end = now
            elif line[:1] in "01xX" and line[1:] in ids:
                changes[ids[line[1:]]].append((now, line[0]))
    return changes, end, step_ns


def decode(path):
    try:
        out = subprocess.run(["sigrok-cli", "-I", "vcd", "-i", path, "-P", "i2c:scl=scl:sda=sda",
                              "--protocol-decoder-samplenum", "-A",
                              "i2c=start:repeat-start:stop:ack:nack:address-read:address-write:data-read:data-write"],
                             capture_output=True, text=True, check=True).stdout
    except (OSError, subprocess.CalledProcessError):
        return []
    spans = []
    for line in out.splitlines():
        where, _, text = line.partition(" ")
        first, _, last = where.partition("-")
        text = text.split(": ", 1)[1]
        if text in ("Write", "Read"):
            continue  # the direction bit: named with the address already
        kind, _, value = text.partition(": ")
        text = {"Start": "S", "Start repeat": "Sr", "Stop": "P", "ACK": "A", "NACK": "N",
                "Address write": "address 0x%s W" % value, "Address read": "address 0x%s R" % value,
                "Data write": "write 0x%s" % value, "Data read": "read 0x%s" % value}.get(kind, text)
        spans.append((int(first), int(last), text))
    return spans


def main():
    vcd, picture = sys.argv[1], sys.argv[2]
    changes, end, step_ns = read_vcd(vcd)
    x = lambda t: LEFT + (WIDTH - LEFT - 10) * t / max(end, 1)
    top = 50
    height = top + ROW * len(ROWS) + 30
    font = "font '%s' font-size 13" % FONT
    out = ["viewbox 0 0 %d %d" % (WIDTH, height), "fill '#1e1e1e' rectangle 0,0 %d,%d" % (WIDTH, height)]

    def text(px, py, colour, words, anchor="start"):
        out.append("push graphic-context %s fill '%s' stroke none text-anchor %s text %.1f,%.1f '%s' "
                   "pop graphic-context" % (font, colour, anchor, px, py, words))

    for first, last, words in decode(vcd):
        x0, x1 = x(first), x(last)
        if x1 - x0 < 2:
            out.append("push graphic-context stroke '#ffcc00' stroke-dasharray 3 3 fill none "
                       "line %.1f,8 %.1f,%d pop graphic-context" % (x0, x0, height - 20))
            text(x0, 20, "#ffcc00", words, "middle")
        else:
            out.append("push graphic-context fill '#2f6f4f' stroke none roundrectangle %.1f,26 %.1f,44 4,4 "
                       "pop graphic-context" % (x0, x1))
            text((x0 + x1) / 2, 40, "white", words, "middle")
    colours = {"scl": "#66ccff", "sda": "#66ff99", "rts": "#99aabb", "dtr": "#99aabb", "dcd": "#ccaa77",
               "cts": "#ccaa77"}
    for row, name in enumerate(ROWS):
        base = top + ROW * row + ROW - 10
        text(8, base - 6, "#dddddd", LABELS[name])
        points, level = [], None
        for t, v in changes.get(name, []):
            if v not in "01":
                continue  # not known yet (the inputs before the first query)
            y = base - HIGH if v == "1" else base
            if level is not None:
                points.append("%.1f,%.1f" % (x(t), level))
            points.append("%.1f,%.1f" % (x(t), y))
            level = y
        if level is not None:
            points.append("%.1f,%.1f" % (x(end), level))
        if len(points) >= 2:
            out.append("push graphic-context stroke '%s' stroke-width 1.5 fill none polyline %s "
                       "pop graphic-context" % (colours[name], " ".join(points)))
    text(LEFT, height - 6, "#888888", "0 us")
    text(WIDTH - 10, height - 6, "#888888", "%.0f us" % (end * step_ns / 1000.0), "end")
    mvg = picture + ".mvg"
    with open(mvg, "w") as f:
        f.write("\n".join(out) + "\n")
    subprocess.run(["convert", "mvg:" + mvg, picture], check=True)


if __name__ == "__main__":
    main()
