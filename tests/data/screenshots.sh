#!/usr/bin/env bash
# Headless screenshots of every scene with the shipped data, for looking at the pictures where the
# game shows them: the main menu, the heroines and the four-portrait finale, the staff pictures,
# the casino hall, a spin, the calculator, a race, the raid, and the shooting gallery with its
# results. Runs the scenes' own end-to-end scripts with their screenshot folders pointed at OUT,
# and a script of its own for the gallery.
#   screenshots.sh BUILD_DIR [OUT]     (OUT defaults to BUILD_DIR/screenshots)
set -euo pipefail
build=$(cd "$1" && pwd)
out=${2:-$build/screenshots}
src=$(cd "$(dirname "$0")/../.." && pwd)
mkdir -p "$out"/{shell,casino,shooting}
SHELL_SHOTS=$out/shell bash "$src/tests/shell/shell_test.sh" "$build/bin" "$build/game" scenes
for what in spin race raid; do
  CASINO_SHOTS=$out/casino bash "$src/tests/casino/casino_e2e_test.sh" "$build/bin" "$build/game" "$what"
done
# The shooting gallery: its opening pages, the range while gunmen appear, and a bout shot away
# at an empty spot to its results and comments.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
{
  printf 'wait 260\nclick 200 277\n'
  printf 'until ▼\nshot shooting-intro-1\nkey RETURN\nwait 20\nuntil ▼\nshot shooting-intro-2\nkey RETURN\nwait 20\n'
  printf 'until ▼\nshot shooting-bout\nkey RETURN\n'
  for i in 1 2 3 4 5 6 7 8; do printf 'wait 12\nshot range-%s\n' "$i"; done
  for i in $(seq 1 75); do printf 'click 300 120\nwait 14\n'; done
  for i in $(seq 1 16); do printf 'until ▼\nshot shooting-page-%02d\nkey RETURN\nwait 20\n' "$i"; done
  printf 'wait 60\nshot shooting-again\n'
} > "$work/shooting.script"
(cd "$build/game" && "$build/bin/pc98run" --headless --max-seconds 300 --script "$work/shooting.script" \
   --dump "$work/shooting" -- ./orba1 > /dev/null 2>&1) || true
cp "$work"/shooting/*.png "$out/shooting/" 2>/dev/null || true
echo "screenshots in $out"
