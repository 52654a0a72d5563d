#!/usr/bin/env bash
# The text test screen through pc98run: its rows come back from the dump as the UTF-8 the program
# wrote (the script's expect lines and the golden dump), and its frames show the golden PNGs'
# pixels exactly (decoded: how libpng and zlib pack them may change). UPDATE_GOLDEN=1 rewrites
# the golden files after a change that is meant.
set -euo pipefail
bin=$1
src=$(cd "$(dirname "$0")" && pwd)
# shellcheck source-path=SCRIPTDIR source=../support/e2e.sh
source "$src/../support/e2e.sh"
golden=$src/golden
e2e_start

status=0
"$bin/pc98run" --headless --max-seconds 30 --script "$src/text_screen.script" --dump "$work" \
  -- "$bin/text_screen" || status=$?
[ $status -eq 0 ] || fail "text_screen ended with $status"

files="text.png text.txt crosshair.png"
if [ "${UPDATE_GOLDEN:-}" = 1 ]; then
  mkdir -p "$golden"
  for f in $files; do cp "$work/$f" "$golden/$f"; done
  echo "golden files rewritten in $golden: look at them before committing"
  exit 0
fi
for f in $files; do
  [ -s "$golden/$f" ] || fail "no golden $f (run with UPDATE_GOLDEN=1)"
  case $f in
    *.png) "$bin/same_pixels" "$work/$f" "$golden/$f" ;;
    *) cmp -s "$work/$f" "$golden/$f" ;;
  esac || fail "$f differs from the golden file (rerun with UPDATE_GOLDEN=1 if the change is meant)"
done
echo "text screen: matches the golden files"
