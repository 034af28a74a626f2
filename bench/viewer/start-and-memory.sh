#!/usr/bin/env bash
# The viewer as a user meets it, beside eog (GNOME's image viewer, Debian's
# default): on a fresh X server (Xvfb, 1920x1080) with a window manager
# (openbox), the time from starting the program with a picture to the first
# frame on screen that shows it, and the memory it then holds above its idle
# footprint (the same program started without a picture). Pictures, made
# here with ImageMagick from plasma fractals (realistic, not flat content):
# PNG 8000x6000, JPEG 4096x4096 and run-length Radiance HDR 8192x4096 (the
# HDR beside the viewer only: eog does not read it). Each program runs RUNS
# times per picture (default 3, or $VEXLOR_BENCH_RUNS); the median counts.
# Prints the figures and the goals; asserts nothing. Skipped with a message
# (status 0) when Xvfb, openbox or ImageMagick is missing; eog's column is
# left empty when eog is missing.
#
#   start-and-memory.sh VIEWER PROBE [RUNS]
#
# PROBE is viewer-paint-probe (built beside the viewer's benchmarks); see
# PaintProbe.cpp for how "painted" is told from the screen. ImageMagick's
# convert is $VEXLOR_BENCH_CONVERT when set, else the one on the PATH; eog is
# $VEXLOR_BENCH_EOG when set (empty: the viewer alone), else the one on the
# PATH; $VEXLOR_BENCH_PICTURES keeps the pictures between runs.
set -u
viewer=${1:?usage: start-and-memory.sh VIEWER PROBE [RUNS]}
probe=${2:?usage: start-and-memory.sh VIEWER PROBE [RUNS]}
runs=${3:-${VEXLOR_BENCH_RUNS:-3}}
convert=${VEXLOR_BENCH_CONVERT:-$(command -v convert || true)}

for tool in xvfb-run Xvfb openbox timeout; do
    command -v "$tool" >/dev/null 2>&1 || { echo "start-and-memory: $tool is not installed; skipped"; exit 0; }
done
[ -n "$convert" ] || { echo "start-and-memory: ImageMagick's convert is not installed; skipped"; exit 0; }
eog=${VEXLOR_BENCH_EOG-$(command -v eog || true)}
[ -n "$eog" ] || [ -n "${VEXLOR_IN_XVFB:-}" ] || echo "start-and-memory: no eog; its column stays empty"

if [ -z "${VEXLOR_IN_XVFB:-}" ]; then
    exec timeout -k 10 $((runs * 6 * 60 + 300)) xvfb-run -a -s "-screen 0 1920x1080x24" \
        env VEXLOR_IN_XVFB=1 bash "$0" "$@"
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/vexlor-viewer-bench.XXXXXX")
export XDG_DATA_HOME=$work/data XDG_CONFIG_HOME=$work/config XDG_CACHE_HOME=$work/cache
export HOME=$work/home QT_QPA_PLATFORM=xcb LANG=C.UTF-8 NO_AT_BRIDGE=1 GTK_A11Y=none
mkdir -p "$HOME" "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME"
openbox >/dev/null 2>&1 &
wm=$!
trap 'kill "$wm" 2>/dev/null; rm -rf "$work"' EXIT
sleep 1

# The pictures: plasma at each size, the HDR's linear values darkened by a
# power (ImageMagick writes HDR run-length). Kept in $VEXLOR_BENCH_PICTURES
# when set, and taken from there when already made.
pictures=${VEXLOR_BENCH_PICTURES:-$work}
mkdir -p "$pictures"
[ -s "$pictures/plasma.png" ] ||
    "$convert" -size 8000x6000 -seed 7 plasma:fractal -depth 8 "$pictures/plasma.png"
[ -s "$pictures/plasma.jpg" ] ||
    "$convert" -size 4096x4096 -seed 9 plasma:fractal -depth 8 -quality 92 "$pictures/plasma.jpg"
