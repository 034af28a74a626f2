#!/usr/bin/env bash
# The utility as a desktop user meets it: on a fresh X server (Xvfb) with a
# real window manager (openbox), driven by real X input (xdotool, wmctrl).
# Checks the window class against the desktop entry, the icon, the keyboard
# (Tab, Space, Escape), resizing to a large size and to the minimum, a higher
# scale factor, a second start, and quitting by the window manager's close
# and by SIGTERM, each ending with the log's end banner and status 0, and
# that the --headless picture is what the screen shows.
# Usage: desktop-behaviour.sh UTILITY DESKTOP_ENTRY
# Exits 77 (skipped) when a tool it needs is missing.
set -u
utility=$1
desktop_entry=$2

# shellcheck source=../support/desktop-helpers.sh
source "$(dirname "$0")/../support/desktop-helpers.sh"
log="$XDG_DATA_HOME/Application Support/Vexlor6/VexlorUtilityRenderLog.txt"

openbox >/dev/null 2>&1 &
wm=$!
sleep 1

# Starts the utility and waits for its main window; sets pid and wid.
start() {
    "$utility" "$@" >"$work/out" 2>"$work/err" &
    pid=$!
    wid=
    # Up to 30 s: a sanitizer build on a loaded machine starts slowly.
    for _ in $(seq 300); do
        wid=$(xdotool search --onlyvisible --name '^Vexlor Utility$' 2>/dev/null | head -1)
        [ -n "$wid" ] && break
        sleep 0.1
    done
    [ -n "$wid" ] || { echo "FAILED: the main window never appeared"; cat "$work/err"; exit 1; }
    xdotool windowactivate --sync "$wid" 2>/dev/null
    sleep 0.5
}

# The About button keeps to the bottom-right corner and the help button to
# the bottom-left: their grey faces (not the black footer) on screen.
# The argument is the scale factor of the run.
buttons_in_corners() {
    local scale=${1:-1}
    geometry
    import -window root "$work/shot.png" 2>/dev/null
    local about help
    about=$(pixel "$work/shot.png" $((X + WIDTH - 40 * scale)) $((Y + HEIGHT - 22 * scale)))
    help=$(pixel "$work/shot.png" $((X + 20 * scale)) $((Y + HEIGHT - 30 * scale)))
    local ar=${about%%,*} hr=${help%%,*}
    [ "$ar" -gt 40 ] && [ "$hr" -gt 40 ] && [ $((X + WIDTH)) -le 1600 ] && [ $((Y + HEIGHT)) -le 1000 ] || {
        echo "  window ${WIDTH}x${HEIGHT}+$X+$Y, About face $about, help face $help"
        return 1
    }
}

# --- identity
start
wm_class=$(xprop -id "$wid" WM_CLASS)
startup_class=$(sed -n 's/^StartupWMClass=//p' "$desktop_entry")
check "WM_CLASS ($wm_class) holds the desktop entry's StartupWMClass ($startup_class)" \
    grep -q "\"$startup_class\"" <<<"$wm_class"
check "the window shows an icon" bash -c "xprop -id $wid _NET_WM_ICON | grep -q 'Icon ('"

# --- keyboard: the window starts on "Choose…"; Tab goes to the help button, then to About…
xdotool key --clearmodifiers Tab
sleep 0.3
xdotool key --clearmodifiers Tab
sleep 0.3
xdotool key --clearmodifiers space
sleep 1
check "Tab twice then Space opens the About window" window_named '^About Vexlor Utility$'
xdotool key --clearmodifiers Escape
sleep 0.8
check "Escape closes the About window" bash -c "! xdotool search --onlyvisible --name '^About Vexlor Utility$' >/dev/null 2>&1"
check "the main window stays" window_named '^Vexlor Utility$'

# --- resizing
xdotool windowmove --sync "$wid" 0 0 2>/dev/null
xdotool windowsize --sync "$wid" 1200 800 2>/dev/null
sleep 1
check "at 1200x800 both buttons sit in the bottom corners" buttons_in_corners
xdotool windowsize --sync "$wid" 200 100 2>/dev/null
sleep 1
geometry
check "the window keeps its minimum size (${WIDTH}x${HEIGHT})" \
    test "$WIDTH" -ge 520 -a "$HEIGHT" -ge 300
check "at the minimum size both buttons sit in the bottom corners" buttons_in_corners

