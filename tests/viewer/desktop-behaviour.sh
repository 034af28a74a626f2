#!/usr/bin/env bash
# The viewer as a desktop user meets it: on a fresh X server (Xvfb) with a
# real window manager (openbox), driven by real X input (xdotool, wmctrl).
# Opens pictures from the command line and finds their pixels on screen at
# 1:1, walks to the next picture, raises an HDR picture's exposure, starts a
# second copy with a file, and quits by Ctrl+Q, the window manager's close
# and SIGTERM, each ending with the log's end banner and status 0.
# Usage: desktop-behaviour.sh VIEWER DESKTOP_ENTRY
# Exits 77 (skipped) when a tool it needs is missing.
set -u
viewer=$1
desktop_entry=$2

# shellcheck source=../support/desktop-helpers.sh
source "$(dirname "$0")/../support/desktop-helpers.sh"
log="$XDG_DATA_HOME/Application Support/Vexlor6/VexlorViewerRenderLog.txt"

# Pictures of four coloured quarters, 400x300, and a grey HDR one. The TGA
# says its rows run from the top (ImageMagick otherwise writes them top first
# under a header that says bottom first).
mkdir -p "$work/pictures"
quarters() {  # file, then the four colours: top left, top right, bottom left, bottom right
    convert -size 200x150 "xc:$2" "xc:$3" +append \( -size 200x150 "xc:$4" "xc:$5" +append \) \
        -append -depth 8 -type TrueColor -orient TopLeft "$1"
}
quarters "$work/pictures/a.png" red lime blue yellow
quarters "$work/pictures/b.tga" white black magenta cyan
convert -size 400x300 xc:'rgb(64,64,64)' -colorspace RGB -set colorspace RGB \
    "$work/pictures/c.hdr" 2>/dev/null

openbox >/dev/null 2>&1 &
wm=$!
sleep 1

# Starts the viewer and waits for its window; sets pid and wid.
start() {
    "$viewer" "$@" >"$work/out" 2>"$work/err" &
    pid=$!
    wid=
    # Up to 30 s: a sanitizer build on a loaded machine starts slowly.
    for _ in $(seq 300); do
        wid=$(xdotool search --onlyvisible --name 'Vexlor Viewer$' 2>/dev/null | head -1)
        [ -n "$wid" ] && break
        sleep 0.1
    done
    [ -n "$wid" ] || { echo "FAILED: the window never appeared"; cat "$work/err"; exit 1; }
    xdotool windowactivate --sync "$wid" 2>/dev/null
    sleep 1
}

# The picture lies centred in the area above the bottom bars (56 pixels) and
# below the menu bar (at most 40): its quarters are 200x150, so points 60
# pixels from the centre fall inside them whatever the menu bar's height.
quarter_colours_are() {  # expected "r,g,b" of the top-left and bottom-right quarters
    geometry
    import -window root "$work/shot.png" 2>/dev/null
    local cx=$((X + WIDTH / 2)) cy=$((Y + 20 + (HEIGHT - 56 - 20) / 2))
    local tl br
    tl=$(pixel "$work/shot.png" $((cx - 60)) $((cy - 50)))
    br=$(pixel "$work/shot.png" $((cx + 60)) $((cy + 50)))
    [ "$tl" = "$1" ] && [ "$br" = "$2" ] || {
        echo "  window ${WIDTH}x${HEIGHT}+$X+$Y: top left $tl, bottom right $br"
        return 1
    }
}

centre_red() {
    geometry
    import -window root "$work/shot.png" 2>/dev/null
    local p
    p=$(pixel "$work/shot.png" $((X + WIDTH / 2)) $((Y + 20 + (HEIGHT - 56 - 20) / 2)))
    echo "${p%%,*}"
}

# --- identity and the first picture at 1:1
start "$work/pictures/a.png"
wm_class=$(xprop -id "$wid" WM_CLASS)
startup_class=$(sed -n 's/^StartupWMClass=//p' "$desktop_entry")
check "WM_CLASS ($wm_class) holds the desktop entry's StartupWMClass ($startup_class)" \
    grep -q "\"$startup_class\"" <<<"$wm_class"
check "the PNG's pixels show on screen" quarter_colours_are "255,0,0" "255,255,0"

# --- the next picture of the folder
xdotool key --clearmodifiers Next
check "Page Down shows the TGA's pixels" quarter_colours_are "255,255,255" "0,255,255"
xdotool key --clearmodifiers space
sleep 1
if [ -s "$work/pictures/c.hdr" ]; then
    before=$(centre_red)
    xdotool key --clearmodifiers --delay 200 bracketright bracketright
    sleep 1
    after=$(centre_red)
    check "raising the exposure brightens the HDR picture ($before -> $after)" \
        test "${after:-0}" -gt "${before:-255}"
fi
xdotool key --clearmodifiers --delay 400 Prior Prior
check "Page Up twice comes back to the PNG" quarter_colours_are "255,0,0" "255,255,0"

# --- a second start hands its file to the first and leaves one copy
second_status=0
timeout 20 "$viewer" "$work/pictures/b.tga" >"$work/out2" 2>"$work/err2" || second_status=$?
check "a second start exits 0 ($second_status)" test "$second_status" -eq 0
check "the first copy still runs" kill -0 "$pid"
check "one viewer runs" test "$(pgrep -c -x vexlor-viewer)" -eq 1
check "the first viewer shows the second start's TGA" quarter_colours_are "255,255,255" "0,255,255"
check "its title names the file" bash -c "xdotool search --onlyvisible --name '^b.tga' >/dev/null"

# --- Ctrl+Q, the window manager's close and SIGTERM quit the same way
xdotool key --clearmodifiers ctrl+q
finish
check "Ctrl+Q ends with status 0 ($status)" test "$status" = 0
check "the log ends with the end banner after Ctrl+Q" ends_with_banner

start "$work/pictures/a.png"
wmctrl -ic "$wid"
finish
check "the window manager's close ends with status 0 ($status)" test "$status" = 0
check "the log ends with the end banner after a close" ends_with_banner

start
kill -TERM "$pid"
finish
check "SIGTERM ends with status 0 ($status)" test "$status" = 0
check "the log ends with the end banner after SIGTERM" ends_with_banner

[ "$failures" -eq 0 ] || { echo "$failures check(s) failed"; exit 1; }
echo "all desktop checks passed"
