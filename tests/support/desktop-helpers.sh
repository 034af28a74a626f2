# What the desktop behaviour scripts share, sourced at their start: the run
# on a fresh X server (the script again under xvfb-run; 77, skipped, when a
# tool is missing), a private data and config folder in `work` removed at the
# end (with the application `pid` and the window manager `wm` still running),
# and then checks tried again while the desktop settles, waiting for the
# application to end, its log's end banner, windows by name, screenshot
# pixels and the window's geometry. The caller sets `log` and `wid`.

for tool in xvfb-run openbox wmctrl xdotool xprop xwininfo import convert compare identify timeout; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "skipped: $tool is not installed"
        exit 77
    fi
done
if [ -z "${KORVEL_IN_XVFB:-}" ]; then
    exec timeout -k 10 300 xvfb-run -a -s "-screen 0 1600x1000x24" \
        env KORVEL_IN_XVFB=1 bash "$0" "$@"
fi

work=$(mktemp -d)
failures=0
pid=
cleanup() {
    [ -n "$pid" ] && kill -KILL "$pid" 2>/dev/null
    [ -n "${wm:-}" ] && kill "$wm" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

export XDG_DATA_HOME=$work/data XDG_CONFIG_HOME=$work/config QT_QPA_PLATFORM=xcb
export LANG=C.UTF-8 LANGUAGE=
unset QT_SCALE_FACTOR

check() {  # description, then a command that must succeed
    local what=$1 attempt
    shift
    # The desktop settles on its own time (mapping, placing, painting), later
    # on a loaded machine: a failing check is tried again for three seconds.
    for attempt in 1 2 3 4 5 6; do
        if "$@" >"$work/check.out" 2>&1; then
            echo "ok: $what"
            return
        fi
        sleep 0.5
    done
    cat "$work/check.out"
    echo "FAILED: $what"
    failures=$((failures + 1))
}

# Waits up to 60 s for the application to end (a sanitizer build's leak
# check at exit takes seconds on a loaded machine, and a copy still ending
# would take the next start's files as a second start); its status in `status`.
finish() {
    status=timeout
    for _ in $(seq 600); do
        if ! kill -0 "$pid" 2>/dev/null; then
            wait "$pid"
            status=$?
            pid=
            return
        fi
        sleep 0.1
    done
}

ends_with_banner() {
    tail -5 "$log" | head -2 | grep -q "Application was terminated normally" &&
        tail -1 "$log" | grep -q -- '--\\/--'
}

window_named() { xdotool search --onlyvisible --name "$1" >/dev/null 2>&1; }

# The pixel at x,y of a screenshot, as "r,g,b".
pixel() {
    convert "$1" -crop "1x1+$2+$3" -depth 8 txt:- | tail -1 |
        sed -E 's/^[^:]*: *\( *([0-9]+), *([0-9]+), *([0-9]+).*/\1,\2,\3/'
}

# The window's client area on the screen in X, Y, WIDTH, HEIGHT.
geometry() {
    local info
    info=$(xwininfo -id "$wid")
    X=$(sed -n 's/.*Absolute upper-left X: *//p' <<<"$info")
    Y=$(sed -n 's/.*Absolute upper-left Y: *//p' <<<"$info")
    WIDTH=$(sed -n 's/.*Width: *//p' <<<"$info")
    HEIGHT=$(sed -n 's/.*Height: *//p' <<<"$info")
}