# --- a second start: the first window comes back to the front
xdotool windowminimize --sync "$wid" 2>/dev/null
sleep 0.5
second_status=0
timeout 20 "$utility" >"$work/out2" 2>"$work/err2" || second_status=$?
check "a second start exits 0 ($second_status)" test "$second_status" -eq 0
sleep 1
check "the first window is shown again" \
    bash -c "! xprop -id $wid _NET_WM_STATE | grep -q _NET_WM_STATE_HIDDEN"
check "the first copy still runs" kill -0 "$pid"

# --- the window manager's close quits
wmctrl -c 'Vexlor Utility'
finish
check "closing the main window ends with status 0 ($status)" test "$status" = 0
check "the log ends with the end banner after a close" ends_with_banner
check "the run printed its log's path" grep -q "^Log: " "$work/out"

# --- SIGTERM quits the same way
start
kill -TERM "$pid"
finish
check "SIGTERM ends with status 0 ($status)" test "$status" = 0
check "the log ends with the end banner after SIGTERM" ends_with_banner

# --- Ctrl+Q quits the same way
start
xdotool key --clearmodifiers ctrl+q
finish
check "Ctrl+Q ends with status 0 ($status)" test "$status" = 0

# --- the --headless picture is what the screen shows: the main window's
# client area grabbed from the X server equals the picture the utility
# renders without a display, but for the focus ring that the shown (key)
# window draws round its focused button: the pixels that differ must all lie
# in one button-sized box. Every start adds a diagnostic collection, which
# the window lists newest first: four collections stamped in the future keep
# the listed ones the same for both runs.
for stamp in 2099-01-01-000001 2099-01-01-000002 2099-01-01-000003 2099-01-01-000004; do
    mkdir -p "$(dirname "$log")/VexlorUtilityRenderLog_DiagnosticReports_$stamp"
done
headless_status=0
timeout 30 "$utility" --headless >"$work/headless.out" 2>"$work/headless.err" || headless_status=$?
picture=$(sed -n 's/^Main window: //p' "$work/headless.out")
check "--headless writes the main window's picture ($headless_status)" test -s "$picture"
start
xdotool mousemove 1590 990  # no button under the pointer
sleep 0.5
same_as_screen() {
    import -window "$wid" "$work/shown.png" 2>/dev/null || return 1
    local shown_size picture_size differing box
    shown_size=$(identify -format '%wx%h' "$work/shown.png")
    picture_size=$(identify -format '%wx%h' "$picture")
    [ "$shown_size" = "$picture_size" ] || { echo "  shown $shown_size, picture $picture_size"; return 1; }
    differing=$(compare -metric AE -fuzz 2% "$picture" "$work/shown.png" null: 2>&1)
    [ "${differing%%.*}" -eq 0 ] 2>/dev/null && return 0
    # The box round every differing pixel.
    box=$(convert "$picture" "$work/shown.png" -compose difference -composite \
        -colorspace gray -threshold 2% -format '%@' info:)
    local w=${box%%x*} rest=${box#*x}
    local h=${rest%%+*}
    echo "  $differing pixels differ, within ${box}"
    [ "$w" -le 140 ] && [ "$h" -le 40 ]
}
check "the --headless picture equals the shown window but for the focus ring" same_as_screen
kill -TERM "$pid"
finish


# The window's outer frame (title bar included) lies inside the screen.
frame_inside() {
    geometry
    local extents top
    extents=$(xprop -id "$wid" _NET_FRAME_EXTENTS | sed -n 's/.*= *//p')
    top=$(cut -d, -f3 <<<"$extents" | tr -d ' ')
    [ $((Y - ${top:-0})) -ge 0 ] && [ $((X + WIDTH)) -le 1600 ] && [ $((Y + HEIGHT)) -le 1000 ] || {
        echo "  window ${WIDTH}x${HEIGHT}+$X+$Y, frame extents $extents"
        return 1
    }
}

# --- twice the scale: the window still fits the screen.
QT_SCALE_FACTOR=2 start
check "at scale factor 2 the buttons stay on screen" buttons_in_corners 2
check "at scale factor 2 the title bar lies on the screen" frame_inside
kill -TERM "$pid"
finish

[ "$failures" -eq 0 ] || { echo "$failures check(s) failed"; exit 1; }
echo "all desktop checks passed"
