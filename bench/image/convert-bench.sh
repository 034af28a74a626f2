#!/usr/bin/env bash
# Batch conversions with vexlor-image next to ImageMagick's mogrify, on the
# same generated files, in one run: PNG to JPEG at one quality (against
# mogrify's own baseline JPEG, then against mogrify writing progressive JPEG as
# vexlor-image does), then TGA, PSD and HDR (tone-mapped) to PNG. Each side runs twice, alternately, and the
# faster of its two runs counts. Both sides use every processor: vexlor-image
# its default worker count, mogrify its own threads.
#
#   convert-bench.sh VEXLOR_IMAGE [PNG_COUNT]
#
# PNG_COUNT (default 24, or $VEXLOR_BENCH_FILES) 1024 x 1024 PNG files; the
# TGA and PSD runs take two thirds of that count and the HDR run two fifteenths
# (150 gives 100, 100 and 20).
set -euo pipefail

tool=${1:?usage: convert-bench.sh VEXLOR_IMAGE [PNG_COUNT]}
count=${2:-${VEXLOR_BENCH_FILES:-24}}
quality=${VEXLOR_BENCH_QUALITY:-90}
mogrify=$(command -v mogrify || true)
convert=$(command -v convert || true)
if [ -z "$mogrify" ] || [ -z "$convert" ]; then
  echo "convert-bench: ImageMagick (mogrify, convert) is not installed; skipped" >&2
  exit 0
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/vexlor-convert-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/png" "$work/tga" "$work/psd" "$work/hdr"

# Distinct pictures: one plasma, rolled by a different amount for each file.
"$convert" -size 1024x1024 -seed 7 plasma:fractal -depth 8 "$work/base.png"
"$convert" -size 2048x1024 -seed 11 plasma:fractal -depth 8 "$work/wide.png"
for i in $(seq 1 "$count"); do
  "$convert" "$work/base.png" -roll "+$((i * 37))+$((i * 53))" -depth 8 \
    "$work/png/$(printf 'p%03d' "$i").png"
done
others=$(( count * 2 / 3 )); [ "$others" -ge 1 ] || others=1
hdrs=$(( count * 2 / 15 )); [ "$hdrs" -ge 1 ] || hdrs=1
pngs=("$work"/png/*.png)
"$tool" convert --to tga --output-dir "$work/tga" "${pngs[@]:0:$others}"
"$tool" convert --to psd --output-dir "$work/psd" "${pngs[@]:0:$others}"
for i in $(seq 1 "$hdrs"); do
  "$convert" "$work/wide.png" -roll "+$((i * 97))+0" -depth 8 "$work/w$i.png"
  "$tool" convert "$work/w$i.png" "$work/hdr/$(printf 'h%03d' "$i").hdr"
done

# Runs a command twice into a fresh folder; prints the faster run's wall
# seconds and its processor seconds (user and system, workers included).
best() {
  local out=$1; shift
  local fastest="" cpu="" measured
  local TIMEFORMAT='%R %U %S'
  for round in 1 2; do
    rm -rf "$out"; mkdir -p "$out"
    measured=$({ time "$@" > /dev/null 2>&1; } 2>&1)
    read -r wall user system <<< "$measured"
    if [ -z "$fastest" ] || awk -v t="$wall" -v f="$fastest" 'BEGIN { exit !(t < f) }'; then
      fastest=$wall
      cpu=$(awk -v u="$user" -v s="$system" 'BEGIN { printf "%.3f", u + s }')
    fi
  done
  echo "$fastest $cpu"
}

row() {
  local name=$1 files=$2
  local ours_wall ours_cpu theirs_wall theirs_cpu
  read -r ours_wall ours_cpu <<< "$3"
  read -r theirs_wall theirs_cpu <<< "$4"
  printf '%-34s %5s %9s %9s %9s %9s %8.2fx\n' "$name" "$files" "$ours_wall" "$theirs_wall" \
    "$ours_cpu" "$theirs_cpu" "$(awk -v m="$theirs_wall" -v v="$ours_wall" 'BEGIN { print m / v }')"
}

printf '%-34s %5s %9s %9s %9s %9s %9s\n' "conversion" "files" "wall ours" "mogrify" "cpu ours" \
  "mogrify" "speed-up"
# The same quality and chroma layout on both sides (no subsampling).
ours=$(best "$work/out-v" "$tool" convert --to jpg --quality "$quality" --output-dir "$work/out-v" \
  "$work"/png/*.png)
theirs=$(best "$work/out-m" "$mogrify" -path "$work/out-m" -format jpg -quality "$quality" \
  -sampling-factor 1x1 "$work"/png/*.png)
row "PNG -> JPEG (quality $quality)" "$count" "$ours" "$theirs"
# mogrify writing what vexlor-image writes: progressive, optimised coding.
theirs=$(best "$work/out-m" "$mogrify" -path "$work/out-m" -format jpg -quality "$quality" \
  -sampling-factor 1x1 -interlace JPEG -define jpeg:optimize-coding=true "$work"/png/*.png)
row "  the same, mogrify progressive" "$count" "$ours" "$theirs"

# PNG at zlib level 9 on both sides, as vexlor-image writes it.
for kind in tga psd; do
  ours=$(best "$work/out-v" "$tool" convert --to png --output-dir "$work/out-v" "$work/$kind"/*)
  theirs=$(best "$work/out-m" "$mogrify" -path "$work/out-m" -format png -quality 95 -depth 8 \
    "$work/$kind"/*)
  row "${kind^^} -> PNG" "$others" "$ours" "$theirs"
done
ours=$(best "$work/out-v" "$tool" convert --to png --tone-map --output-dir "$work/out-v" \
  "$work"/hdr/*.hdr)
theirs=$(best "$work/out-m" "$mogrify" -path "$work/out-m" -format png -quality 95 -depth 8 \
  "$work"/hdr/*.hdr)
row "HDR 2048x1024 -> PNG (tone-mapped)" "$hdrs" "$ours" "$theirs"
echo "seconds, the faster of two runs by wall time; cpu = user + system, workers" \
  "included; speed-up = mogrify's wall time / vexlor-image's;" \
  "$(nproc) processors, load $(cut -d' ' -f1-3 /proc/loadavg)"
