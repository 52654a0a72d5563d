#!/usr/bin/env bash
# Bad data end to end: each data file of one tour missing, cut to half its size, replaced by
# random bytes of its size, a FIFO nobody writes, or a device (/dev/zero, which never ends), in
# turn, in a copy of the game directory; the last two count as missing. The game must report it
# as a player would see it (the picture failure report naming the file, the missing-text
# message, the refused-music page), go on, and end only through the main menu's quit region:
# no crash, no hang, status 1.
#   bad_data_test.sh BIN GAME TOUR      TOUR: start, preview, staff, spin, race, raid, shooting
# Skips (77) while the game directory has no orba1.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
bin=$(cd "$1" && pwd)
game=$(cd "$2" && pwd)
tour_name=$3
[ -x "$game/orba1" ] && [ -f "$game/same.tx" ] || { echo "no game directory yet"; exit 77; }
# shellcheck source=tours.sh
source "$here/tours.sh"
work=$(mktemp -d)
[ -n "${BAD_DATA_KEEP:-}" ] || trap 'rm -rf "$work"' EXIT

case $tour_name in
  start) files='same.tx m_menu1.pex or_main.o' ;;
  preview) files='shoukai.tx maria1.pex maria3a.pex anj1.pex anj3a.pex yulia1.pex anna1.pex
                  mimi.o anj2.o yulia.o sayaka.o cuzco.o yokoku.scr' ;;
  staff) files='pelmon1.pex tusi1.pex flio1c.pex pelmon.o staff.scr' ;;
  spin) files='bunny.pex wheel1.pex layout.pex mar_bun2.pex anj_bun3.pex dentaku.pex wheel2.pex
               ball.ped tip.ped casino2.o' ;;
  race) files='keiba2.o keiba3.o charge.o vic2.o' ;;
  raid) files='jay1.pex syugeki2.o' ;;
  shooting) files='fgt1.pex gunman1.ped gunman2.ped gunman3.ped gunman4.ped combat2.o gun_s.o ful_auto.o hit.o
                   fight.tx' ;;
  *) echo "unknown tour $tour_name"; exit 2 ;;
esac

# The gunmen are read into the picture cache by the loader alone, which reports nothing.
silent_pictures=' gunman1.ped gunman2.ped gunman3.ped gunman4.ped '
picture_report='グラフィックデータがありません！'
text_report='テキストデータがありません！'
music_report='音楽データを再生できませんでした。'

# Copies of the game directory are links to its files, with the damaged file in place of one.
damaged_copy() {
  local dir=$1 file=$2 mode=$3 size
  mkdir -p "$dir"
  for f in "$game"/*; do ln -s "$f" "$dir/$(basename "$f")"; done
  rm "$dir/$file"
  size=$(stat -c %s "$game/$file")
  case $mode in
    missing) ;;
    truncated) head -c $((size / 2)) "$game/$file" > "$dir/$file" ;;
    fifo) mkfifo "$dir/$file" ;;
    device) ln -s /dev/zero "$dir/$file" ;;
    random) perl -e 'srand($ARGV[0]); print map { chr int rand 256 } 1 .. $ARGV[1]' \
              "$(cksum <<< "$file" | cut -d' ' -f1)" "$size" > "$dir/$file" ;;
  esac
}

# One case; prints nothing when it passes, the reason when it fails.
run_case() {
  local file=$1 mode=$2 dir=$work/$1-$2 s=0
  damaged_copy "$dir/game" "$file" "$mode"
  tour "$tour_name" "$dir/game" > "$dir/tour.script"
  (cd "$dir/game" && timeout 600 "$bin/pc98run" --headless --max-seconds 7200 --script "$dir/tour.script" \
     --dump "$dir" -- ./orba1) > "$dir/out.txt" 2>&1 || s=$?
  local why=''
  if [ "$s" != 1 ]; then why="status $s: $(grep -v '^$' "$dir/out.txt" | tail -3 | tr '\n' ' ')"
  elif [ ! -e "$dir/menu.txt" ]; then why="ended before the main menu came back"
  elif [ -e "$dir/never.txt" ]; then why="the quit region did not end the program"
  elif [ "$mode" != truncated ] && [[ $file == *.pe[xd] ]] && [[ $silent_pictures != *" $file "* ]]; then
    grep -qF "$picture_report" "$dir"/a*.txt && grep -qF "fname = $file" "$dir"/a*.txt \
      || why="no picture report naming $file"
  elif [[ " missing fifo device " == *" $mode "* ]] && [[ $file == *.tx ]]; then
    grep -qF "$text_report" "$dir"/a*.txt || why="no missing-text message"
  elif [[ $file == *.o ]]; then
    grep -q "play $file refused" "$dir/sound.log" || why="the driver did not refuse $file"
    [ -n "$why" ] || grep -qF "$music_report" "$dir"/a*.txt || why="no refused-music page"
  fi
  [ -z "$why" ] || echo "FAIL $file $mode: $why (in $dir)"
}

export -f run_case damaged_copy tour answer type_amount scroll_retraces finish
export bin game work tour_name silent_pictures picture_report text_report music_report quit_region yes no calc_enter
export BAD_DATA_CALC="$(declare -p calc_key)"
results=$work/results.txt
for file in $files; do
  [ -f "$game/$file" ] || { echo "FAIL $file is not in the game directory"; exit 1; }
  for mode in missing truncated random fifo device; do echo "$file $mode"; done
done | xargs -P "${BAD_DATA_JOBS:-4}" -L 1 bash -c 'eval "$BAD_DATA_CALC"; run_case "$0" "$1"' > "$results"
cat "$results"
[ ! -s "$results" ] || exit 1
echo "bad data ($tour_name): $(wc -w <<< "$files") files x 5 damages, all reported and survived"
