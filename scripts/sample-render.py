#!/usr/bin/env python3
"""Writes a small flat Radiance HDR picture: a sky over a ground plane with a
sun far brighter than 1.0, so that the viewer's exposure has something to do.
Used for the viewer's picture in the package's metadata.
Usage: sample-render.py OUTPUT.hdr"""
import math
import sys

WIDTH, HEIGHT = 480, 270


def rgbe(r, g, b):
    top = max(r, g, b)
    if top < 1e-32:
        return bytes(4)
    mantissa, exponent = math.frexp(top)
    scale = mantissa * 256.0 / top
    return bytes((int(r * scale), int(g * scale), int(b * scale), exponent + 128))


def pixel(x, y):
    u, v = x / WIDTH, y / HEIGHT
    if v < 0.62:
        sky = 1.0 - v / 0.62
        r, g, b = 0.25 + 0.35 * sky, 0.45 + 0.4 * sky, 0.9 + 0.3 * sky
        d = math.hypot(u - 0.7, (v - 0.3) * HEIGHT / WIDTH)
        glow = 24.0 * math.exp(-(d / 0.02) ** 2) + 1.5 * math.exp(-(d / 0.12) ** 2)
        return r + glow, g + glow * 0.9, b + glow * 0.7
    shade = 0.35 + 0.3 * ((int(u * 12) + int((v - 0.62) * 40)) % 2)
    return shade * 0.9, shade * 0.75, shade * 0.5


with open(sys.argv[1], "wb") as out:
    out.write(b"#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n")
    out.write(f"-Y {HEIGHT} +X {WIDTH}\n".encode())
    for y in range(HEIGHT):
        out.write(b"".join(rgbe(*pixel(x, y)) for x in range(WIDTH)))
