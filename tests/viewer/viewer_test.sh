#!/usr/bin/env bash
# kavel2 end to end through pc98run: a script glides up and is gone at the end; a missing
# script says so.
set -euo pipefail
bin=$1
game=$2
# shellcheck source-path=SCRIPTDIR source=../support/e2e.sh
source "$(cd "$(dirname "$0")" && pwd)/../support/e2e.sh"
e2e_start
cd "$work"
printf 'FIRST LINE\r\nSECOND LINE\r\n#\r\nNEVER\r\n' > t.scr
cat > glide.script <<'SCRIPT'
until FIRST LINE
wait 150
shot first
until SECOND LINE
wait 300
shot second
SCRIPT
"$bin/pc98run" --headless --max-seconds 60 --script glide.script --dump d -- "$game/kavel2" t.scr 1 0 1 20 1 4 \
  || fail "kavel2 exited with $?"
# Halfway through its 20 rows (150 retraces = 10 rows) the first line stands at about row 12.
grep -n 'FIRST LINE' d/first.txt | grep -q '^1[23]:' || fail "first line not near row 12: $(grep -n FIRST d/first.txt)"
# At the top of its travel the second line stands at row 3.
grep -n 'SECOND LINE' d/second.txt | grep -q '^4:' || fail "second line not at row 3: $(grep -n SECOND d/second.txt)"
grep -q 'NEVER' d/second.txt && fail "a line after the end mark was shown"
[ -z "$(tr -d ' \n' < d/exit.txt)" ] || fail "the screen is not cleared at the end"

"$bin/pc98run" --headless --max-seconds 10 --dump e -- "$game/kavel2" none.scr 1 0 1 20 1 4 2>err.txt || true
grep -q "Can't open file" err.txt || fail "no message for a missing script"

# Too few arguments: the usage reaches the terminal too, not only the screen that closes at once.
status=0
"$bin/pc98run" --headless --max-seconds 10 --dump u -- "$game/kavel2" t.scr 1 0 2>err.txt || status=$?
[ $status -eq 1 ] || fail "kavel2 with too few arguments ended with $status"
grep -q "usage: kavel2 script mode area smooth rows spare colour" err.txt || fail "no usage on standard error"
grep -q "usage: kavel2" u/exit.txt || fail "no usage on the screen"
echo "viewer: all checks passed"
