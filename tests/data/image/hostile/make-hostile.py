#!/usr/bin/python3
# Regenerates the hostile regression inputs of the image tests: files that lie
# about their size, run lengths or row counts, or stop early. Each test that
# reads one names the fault it guards against.
import os
import struct

os.chdir(os.path.dirname(os.path.abspath(__file__)))


def tga_header(kind, width, height, depth, descriptor=0, map_length=0, entry_bits=0, id_text=b""):
    return struct.pack("<BBBHHBHHHHBB", len(id_text), 1 if map_length else 0, kind, 0, map_length,
                       entry_bits, 0, 0, width, height, depth, descriptor) + id_text


def write(name, data):
    with open(name, "wb") as f:
        f.write(data)


# TGA: raw 32-bit 64 x 64 whose pixel data stop after 10 rows.
write("tga_truncated_rows.tga", tga_header(2, 64, 64, 32) + bytes(64 * 4 * 10))
# TGA: run-length 65535 x 65535 declared by a file of a few packets; even at 128
# pixels a packet the file cannot hold the picture.
write("tga_rle_huge.tga", tga_header(10, 65535, 65535, 32) + bytes([0xFF, 1, 2, 3, 4]) * 8)
# TGA: run-length 4 x 4 whose last packet promises 128 pixels where 2 remain.
write("tga_rle_overrun.tga",
      tga_header(10, 4, 4, 24) + bytes([0x8D, 9, 8, 7]) + bytes([0xFF, 1, 2, 3]) + bytes(600))
# TGA: colour map of 200 entries cut after 10.
write("tga_palette_truncated.tga", tga_header(1, 4, 4, 8, map_length=200, entry_bits=24) + bytes(30))
# TGA: raw colour-mapped picture whose indices point far beyond its 2-entry map.
write("tga_index_outside_map.tga",
      tga_header(1, 2, 2, 16, map_length=2, entry_bits=24) + bytes([10, 20, 30, 40, 50, 60]) +
      struct.pack("<4H", 0, 1, 2, 65535))


def hdr_header(size_line):
    return b"#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n" + size_line + b"\n"


def hdr_runs(width, value):
    # One run-length scanline: every plane a single run.
    return bytes([2, 2, width >> 8, width & 0xFF]) + bytes([0x80 + width, value]) * 4


# HDR: 30000 x 60000 run-length picture in a file of a few scanlines.
write("hdr_rle_huge.hdr", hdr_header(b"-Y 60000 +X 30000") + hdr_runs(120, 7) * 3)
# HDR: a size whose pixel count overflows 32 bits (and 64-bit byte counts).
write("hdr_pixel_overflow.hdr", hdr_header(b"-Y 4294967295 +X 4294967295") + bytes(64))
# HDR: the second scanline header claims 9 pixels in an 8-pixel-wide picture.
write("hdr_scanline_width_lie.hdr",
      hdr_header(b"-Y 2 +X 8") + hdr_runs(8, 5) + bytes([2, 2, 0, 9]) + bytes([0x88, 1]) * 4)
# HDR: the first of two scanlines has a run of 100 in its red plane of 8; the
# second scanline is sound, so only the first is damaged (padding keeps the file
# as long as a sound one).
write("hdr_plane_overrun.hdr",
      hdr_header(b"-Y 2 +X 8") + bytes([2, 2, 0, 8, 0x80 + 100, 1]) + hdr_runs(8, 9) + bytes(16))
# HDR: literal scanlines stopping in the third of four.
literal_line = bytes([2, 2, 0, 8]) + (bytes([8]) + bytes(range(8))) * 4
write("hdr_truncated.hdr", hdr_header(b"-Y 4 +X 8") + literal_line * 2 + literal_line[:20])
# HDR: a header line of 5000 bytes before the size line, read in 255-byte pieces.
write("hdr_long_header_line.hdr",
      b"#?RADIANCE\n#" + b"x" * 5000 + b"\nFORMAT=32-bit_rle_rgbe\n\n-Y 1 +X 2\n" +
      bytes([128, 64, 32, 129]) * 2)


def psd(width, height, channels, compression, body, depth=8, mode=3, sections=(0, 0, 0)):
    head = b"8BPS" + struct.pack(">H6xHIIHH", 1, channels, height, width, depth, mode)
    return head + b"".join(struct.pack(">I", n) for n in sections) + struct.pack(">H", compression) + body


# PSD: PackBits rows each promised 65535 bytes in a file of a few hundred.
write("psd_row_table_lies.psd", psd(16, 16, 4, 1, struct.pack(">H", 65535) * 64 + bytes(200)))
# PSD: 30000 x 30000 raw picture, a few bytes of data.
write("psd_huge_raw.psd", psd(30000, 30000, 3, 0, bytes(64)))
# PSD: a size whose pixel count passes 32 bits.
write("psd_pixel_overflow.psd", psd(100000, 100000, 3, 0, bytes(64)))
# PSD: compression code 2 (ZIP), which the reader does not know.
write("psd_unknown_compression.psd", psd(2, 2, 3, 2, bytes(12)))
# PSD: the first red row runs 128 bytes into a row of 8; every other row is sound.
rows = [bytes([0x81, 7])] + [bytes([0xF9, 5])] * 31
write("psd_row_overrun.psd",
      psd(8, 8, 4, 1, b"".join(struct.pack(">H", len(r)) for r in rows) + b"".join(rows)))
# PSD: a layer section length pointing far past the end of the file.
write("psd_section_length_lie.psd", psd(2, 2, 3, 0, bytes(12), sections=(0, 0, 0xFFFFFFF0)))
# PSD: CMYK and 16-bit documents, refused by the header.
write("psd_cmyk.psd", psd(2, 2, 4, 0, bytes(16), mode=4))
write("psd_16bit.psd", psd(2, 2, 3, 0, bytes(24), depth=16))
