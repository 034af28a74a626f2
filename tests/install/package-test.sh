#!/usr/bin/env bash
# The Debian packages and the desktop metadata, checked as a distribution
# would: the desktop entry and the metainfo validate, lintian finds no error
# in either package, each package holds every file of its part of the install
# tree, and the unpacked runtime package runs vexlor-image (with its platform
# module), the utility and the viewer.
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
[ -n "$runtime" ] && [ -n "$dev" ] || { echo "FAILED: packages missing"; ls "$build/packages"; exit 1; }

for deb in "$runtime" "$dev"; do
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
dpkg-deb -c "$dev" | grep -q '/usr/share/doc/vexlor-dev/html/index.html$' ||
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
    dpkg-deb -c "$runtime" | grep -q "/usr/share/$shot\$" || fail "the package lacks $shot"
done

[ "$failures" -eq 0 ] || { echo "$failures check(s) failed"; exit 1; }
echo "packages checked: $(basename "$runtime") $(basename "$dev")"
