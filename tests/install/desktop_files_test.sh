#!/usr/bin/env bash
# The installed desktop entry, AppStream metainfo, icons and manual pages pass their validators.
#   desktop_files_test.sh PREFIX APP_ID
set -euo pipefail
prefix=$1
id=$2
fail() { echo "FAIL: $*"; exit 1; }
for tool in desktop-file-validate appstreamcli man; do
  command -v "$tool" >/dev/null || { echo "$tool is not installed (scripts/deps test installs it): skipped"; exit 77; }
done

desktop=$prefix/share/applications/$id.desktop
out=$(desktop-file-validate "$desktop" 2>&1) && [ -z "$out" ] || fail "desktop-file-validate: $out"
grep -qx 'Exec=orba1' "$desktop" && grep -qx 'Icon=orba1' "$desktop" || fail "the desktop entry does not start orba1 with its icon"
appstreamcli validate --no-net "$prefix/share/metainfo/$id.metainfo.xml" || fail "appstreamcli validate"

# Every size a PNG of that size (its IHDR width and height), and the SVG beside them.
for size in 16 22 24 32 48 64 128 256; do
  png=$prefix/share/icons/hicolor/${size}x${size}/apps/orba1.png
  [ -f "$png" ] || fail "no ${size}x${size} icon"
  [ "$(od -An -tx1 -j16 -N8 "$png" | tr -d ' \n')" = "$(printf '%08x%08x' "$size" "$size")" ] ||
    fail "$png is not ${size}x${size}"
done
[ -f "$prefix/share/icons/hicolor/scalable/apps/orba1.svg" ] || fail "no scalable icon"

# A manual page for kavel2 and every program in games/ (the launcher in section 6, the harness
# and the tools in 1), each free of warnings.
pages=("$prefix/share/man/man6/kavel2.6.gz")
for program in "$prefix"/games/*; do
  name=${program##*/}
  if [ "$name" = orba1 ]; then pages+=("$prefix/share/man/man6/orba1.6.gz"); else pages+=("$prefix/share/man/man1/$name.1.gz"); fi
done
for page in "${pages[@]}"; do
  [ -f "$page" ] || fail "no manual page $page"
  warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$page" 2>&1 >/dev/null) || fail "man $page failed: $warnings"
  [ -z "$warnings" ] || fail "man --warnings $page: $warnings"
done
echo "desktop files: all checks passed"
