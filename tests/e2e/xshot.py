#!/usr/bin/env python3
"""Pictures for the photo program's end-to-end tests, made and read without
the project's own code: test GIFs written here, the program's window read
through tools/xgrab, its JPEG files decoded by libjpeg-turbo's djpeg.

  xshot.py gif OUT.GIF W H            the block picture (see block())
  xshot.py wait XGRAB WINDOW COND...  until the window meets every condition
                                      (exit code 3 at once when the window
                                      is gone), for at most WAIT_SECONDS
                                      from the environment (30 without)
  xshot.py jpeg FILE COND...          the JPEG meets every condition

Conditions are python expressions over px(x, y) -> (r, g, b), the size w
and h, grey (one component), block(x, y) (the picture's colour at a point),
gblock(x, y) (the same in grey),
near(a, b, tol) and region(x1, y1, x2, y2) (the mean colour of a rectangle).
"""
import os
import subprocess
import sys
import time


def index(x, y):
    """The test picture: 20 x 25 blocks, each its own colour index."""
    return (x // 20) % 16 + 16 * ((y // 25) % 16)


PALETTE = [((i % 16) * 16 + 8, (i // 16) * 16 + 8, 128) for i in range(256)]


def block(x, y):
    """The test picture's colour at a point."""
    return PALETTE[index(x, y)]


def gblock(x, y):
    """The block picture's colour at a point with its palette turned grey."""
    r, g, b = block(x, y)
    v = round(0.3 * r + 0.59 * g + 0.11 * b)
    return (v, v, v)


def write_gif(path, w, h):
    out = bytearray(b"GIF87a")
    out += w.to_bytes(2, "little") + h.to_bytes(2, "little") + bytes([0xF7, 0, 0])
    for r, g, b in PALETTE:
        out += bytes([r, g, b])
    out += b"," + bytes(4) + w.to_bytes(2, "little") + h.to_bytes(2, "little") + b"\x00"
    out += b"\x08"
    # LZW without compression: a clear code before the table needs 10 bits.
    codes = []
    pixels = [index(x, y) for y in range(h) for x in range(w)]
    for n, p in enumerate(pixels):
        if n % 250 == 0:
            codes.append(256)
        codes.append(p)
    codes.append(257)
    bits = acc = 0
    data = bytearray()
    for c in codes:
        acc |= c << bits
        bits += 9
        while bits >= 8:
            data.append(acc & 0xFF)
            acc >>= 8
            bits -= 8
    if bits:
        data.append(acc & 0xFF)
    for i in range(0, len(data), 255):
        chunk = data[i:i + 255]
        out += bytes([len(chunk)]) + chunk
    out += b"\x00;"
    open(path, "wb").write(out)


def read_pnm(data):
    fields = []
    i = 0
    while len(fields) < 4:
        while data[i:i + 1].isspace():
            i += 1
        j = i
        while not data[j:j + 1].isspace():
            j += 1
        fields.append(data[i:j])
        i = j
    i += 1
    kind, w, h = fields[0], int(fields[1]), int(fields[2])
    grey = kind == b"P5"
    pix = data[i:]
    step = 1 if grey else 3

    def px(x, y):
        o = (y * w + x) * step
        return (pix[o],) * 3 if grey else (pix[o], pix[o + 1], pix[o + 2])

    return w, h, grey, px


def near(a, b, tol=24):
    return all(abs(p - q) <= tol for p, q in zip(a, b))


def check(w, h, grey, px, conds):
    def region(x1, y1, x2, y2):
        s = [0, 0, 0]
        n = 0
        for y in range(y1, y2 + 1):
            for x in range(x1, x2 + 1):
                for k, v in enumerate(px(x, y)):
                    s[k] += v
                n += 1
        return tuple(v / n for v in s)

    env = {"px": px, "w": w, "h": h, "grey": grey, "block": block, "gblock": gblock, "near": near,
           "region": region}
    failed = [c for c in conds if not eval(c, env)]
    return failed


def main():
    cmd = sys.argv[1]
    if cmd == "gif":
        write_gif(sys.argv[2], int(sys.argv[3]), int(sys.argv[4]))
        return 0
    if cmd == "jpeg":
        data = subprocess.run(["djpeg", sys.argv[2]], check=True, capture_output=True).stdout
        failed = check(*read_pnm(data), sys.argv[3:])
        for c in failed:
            print("not met:", c, file=sys.stderr)
        return 1 if failed else 0
    if cmd == "wait":
        grab, window, conds = sys.argv[2], sys.argv[3], sys.argv[4:]
        deadline = time.time() + float(os.environ.get("WAIT_SECONDS", "30"))
        failed = conds
        grabbed = b""
        while time.time() < deadline:
            r = subprocess.run([grab, window], capture_output=True)
            if r.returncode == 0:
                failed = check(*read_pnm(r.stdout), conds)
                if not failed:
                    return 0
            grabbed = r.stderr
            if r.returncode == 3:
                sys.stderr.write(grabbed.decode(errors="replace"))
                return 3
            time.sleep(0.05)
        if grabbed:
            sys.stderr.write(grabbed.decode(errors="replace"))
        for c in failed:
            print("not met:", c, file=sys.stderr)
        return 1
    return 2


sys.exit(main())
