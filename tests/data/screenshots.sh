#!/usr/bin/env bash
# Headless screenshots of every scene with the shipped data, for looking at the pictures where the
# game shows them: the main menu, the heroines and the four-portrait finale, the staff pictures,
# the casino hall, a spin, the calculator, a race, the raid, and the shooting gallery when it is
# there. Runs the scenes' own end-to-end scripts with their screenshot folders pointed at OUT.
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
if [ -f "$src/tests/shooting/shooting_e2e_test.sh" ]; then
  SHOOTING_SHOTS=$out/shooting bash "$src/tests/shooting/shooting_e2e_test.sh" "$build/bin" "$build/game" || true
fi
echo "screenshots in $out"
