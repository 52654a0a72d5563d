#!/usr/bin/env bash
# The Debian package built from the tree (CPack, as scripts/package makes it).
#   package_test.sh lintian DIR VERSION     lintian accepts DIR/orba1_VERSION_*.deb without errors
#   package_test.sh unpacked DIR VERSION    its fields; unpacked with dpkg-deb -x, the installed
#                                           game's and the desktop files' tests on its usr/
set -euo pipefail
what=$1
version=$3
here=$(cd "$(dirname "$0")" && pwd)
fail() { echo "FAIL: $*"; exit 1; }
debs=("$2"/orba1_"$version"_*.deb)
[ ${#debs[@]} = 1 ] && [ -f "${debs[0]}" ] || fail "not one package in $2: ${debs[*]}"
deb=${debs[0]}

if [ "$what" = lintian ]; then
  command -v lintian >/dev/null || { echo "lintian is not installed (scripts/deps test installs it): skipped"; exit 77; }
  lintian --fail-on error --display-info "$deb" || fail "lintian found errors"
  echo "lintian: no errors"
  exit 0
fi

field() { dpkg-deb --field "$deb" "$1"; }
[ "$(field Package)" = orba1 ] && [ "$(field Version)" = "$version" ] && [ "$(field Section)" = games ] ||
  fail "package $(field Package) $(field Version), section $(field Section)"
# The dependencies come from the binaries: the three libraries the game links, with versions.
depends=$(field Depends)
for library in libsdl2-2.0-0 libgme0 libpng16-16 libc6; do
  [[ $depends =~ (^|, )$library\ \(\>=\ [^\)]+\) ]] || fail "Depends lacks $library: $depends"
done
# Everything lies under /usr, owned by root.
dpkg-deb --contents "$deb" | awk '$2 != "root/root" || $6 !~ /^\.\/usr\// { print; bad = 1 } END { exit bad }' ||
  fail "files outside /usr or not root's"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
dpkg-deb -x "$deb" "$work/root"
"$here/installed_test.sh" "$work/root/usr" "$version"
"$here/desktop_files_test.sh" "$work/root/usr" org.example.orba1
echo "package: all checks passed"
