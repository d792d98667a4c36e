#!/usr/bin/env python3
# Writes the add-source dialog's placeholder animation: a white bar stepping
# across a blue field, each frame shown longer than the one before.
import struct
import sys
import zlib

W, H = 56, 28
DELAYS_MS = [100, 150, 200, 250]


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def frame_pixels(index):
    rows = []
    for y in range(H):
        row = bytearray([0])  # filter: none
        for x in range(W):
            lit = index * (W // len(DELAYS_MS)) <= x < (index + 1) * (W // len(DELAYS_MS))
            row += bytes((255, 255, 255, 255) if lit else (0x25, 0x8E, 0xDD, 255))
        rows.append(bytes(row))
    return zlib.compress(b"".join(rows), 9)


def main(path):
    out = bytearray(b"\x89PNG\r\n\x1a\n")
    out += chunk(b"IHDR", struct.pack(">IIBBBBB", W, H, 8, 6, 0, 0, 0))
    out += chunk(b"acTL", struct.pack(">II", len(DELAYS_MS), 0))
    seq = 0
    for i, delay in enumerate(DELAYS_MS):
        out += chunk(b"fcTL", struct.pack(">IIIIIHHBB", seq, W, H, 0, 0, delay, 1000, 0, 0))
        seq += 1
        data = frame_pixels(i)
        if i == 0:
            out += chunk(b"IDAT", data)
        else:
            out += chunk(b"fdAT", struct.pack(">I", seq) + data)
            seq += 1
    out += chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(out)


if __name__ == "__main__":
    main(sys.argv[1])
