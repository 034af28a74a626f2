#!/usr/bin/env bash
# Start-up and header reading: `vexlor-image info` next to ImageMagick's
# `identify` on the same files, one file per run, as a shell loop would call
# them: a 65535 x 2048 run-length TGA (5 MB of runs, 512 MB of pixels), a
# 1024 x 1024 PNG and JPEG. Prints the median wall time of RUNS runs and the
# largest resident size (with GNU time installed) of each.
#
#   info-bench.sh VEXLOR_IMAGE [RUNS]
set -euo pipefail

tool=${1:?usage: info-bench.sh VEXLOR_IMAGE [RUNS]}
runs=${2:-${VEXLOR_BENCH_RUNS:-30}}
identify=$(command -v identify || true)
convert=$(command -v convert || true)
if [ -z "$identify" ] || [ -z "$convert" ]; then
  echo "info-bench: ImageMagick (identify, convert) is not installed; skipped" >&2
  exit 0
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/vexlor-info-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT

# The TGA: type 10 (run-length true colour), 32 bits, top-left origin; each
# row 511 runs of 128 pixels and one of 127.
{
  printf '\0\0\12\0\0\0\0\0\0\0\0\0\377\377\0\10\40\50'
  run=$(printf '\377\12\24\36\377')
  row=$(for _ in $(seq 511); do printf '%s' "$run"; done; printf '\376\12\24\36\377')
  for _ in $(seq 2048); do printf '%s' "$row"; done
} >"$work/huge.tga"
"$convert" -size 1024x1024 -seed 7 plasma:fractal -depth 8 "$work/photo.png"
"$convert" "$work/photo.png" -quality 90 "$work/photo.jpg"

gnutime=$(command -v /usr/bin/time || true)

# Median milliseconds of `runs` runs (from fork to exit, as the shell sees
# them), then the largest resident size in KB.
measure() {
  local times=() start end peak=0 kb
  for _ in $(seq "$runs"); do
    start=$(date +%s%N)
    "$@" >/dev/null 2>&1
    end=$(date +%s%N)
    times+=($(( (end - start) / 1000 )))
  done
  if [ -n "$gnutime" ]; then
    kb=$("$gnutime" -f '%M' "$@" 2>&1 >/dev/null | tail -1)
    peak=$kb
  fi
  local median
  median=$(printf '%s\n' "${times[@]}" | sort -n | sed -n "$(( (runs + 1) / 2 ))p")
  printf '%5d.%d ms %8s KB' $(( median / 1000 )) $(( median % 1000 / 100 )) "${peak:-?}"
}

printf '%-10s %-28s %-28s\n' file vexlor-image identify
for file in huge.tga photo.png photo.jpg; do
  printf '%-10s %-28s %-28s\n' "$file" "$(measure "$tool" info "$work/$file")" \
    "$(measure "$identify" "$work/$file")"
done