[ -s "$pictures/plasma.hdr" ] ||
    "$convert" -size 8192x4096 -seed 11 plasma:fractal -depth 8 -evaluate pow 2.2 \
        -define quantum:format=floating-point "$pictures/plasma.hdr"

# The fewest distinct colours of a screen that shows the picture: far above a
# window's chrome and text, far below a fitted plasma picture.
min_colours=${VEXLOR_BENCH_COLOURS:-20000}

# Median of the numbers on standard input.
median() { sort -n | awk '{ v[NR] = $1 } END { if (NR) print v[int((NR + 1) / 2)]; else print "-" }'; }
field() { sed -n "s/.*$1=\\([-0-9]*\\).*/\\1/p"; }

# Runs `probe MIN SETTLE 90 program...` RUNS times; prints "painted_ms
# rss_kb" medians.
measure() {
    local min=$1 settle=$2; shift 2
    local out=$work/runs.txt
    : >"$out"
    for _ in $(seq "$runs"); do
        "$probe" "$min" "$settle" 90 "$@" 2>>"$work/probe.log" | grep "^painted_ms=" >>"$out"
        sleep 0.5
    done
    echo "$(field painted_ms <"$out" | median) $(field rss_kb <"$out" | median)"
}

# (RSS - IDLE) / UNIT in FORMAT, or "-" when either is missing.
above() {
    awk -v r="$1" -v i="$2" -v u="$3" -v f="$4" \
        'BEGIN { if (r ~ /^[0-9]+$/ && i ~ /^[0-9]+$/) printf f, (r - i) / u; else print "-" }'
}

viewer_idle=$(measure 0 4 "$viewer" | cut -d' ' -f2)
eog_idle=-
[ -n "$eog" ] && eog_idle=$(measure 0 4 "$eog" | cut -d' ' -f2)

printf '%-18s %10s %10s %8s %10s %10s %10s %10s\n' picture "ours ms" "eog ms" speed-up \
    "decoded MB" "ours +MB" "x decoded" "eog +MB"
for entry in "plasma.png PNG 8000x6000 8000 6000" "plasma.jpg JPEG 4096x4096 4096 4096" \
    "plasma.hdr HDR 8192x4096 8192 4096"; do
    set -- $entry
    file=$pictures/$1 label="$2 $3" decoded_kb=$(($4 * $5 * 4 / 1024))
    read -r ours_ms ours_kb < <(measure "$min_colours" 1.5 "$viewer" "$file")
    eog_ms=- eog_kb=- speed=-
    if [ -n "$eog" ] && [ "$2" != HDR ]; then
        read -r eog_ms eog_kb < <(measure "$min_colours" 1.5 "$eog" "$file")
        speed=$(awk -v a="$ours_ms" -v b="$eog_ms" 'BEGIN { if (a > 0 && b > 0) printf "%.2fx", b / a; else print "-" }')
    fi
    above=$(above "$ours_kb" "$viewer_idle" 1024 %.0f)
    times=$(above "$ours_kb" "$viewer_idle" "$decoded_kb" %.2f)
    eog_above=$(above "$eog_kb" "$eog_idle" 1024 %.0f)
    printf '%-18s %10s %10s %8s %10s %10s %10s %10s\n' "$label" "$ours_ms" "$eog_ms" "$speed" \
        $((decoded_kb / 1024)) "$above" "$times" "$eog_above"
done
echo "ms: start to the first frame showing the picture, told by its colours on screen (median of $runs);" \
    "+MB: resident memory once the screen settled, above the program's idle footprint" \
    "(ours $(above "$viewer_idle" 0 1024 %.0f) MB, eog $(above "$eog_idle" 0 1024 %.0f) MB);" \
    "x decoded: that over the 8-bit RGBA picture's size; speed-up = eog's time / ours"
echo "goals: 1.5x eog's speed on PNG and JPEG, HDR under 500 ms, at most 1.5x decoded;" \
    "$(nproc) processors, load $(cut -d' ' -f1-3 /proc/loadavg)"
if [ -s "$work/probe.log" ]; then
    echo "probe messages:"
    sort -u "$work/probe.log" | head -5
fi
