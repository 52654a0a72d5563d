#!/usr/bin/env bash
# The shooting gallery end to end: orba1 through pc98run with a fixed clock, in the game directory.
#   shooting_e2e_test.sh BIN GAME lose   a bout lost by not shooting: the result pages against the
#                                        sound log, which hears every enemy shot and every hit
#   shooting_e2e_test.sh BIN GAME menu   the same with a click into the top-right corner first:
#                                        the system menu opens, "戻る" closes it, play goes on
# Screenshots stay in $SHOOTING_SHOTS when it is set.
set -euo pipefail
# The quit region, the yes/no buttons and the calculator.
# shellcheck source-path=SCRIPTDIR source=../support/orba1_places.sh
source "$(cd "$(dirname "$0")" && pwd)/../support/orba1_places.sh"
# shellcheck source-path=SCRIPTDIR source=../support/e2e.sh
source "$(cd "$(dirname "$0")" && pwd)/../support/e2e.sh"
bin=$(cd "$1" && pwd)
game=$(cd "$2" && pwd)
what=$3
e2e_start "${SHOOTING_KEEP:-}"
need_files "$game" same.tx fight.tx fgt1.pex gunman1.ped gunman4.ped gun_s.o
cd "$game"
row() { sed -n "$(($2 + 1))p" "$1"; }  # row N (from 0) of a text dump
# The numbers of a row, in order.
numbers() { row "$1" "$2" | grep -oE '[0-9]+' | tr '\n' ' ' | sed 's/ $//'; }

shooting_region='200 280'
corner='620 30'
back='580 207'

{
  printf 'wait 300\nclick %s\n' "$shooting_region"
  printf 'until ここは星見市\nkey RETURN\nuntil 敵は建物の陰\nkey RETURN\n'
  printf 'until 射撃訓練、開始\nshot start\nkey RETURN\n'
  if [ "$what" = menu ]; then
    printf 'wait 30\nclick %s\nuntil 戻る\nshot menu\nwait 20\nclick %s\nwait 20\nshot after_menu\n' "$corner" "$back"
  fi
  # No shot from here on: the gunmen fire until the damage bar is full.
  printf 'until 体じゅうに衝撃\nshot damage\nkey RETURN\n'
  printf 'until 訓練用のゴム弾\nkey RETURN\nuntil 撃たれる前に撃つ\nkey RETURN\n'
  printf 'until 訓練失敗\nshot lost\nkey RETURN\n'
  printf 'until 射　撃　結　果\nshot results1\nkey RETURN\n'
  printf 'until 敵が撃った回数\nshot results2\nkey RETURN\n'
  # A hit rate of 0 and 14 hits taken: pages 30-34 and 44.
  for text in 命中率が低すぎる 引き金を引く前に 慌てて撃っても 奥の小さな敵 次はもっと丁寧に 撃たれすぎ; do
    printf 'until %s\nkey RETURN\n' "$text"
  done
  printf 'until もう一度、射撃訓練\nshot again\nwait 20\nclick %s\n' "$no"
  printf 'until お疲れさま\nkey RETURN\n'
  printf 'wait 200\nshot menu_again\nclick %s\nwait 200\n' "$quit_region"
} > "$work/$what.script"

s=0
"$bin/pc98run" --headless --clock 12:00:00 --max-seconds 1800 --script "$work/$what.script" --dump "$work/dump" \
  -- ./orba1 > "$work/out.txt" 2>&1 || s=$?
[ "$s" = 1 ] || { cat "$work/out.txt"; fail "the run ended with status $s"; }
d=$work/dump
[ -z "${SHOOTING_SHOTS:-}" ] || { mkdir -p "$SHOOTING_SHOTS"; cp "$d"/*.png "$d"/*.txt "$d"/sound.log "$SHOOTING_SHOTS"/; }

shots=0
if [ "$what" = menu ]; then
  grep -qF 'サウンド' "$d/menu.txt" || fail "the system menu did not open"
  grep -qF '戻る' "$d/after_menu.txt" && fail "the system menu did not close"
  shots=1  # the click into the corner is a shot too
fi

# What the sound log heard from the bout's start to its end: every shot (the player's and the
# gunmen's) plays gun_s.o, a burst ful_auto.o, every hit (the player's) hit.o.
bout_log=$(sed -n '/play combat2.o/,/play or_main.o/p' "$d/sound.log")
heard() { echo "$bout_log" | grep -c "play $1 accepted" || true; }
gun_s=$(heard gun_s.o)
bursts=$(heard ful_auto.o)
hits=$(heard hit.o)
enemy=$((gun_s + bursts - shots))
echo "heard: $gun_s single shots, $bursts bursts, $hits hits; $shots shot by the player"
[ "$hits" = 14 ] || fail "the bout did not end at the fourteenth hit"

# First result page: shots and shots left, hits and hit rate, kills and gunmen still to down.
read -r fired left <<< "$(numbers "$d/results1.txt" 21)"
read -r hit rate <<< "$(numbers "$d/results1.txt" 22)"
read -r kills missed <<< "$(numbers "$d/results1.txt" 23)"
echo "results: fired $fired, left $left, hit $hit, rate $rate%, kills $kills, missed $missed"
[ "$fired" = "$shots" ] || fail "shots fired $fired, not $shots"
[ "$left" = $((60 - shots)) ] || fail "shots left $left"
[ "$hit" = 0 ] && [ "$kills" = 0 ] || fail "gunmen downed without a hit"
[ "$rate" = 0 ] || fail "hit rate $rate"
row "$d/results1.txt" 22 | grep -qF '0％' || fail "no 0％ on the hit rate"
[ "$missed" -ge 3 ] && [ "$missed" -le 10 ] || fail "gunmen still to down $missed is not a quota of 3-10"

# Second page: enemy shots, hits taken, the rate of hits.
read -r shots_at <<< "$(numbers "$d/results2.txt" 20)"
read -r taken hit_rate <<< "$(numbers "$d/results2.txt" 21)"
echo "results: enemy shots $shots_at, hits taken $taken, rate $hit_rate%"
[ "$shots_at" = "$enemy" ] || fail "enemy shots $shots_at, but $enemy were heard"
[ "$taken" = 14 ] || fail "hits taken $taken"
[ "$hit_rate" = $((100 * 14 / enemy)) ] || fail "rate of hits $hit_rate, not $((100 * 14 / enemy))"

grep -qF '訓練失敗' "$d/lost.txt" || fail "no page of the lost bout"
echo "shooting $what end to end: all checks passed"
