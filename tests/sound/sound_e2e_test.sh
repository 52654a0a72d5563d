#!/usr/bin/env bash
# End to end: a program on pc98run shows pages, plays music and meets a refused file; the
# sound log and the text dumps show what a player would have seen and heard.
set -euo pipefail
bin=$1
src=$(cd "$(dirname "$0")" && pwd)
# shellcheck source-path=SCRIPTDIR source=../support/e2e.sh
source "$src/../support/e2e.sh"
e2e_start

cd "$work"
"$bin/txconv" to-tx "$src/same.txt" same.tx
printf 'A o4 l8 L [c e g > c <]2\n' > or_main.mml
"$bin/mmlc" or_main.mml or_main.o
"$bin/pc98run" --headless --max-seconds 60 --script "$src/sound_page.script" --dump "$work/dump" \
  -- "$bin/sound_page98" || fail "the run ended with $?"

blank=$(printf '%65s' '')
expected="0 stop $blank
40 play or_main.o accepted
R stop or_main.o
R play pelmon.o refused
R stop pelmon.o
R play pelmon.o refused"
actual=$(sed -E '3,$s/^[0-9]+ /R /' "$work/dump/sound.log")
[ "$actual" = "$expected" ] || { echo "sound.log:"; cat "$work/dump/sound.log"; fail "unexpected sound log"; }
grep -q 'ぽ～ん ｶﾀｶﾅ' "$work/dump/page.txt" || fail "the page lacks its second line"
grep -q 'おしまい' "$work/dump/end.txt" || fail "the last lines are missing"
echo "sound end to end: all checks passed"
