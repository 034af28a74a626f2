#!/usr/bin/env bash
# 256-pixel thumbnails, one process per file as a file manager starts them:
# vexlor-image thumbnail next to ImageMagick's convert -thumbnail 256x256 and,
# for PNG and JPEG, gdk-pixbuf-thumbnailer. COUNT files (default 50, or
# $VEXLOR_BENCH_FILES) of each kind: PNG, TGA and PSD of 2048 x 1536, JPEG of
# 4000 x 3000, Radiance HDR of 2048 x 1024. Each side runs twice and the
# faster of its two rounds counts.
#
#   thumbnail-bench.sh VEXLOR_IMAGE [COUNT]
#
# ImageMagick's convert is taken from $VEXLOR_BENCH_CONVERT when set (a
# wrapper on the PATH would be timed with it), else from the PATH.
set -euo pipefail

tool=${1:?usage: thumbnail-bench.sh VEXLOR_IMAGE [COUNT]}
count=${2:-${VEXLOR_BENCH_FILES:-50}}
convert=${VEXLOR_BENCH_CONVERT:-$(command -v convert || true)}
pixbuf=$(command -v gdk-pixbuf-thumbnailer || true)
if [ -z "$convert" ]; then
  echo "thumbnail-bench: ImageMagick's convert is not installed; skipped" >&2
  exit 0
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/vexlor-thumbnail-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/png" "$work/jpeg" "$work/tga" "$work/psd" "$work/hdr" "$work/out"

# One plasma picture per kind, under COUNT names: every run is a process of
# its own, so nothing carries over from one file to the next but the system's
# file cache, which both sides share alike.
"$convert" -size 2048x1536 -seed 7 plasma:fractal -depth 8 "$work/png/f001.png"
"$convert" -size 4000x3000 -seed 9 plasma:fractal -depth 8 -quality 90 "$work/jpeg/f001.jpg"
"$convert" -size 2048x1024 -seed 11 plasma:fractal -depth 8 "$work/wide.png"
"$tool" convert "$work/png/f001.png" "$work/tga/f001.tga"
"$tool" convert "$work/png/f001.png" "$work/psd/f001.psd"
"$tool" convert "$work/wide.png" "$work/hdr/f001.hdr"
for kind in png jpeg tga psd hdr; do
  first=$(ls "$work/$kind")
  for i in $(seq 2 "$count"); do
    cp "$work/$kind/$first" "$work/$kind/$(printf 'f%03d' "$i").${first##*.}"
  done
done

# Runs `$@ IN OUT` once per file of a folder, twice over; prints the faster
# round's milliseconds per file.
per_file() {
  local folder=$1; shift
  local fastest=""
  for round in 1 2; do
    local start end
    start=$(date +%s%N)
    for f in "$folder"/*; do
      "$@" "$f" "$work/out/t.png" >/dev/null 2>&1 || echo "failed: $* $f" >&2
    done
    end=$(date +%s%N)
    local ms=$(( (end - start) / 1000000 ))
    if [ -z "$fastest" ] || [ "$ms" -lt "$fastest" ]; then fastest=$ms; fi
  done
  awk -v t="$fastest" -v n="$(ls "$folder" | wc -l)" 'BEGIN { printf "%.1f", t / n }'
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2fx", b / a }'; }

printf '%-22s %6s %12s %12s %9s %14s %9s\n' "files" "count" "ours ms" "convert ms" "speed-up" \
  "gdk-pixbuf ms" "speed-up"
for kind in png jpeg tga psd hdr; do
  ours=$(per_file "$work/$kind" "$tool" thumbnail -s 256)
  theirs=$(per_file "$work/$kind" sh -c '"$0" "$1" -thumbnail 256x256 "$2"' "$convert")
  pixbuf_ms="-" pixbuf_ratio="-"
  if [ -n "$pixbuf" ] && { [ "$kind" = png ] || [ "$kind" = jpeg ]; }; then
    pixbuf_ms=$(per_file "$work/$kind" "$pixbuf" -s 256)
    pixbuf_ratio=$(ratio "$ours" "$pixbuf_ms")
  fi
  case $kind in
    jpeg) label="JPEG 4000x3000" ;;
    hdr) label="HDR 2048x1024" ;;
    *) label="${kind^^} 2048x1536" ;;
  esac
  printf '%-22s %6s %12s %12s %9s %14s %9s\n' "$label" "$count" "$ours" "$theirs" \
    "$(ratio "$ours" "$theirs")" "$pixbuf_ms" "$pixbuf_ratio"
done
echo "milliseconds per file, one process per file, the faster of two rounds;" \
  "speed-up = the peer's time / vexlor-image's; $(nproc) processors," \
  "load $(cut -d' ' -f1-3 /proc/loadavg)"
