#!/usr/bin/env bash
# The casino end to end: orba1 through pc98run with a fixed clock, in the game directory.
#   casino_e2e_test.sh BIN GAME spin    a roulette spin: bet, stake, confirmation, wheel,
#                                       settlement and money; then the main menu again
#   casino_e2e_test.sh BIN GAME race    a horse race to its prize, then the main menu again
#   casino_e2e_test.sh BIN GAME raid    raids from the fourth bunny click lose their stakes
#                                       until the money is 0 and the program ends
# Screenshots stay in $CASINO_SHOTS when it is set.
set -euo pipefail
# The quit region, the yes/no buttons and the calculator.
# shellcheck source-path=SCRIPTDIR source=../support/orba1_places.sh
source "$(cd "$(dirname "$0")" && pwd)/../support/orba1_places.sh"
# shellcheck source-path=SCRIPTDIR source=../support/e2e.sh
source "$(cd "$(dirname "$0")" && pwd)/../support/e2e.sh"
bin=$(cd "$1" && pwd)
game=$(cd "$2" && pwd)
what=$3
e2e_start "${CASINO_KEEP:-}"
shots=${CASINO_SHOTS:-$work/shots}
mkdir -p "$shots"
need_files "$game" same.tx bunny.pex wheel1.pex layout.pex dentaku.pex keiba2.o
cd "$game"
run() { "$bin/pc98run" --headless --clock 12:00:00 --max-seconds 900 "$@"; }
row() { sed -n "$(($2 + 1))p" "$1"; }  # row N (from 0) of a text dump

# Regions of the main menu.
casino_region='200 170'
race_region='340 280'

# The money the settlement should leave: before the spin, stake, bet (47 odd) and the line.
settled_money() {
  local money=$1 stake=$2 line=$3 n
  n=$(echo "$line" | sed -n 's/^  \([0-9][0-9]*\)  .*が当たりです！$/\1/p')
  if [ -n "$n" ] && [ $((n % 2)) = 1 ]; then echo $((money - stake + 2 * stake)); else echo $((money - stake)); fi
}

if [ "$what" = spin ]; then
  {
    printf 'wait 300\nclick %s\n' "$casino_region"
    printf 'until カジノ・ステラ\nshot title\nkey RETURN\n'
    printf 'until レイアウトの賭けたい\nshot table\n'
    printf 'click 340 240\n'                       # the odd numbers
    printf 'until 賭け金を電卓で\n'
    type_amount 10
    printf 'until この金額で賭けますか\nshot confirm\nclick %s\n' "$yes"
    printf 'wait 100\nshot wheel\nwait 600\nshot settle\nkey RETURN\n'
    printf 'until まだ続けますか\nshot again\nclick %s\n' "$no"
    # Back in the main menu, whose regions react again: the quit region ends the program.
    printf 'wait 200\nshot menu\nclick %s\nwait 200\n' "$quit_region"
  } > "$work/spin.script"
  s=$(status_of run --script "$work/spin.script" --dump "$work/spin" -- ./orba1)
  [ "$s" = 1 ] || { cat "$work/out.txt"; fail "the spin run ended with status $s"; }
  d=$work/spin
  row "$d/confirm.txt" 24 | grep -qF '所持金は 90 万円です' || fail "the stake is not taken before the confirmation"
  line=$(row "$d/settle.txt" 20)
  echo "settlement: $line"
  echo "$line" | grep -qE '^  ([0-9]+  (赤|黒) (偶数|奇数) (前半|後半) (上段|中段|下段) が当たりです！|0{1,2} ディーラーの目です！)$' \
    || fail "no settlement line on row 20: $line"
  want=$(settled_money 100 10 "$line")
  row "$d/settle.txt" 24 | grep -qF "所持金は $want 万円です" || fail "money after the spin is not $want"
  if [ "$want" = 110 ]; then
    row "$d/settle.txt" 23 | grep -qF '儲けは 20 万円です' || fail "no winnings line"
  else
    row "$d/settle.txt" 22 | grep -qF '残念、はずれです' || fail "no losing text"
  fi
  grep -q 'play casino2.o accepted' "$d/sound.log" || fail "no hall music"
  [ "$(grep -c 'play or_main.o accepted' "$d/sound.log")" -ge 2 ] || fail "the main menu music did not restart"
  cp "$d"/{title,table,confirm,wheel,settle,menu}.png "$shots/" 2>/dev/null || true
  echo "casino spin: all checks passed"
  exit 0
fi

