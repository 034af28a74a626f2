#!/bin/bash
# Regenerates the third-party fixtures of the image tests: TGA files written by
# Pillow and ImageMagick in every type they can, Radiance HDR and PSD files
# written by ImageMagick, each with that program's own decode next to it
# (PSD: Pillow's; <file>.rgba: 8-bit RGBA rows top-down; <file>.rgb16: 16-bit little-endian
# RGB rows top-down). Needs imagemagick and python3-pil (scripts/install-deps).
set -euo pipefail
cd "$(dirname "$0")"
PY=/usr/bin/python3
rm -f ./*.tga ./*.hdr ./*.psd ./*.rgba ./*.rgb16
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The source picture: 23 x 17 (odd sizes), a block of runs on the left, varied
# colours and alpha on the right; and a float picture for HDR.
"$PY" - "$work" <<'PY'
import struct, sys
from PIL import Image
work = sys.argv[1]
w, h = 23, 17
im = Image.new("RGBA", (w, h))
px = im.load()
for y in range(h):
    for x in range(w):
        if x < 9:
            px[x, y] = (200, 30, 90, 255 if y % 3 else 128)
        else:
            px[x, y] = ((x * 37 + y * 11) % 256, (x * 5 + y * 29) % 256, (x * x + y) % 256,
                        255 - (x * y) % 200)
im.save(f"{work}/source.png")

def pil_save(image, name, **options):
    image.save(name, **options)
    open(name + ".rgba", "wb").write(Image.open(name).convert("RGBA").tobytes())

for mode in ["RGBA", "RGB", "L", "LA", "P"]:
    image = im.convert("RGB").quantize(60) if mode == "P" else im.convert(mode)
    pil_save(image, f"pil_{mode}_raw.tga")
    pil_save(image, f"pil_{mode}_rle.tga", compression="tga_rle")
pil_save(im, "pil_RGBA_topleft.tga", orientation=1)

# Float picture in [0, 1] (the ImageMagick build clamps to that range).
with open(f"{work}/source.pfm", "wb") as f:
    f.write(b"PF\n%d %d\n-1.0\n" % (w, h))
    for y in reversed(range(h)):  # PFM rows are bottom-up
        for x in range(w):
            if x < 12:
                v = (0.75, 0.5, 0.25)
            else:
                v = (x / w, y / h, ((x * y) % 7) / 7.0 + 0.001)
            f.write(struct.pack("<3f", *v))
PY

for type in TrueColorAlpha TrueColor Palette Grayscale PaletteAlpha GrayscaleAlpha; do
    for compress in None RLE; do
        name="im_${type}_${compress}.tga"
        convert "$work/source.png" -type "$type" -compress "$compress" "$name"
        # Decoded as displayed: ImageMagick keeps the file's row order unless asked to orient.
        convert "$name" -auto-orient -depth 8 "RGBA:$name.rgba"
    done
done

convert "$work/source.pfm" im_rle.hdr
# The stored (linear) values, not converted to sRGB for display.
convert im_rle.hdr -auto-orient -set colorspace sRGB -depth 16 -endian LSB "RGB:im_rle.hdr.rgb16"

convert "$work/source.png" im_rle.psd
convert "$work/source.png" -compress None im_raw.psd
convert "$work/source.png" -alpha off im_rgb.psd
# The merged picture as stored. ImageMagick's own reader takes merged colours
# with alpha as matted against white and un-mattes them (it does not do so for
# what it wrote itself), so the reference decode is Pillow's.
for name in im_rle.psd im_raw.psd im_rgb.psd; do
    "$PY" -c "import sys; from PIL import Image; open(sys.argv[1] + '.rgba', 'wb').write(Image.open(sys.argv[1]).convert('RGBA').tobytes())" "$name"
done
ls -l
