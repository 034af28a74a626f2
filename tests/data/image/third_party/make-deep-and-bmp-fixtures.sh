#!/bin/bash
# Regenerates the third-party fixtures that the application's readers accept
# and FreeImage alone does not: 16-bit grey PNG and TIFF written by ffmpeg, and
# two BMP files laid out byte by byte as other programs write them (a
# version-5 header with a 32-bit alpha channel, and 8-bit run-length data).
set -euo pipefail
cd "$(dirname "$0")"
ffmpeg -v error -y -f lavfi -i 'gradients=s=23x17:seed=7:speed=1e-05,format=gray16be' \
    -frames:v 1 ffmpeg_gray16.png
ffmpeg -v error -y -f lavfi -i 'gradients=s=23x17:seed=7:speed=1e-05,format=gray16le' \
    -frames:v 1 ffmpeg_gray16.tif
python3 - <<'PY'
import struct

def v5_alpha(path, w, h):
    pixels = b''
    for y in range(h):  # rows bottom-up
        top = h - 1 - y
        for x in range(w):
            pixels += bytes([120, (top * 50) % 256, (x * 40) % 256, (30 + x * 30 + top * 10) % 256])
    info = struct.pack('<IiiHHIIiiII', 124, w, h, 1, 32, 3, len(pixels), 2835, 2835, 0, 0)
    info += struct.pack('<IIII', 0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000)
    info += b'BGRs' + bytes(36) + bytes(12) + struct.pack('<IIII', 4, 0, 0, 0)
    off = 14 + len(info)
    with open(path, 'wb') as f:
        f.write(b'BM' + struct.pack('<IHHI', off + len(pixels), 0, 0, off) + info + pixels)

def rle8(path, w, h):
    palette = b''.join(bytes([i * 60 % 256, i * 30 % 256, 255 - i * 50 % 256, 0]) for i in range(4))
    data = b''
    for y in range(h):
        data += bytes([w // 2, y % 4, w - w // 2, (y + 1) % 4]) + b'\x00\x00'
    data += b'\x00\x01'
    info = struct.pack('<IiiHHIIiiII', 40, w, h, 1, 8, 1, len(data), 2835, 2835, 4, 4)
    off = 14 + 40 + len(palette)
    with open(path, 'wb') as f:
        f.write(b'BM' + struct.pack('<IHHI', off + len(data), 0, 0, off) + info + palette + data)

v5_alpha('bmp_v5_alpha.bmp', 7, 5)
rle8('bmp_rle8.bmp', 9, 6)
PY
