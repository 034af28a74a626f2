#!/usr/bin/env bash
# The Debian packages and the desktop metadata, checked as a distribution
# would: the desktop entry and the metainfo validate, lintian finds no error
# in either package, each package holds every file of its part of the install
# tree, the unpacked runtime package runs vexlor-image (with its platform
# module), the utility and the viewer, and the debug-symbols package gives a
# crash report of the utility its files and lines.
# Usage: package-test.sh BUILD_DIR SOURCE_DIR. Exits 77 (skipped) when a tool
# it needs is missing.
set -u
build=$1
source=$2
for tool in dpkg-deb dpkg-shlibdeps lintian desktop-file-validate appstreamcli cpack; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "skipped: $tool is not installed"
        exit 77
    fi
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
    echo "FAILED: $*"
    failures=$((failures + 1))
}

for id in com.vexlor.VexlorUtility com.vexlor.VexlorViewer; do
    desktop-file-validate "$source/packaging/$id.desktop" || fail "desktop-file-validate $id"
    appstreamcli validate --no-net "$build/$id.metainfo.xml" || fail "appstreamcli validate $id"
done

rm -rf "$build/packages"
bash "$source/scripts/make-package" "$build" || { echo "FAILED: make-package"; exit 1; }
runtime=$(ls "$build"/packages/vexlor_*_amd64.deb 2>/dev/null | head -1)
dev=$(ls "$build"/packages/vexlor-dev_*_amd64.deb 2>/dev/null | head -1)
dbgsym=$(ls "$build"/packages/vexlor-dbgsym_*_amd64.ddeb 2>/dev/null | head -1)
[ -n "$runtime" ] && [ -n "$dev" ] && [ -n "$dbgsym" ] ||
    { echo "FAILED: packages missing"; ls "$build/packages"; exit 1; }

for deb in "$runtime" "$dev" "$dbgsym"; do
    lintian --no-tag-display-limit "$deb" >"$work/lintian" 2>&1
    grep -E '^W:' "$work/lintian" | sed 's/^/  lintian warning: /'
    if grep -qE '^E:' "$work/lintian"; then
        grep -E '^E:' "$work/lintian"
        fail "lintian errors in $(basename "$deb")"
    fi
done

# Every file of each component's install tree is in its package.
for pair in "runtime:$runtime" "dev:$dev"; do
    component=${pair%%:*}
    deb=${pair#*:}
    cmake --install "$build" --prefix "$work/tree-$component/usr" --component "$component" \
        >/dev/null || fail "install of $component"
    (cd "$work/tree-$component" && find . -type f | sed 's|^\./|./|' | sort) >"$work/want"
    dpkg-deb -c "$deb" | awk '{print $6}' | sort >"$work/have"
    missing=$(comm -23 "$work/want" "$work/have")
    [ -z "$missing" ] || fail "$component files not packaged: $missing"
done

# The developers' reference is in the -dev package.
dpkg-deb -c "$dev" | grep '/usr/share/doc/vexlor-dev/html/index.html$' >/dev/null ||
    fail "the -dev package lacks the reference"

# The unpacked runtime package runs from where it lies.
dpkg-deb -x "$runtime" "$work/root"
version=$("$work/root/usr/bin/vexlor-image" --version) || fail "vexlor-image --version"
echo "packaged: $version"
"$work/root/usr/bin/vexlor-media" --version >/dev/null || fail "vexlor-media --version"
# A preview needs the packaged platform module, found from the program's place.
printf '\0\0\2\0\0\0\0\0\0\0\0\0\1\0\1\0\40\50\1\2\3\4' >"$work/dot.tga"
"$work/root/usr/bin/vexlor-image" preview "$work/dot.tga" "$work/dot.png" --size 4x4 ||
    fail "vexlor-image preview"
XDG_DATA_HOME=$work/data XDG_CONFIG_HOME=$work/config LANG=C QT_QPA_PLATFORM=offscreen \
    "$work/root/usr/bin/vexlor-utility" --headless >"$work/out" 2>"$work/err" ||
    { cat "$work/err"; fail "the packaged utility headless"; }
grep -q '^Main window: ' "$work/out" || fail "the packaged utility made no picture"
XDG_DATA_HOME=$work/data XDG_CONFIG_HOME=$work/config LANG=C QT_QPA_PLATFORM=offscreen \
    "$work/root/usr/bin/vexlor-viewer" --headless "$work/dot.tga" >"$work/out" 2>"$work/err" ||
    { cat "$work/err"; fail "the packaged viewer headless"; }
grep -q '^Main window: ' "$work/out" || fail "the packaged viewer made no picture"
# The metainfo's screenshots, made from the built applications.
for shot in vexlor-utility/screenshots/main-window.png vexlor-viewer/screenshots/viewer-window.png; do
    dpkg-deb -c "$runtime" | grep "/usr/share/$shot\$" >/dev/null || fail "the package lacks $shot"
done

# The debug symbols: the packaged utility, crashed on an X server, has its
# report made readable at its next start with our functions' files and lines,
# read from the debug-symbols package's files (mounted, in a namespace of the
# test's own, where the system keeps debug files).
dpkg-deb -x "$dbgsym" "$work/dbgsym"
cat >"$work/crash.sh" <<'SCRIPT'
set -u
root=$1 debug=$2 home=$3
mount --bind "$debug/usr/lib/debug" /usr/lib/debug
export HOME=$home XDG_DATA_HOME=$home/data XDG_CONFIG_HOME=$home/config LANG=C
unset QT_QPA_PLATFORM
Xvfb -displayfd 1 -screen 0 800x600x24 -nolisten tcp >"$home/display" 2>/dev/null &
xvfb=$!
for _ in $(seq 100); do [ -s "$home/display" ] && break; sleep 0.1; done
export DISPLAY=:$(cat "$home/display")
"$root/usr/bin/vexlor-utility" >/dev/null 2>&1 &
utility=$!
sleep 3
kill -SEGV "$utility"
wait "$utility"
"$root/usr/bin/vexlor-utility" --headless >/dev/null 2>&1
kill "$xvfb"
SCRIPT
if command -v Xvfb >/dev/null && [ -d /usr/lib/debug ]; then
    mkdir -p "$work/crash-home"
    unshare --user --map-root-user --mount bash "$work/crash.sh" "$work/root" "$work/dbgsym" \
        "$work/crash-home" 2>/dev/null
    report=$(find "$work/crash-home/data" -path '*_DiagnosticReports_*' -name '*.crash' | head -1)
    if [ -z "$report" ]; then
        fail "no crash report of the packaged utility"
    elif ! grep -q '^      main at app/main.cpp:[0-9]' "$report"; then
        sed 's/^/  /' "$report" | head -40
        fail "the debug-symbols package did not give the utility's files and lines"
    fi
else
    echo "  (the debug symbols not checked: Xvfb or /usr/lib/debug missing)"
fi

[ "$failures" -eq 0 ] || { echo "$failures check(s) failed"; exit 1; }
echo "packages checked: $(basename "$runtime") $(basename "$dev") $(basename "$dbgsym")"