if [ "$what" = race ]; then
  # The same race twice: timing and draws do not depend on the horse typed, so the second run
  # bets on the horse that won the first and must be paid.
  race_script() {
    local horse=$1
    printf 'wait 300\nclick %s\n' "$race_region"
    printf 'until 各馬の賭け率は\nshot odds\nkey RETURN\n'
    printf 'until どの馬に賭けますか\n'
    type_amount "$horse"
    printf 'until 賭け金を電卓で\n'
    type_amount 5
    printf 'until この金額で賭けますか\nclick %s\n' "$yes"
    printf 'wait 60\nshot start\nkey RETURN\n'
    printf 'wait 200\nshot running\n'
    printf 'until ゴール！\nkey RETURN\n'
    printf 'until 番が優勝です\nshot winner\nwait 400\nshot result\nkey RETURN\n'
    printf 'until 次のレースも\nkey RETURN\nwait 40\nshot money\nkey RETURN\n'
    printf 'until まだ続けますか\nclick %s\n' "$no"
    printf 'wait 200\nshot menu\nclick %s\nwait 200\n' "$quit_region"
  }
  race_script 1 > "$work/race1.script"
  s=$(status_of run --script "$work/race1.script" --dump "$work/race1" -- ./orba1)
  [ "$s" = 1 ] || { cat "$work/out.txt"; fail "the first race ended with status $s"; }
  winner=$(row "$work/race1/winner.txt" 22 | sed -n 's/^  \([1-5]\) 番が優勝です！.*/\1/p')
  [ -n "$winner" ] || fail "no winner on row 22"
  race_script "$winner" > "$work/race2.script"
  s=$(status_of run --script "$work/race2.script" --dump "$work/race2" -- ./orba1)
  [ "$s" = 1 ] || { cat "$work/out.txt"; fail "the second race ended with status $s"; }
  d=$work/race2
  row "$d/winner.txt" 22 | grep -qF "$winner 番が優勝です！" || fail "the second race had another winner"
  read -r -a odds <<< "$(row "$d/odds.txt" 22 | sed 's/[^0-9]/ /g')"
  [ "${#odds[@]}" = 5 ] || fail "not five odds on row 22"
  prize=$((odds[winner - 1] * 5))
  echo "winner $winner at odds ${odds[winner - 1]}: prize $prize"
  row "$d/result.txt" 22 | grep -qF 'おめでとうございます' || fail "no winning text"
  row "$d/result.txt" 23 | grep -qF "賞金は $prize 万円です。" || fail "the prize is not $prize"
  row "$d/money.txt" 24 | grep -qF "所持金は $((100 - 5 + prize)) 万円です" || fail "money after the prize"
  # The first run lost on horse 1 unless it won.
  if [ "$winner" != 1 ]; then
    row "$work/race1/result.txt" 22 | grep -qF '残念、はずれです' || fail "no losing text"
    row "$work/race1/money.txt" 24 | grep -qF '所持金は 95 万円です' || fail "money after a lost race"
  fi
  for f in keiba2.o keiba3.o charge.o vic2.o; do grep -q "play $f accepted" "$d/sound.log" || fail "no $f"; done
  cp "$d"/{odds,start,running,result,menu}.png "$shots/" 2>/dev/null || true
  echo "casino race: all checks passed"
  exit 0
fi

if [ "$what" = raid ]; then
  {
    printf 'wait 300\nclick %s\n' "$casino_region"
    printf 'until カジノ・ステラ\nkey RETURN\n'
    for round in 1 2 3 4 5 6 7 8 9 10; do
      printf 'until レイアウトの賭けたい\n'
      # The lowest region of the left bunny: three texts, then the raid.
      printf 'click 50 245\nuntil 網タイツ\nclick 50 245\nuntil じろじろ\nclick 50 245\nuntil 警備の人\n'
      printf 'click 50 245\nuntil 入口の扉\nshot raid%s\nkey RETURN\n' "$round"
      printf 'until 賭け金を電卓で\nshot stake%s\n' "$round"
      type_amount 10
      printf 'wait 700\nshot settle%s\nkey RETURN\n' "$round"
      [ "$round" = 10 ] && break
      printf 'until まだ続けますか\nclick %s\n' "$yes"
    done
    printf 'until すっからかん\nshot broke\nkey RETURN\n'
    printf 'until ＧＡＭＥ\nshot over\nkey RETURN\nwait 200\nshot never\n'
  } > "$work/raid.script"
  s=$(status_of run --script "$work/raid.script" --dump "$work/raid" -- ./orba1)
  d=$work/raid
  [ "$s" = 1 ] || { cat "$work/out.txt"; fail "the raids ended with status $s"; }
  for round in 1 2 3 4 5 6 7 8 9 10; do
    row "$d/settle$round.txt" 24 | grep -qF "所持金は $((100 - 10 * round)) 万円です" || fail "round $round: the stake was not lost"
  done
  row "$d/settle1.txt" 20 | grep -qE 'が当たりです！|ディーラーの目です！' || fail "no settlement line after the raid"
  [ -e "$d/never.png" ] && fail "the program went on after the money ran out"
  grep -q 'play syugeki2.o accepted' "$d/sound.log" || fail "no raid music"
  grep -q 'play hit.o accepted' "$d/sound.log" || fail "no hit"
  cp "$d"/{raid1,settle1,broke,over}.png "$shots/" 2>/dev/null || true
  echo "casino raid: all checks passed"
  exit 0
fi
fail "unknown case $what"
