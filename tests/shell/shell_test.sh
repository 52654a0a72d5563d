#!/usr/bin/env bash
# orba1 end to end through pc98run, run from the game directory as a player starts it.
#   shell_test.sh BIN GAME start    the start-up checks (they need no data)
#   shell_test.sh BIN GAME scenes   the opening text, the main menu, the quit region, the preview
#                                   and staff scenes to their scrolls (they need the data set)
# Screenshots stay in $SHELL_SHOTS when it is set.
set -euo pipefail
# The main menu's quit region.
# shellcheck source-path=SCRIPTDIR source=../support/orba1_places.sh
source "$(cd "$(dirname "$0")" && pwd)/../support/orba1_places.sh"
# shellcheck source-path=SCRIPTDIR source=../support/e2e.sh
source "$(cd "$(dirname "$0")" && pwd)/../support/e2e.sh"
bin=$(cd "$1" && pwd)
game=$(cd "$2" && pwd)
what=$3
e2e_start
shots=${SHELL_SHOTS:-$work/shots}
mkdir -p "$shots"
run() { "$bin/pc98run" --headless --max-seconds "${MAX_SECONDS:-600}" "$@"; }

mouse_message='Mouse.comを起動するか、Mouse.sysを組み込んでから再起動してください。'
directory_message='カレントディレクトリにＯＲＢＡ１．ＥＸＥがありません。　ディレクトリを確認してください。'

if [ "$what" = start ]; then
  cd "$game"
  # The message stands for 100 retraces; the library's end then clears the screen.
  printf 'wait 50\nshot message\nwait 200\nshot never\n' > "$work/message.script"
  # Without a mouse driver: only the mouse message, then status 1.
  s=$(status_of run --no-mouse --script "$work/message.script" --dump "$work/nomouse" -- ./orba1)
  [ "$s" = 1 ] || fail "without a mouse the status is $s"
  sed -n 11p "$work/nomouse/message.txt" | grep -qxF " $mouse_message" || fail "no mouse message on row 10"
  [ "$(grep -c . "$work/nomouse/message.txt")" = 1 ] || fail "more than the mouse message on the screen"
  [ -e "$work/nomouse/never.png" ] && fail "the program went on after the mouse message"
  grep -q play "$work/nomouse/sound.log" && fail "music without a mouse"
  # From another directory, even with the game's directory on the search path.
  mkdir -p "$work/elsewhere" && cd "$work/elsewhere"
  s=$(PATH="$game:$PATH" status_of run --script "$work/message.script" --dump "$work/elsewhere/d" -- "$game/orba1")
  [ "$s" = 1 ] || fail "from another directory the status is $s"
  # 88 cells wide: the message runs on into row 11.
  [ "$(sed -n '11,12p' "$work/elsewhere/d/message.txt" | tr -d '\n')" = "$directory_message" ] \
    || fail "no directory message from row 10"
  [ -e "$work/elsewhere/d/never.png" ] && fail "the program went on after the directory message"
  # In a directory whose path is longer than PATH_MAX: the game's own directory message, and
  # the real cause on standard error.
  deep=$work/deep
  mkdir "$deep" && cd "$deep"
  long=$(printf 'd%.0s' $(seq 200))
  for _ in $(seq 22); do mkdir "$long" && cd "$long"; done
  ln -s "$game/orba1" orba1
  s=$(status_of run --script "$work/message.script" --dump "$work/deep_dump" -- ./orba1)
  [ "$s" = 1 ] || fail "in a directory of a too long path the status is $s"
  [ "$(sed -n '11,12p' "$work/deep_dump/message.txt" | tr -d '\n')" = "$directory_message" ] \
    || fail "no directory message in a directory of a too long path"
  grep -qF 'pc98: cannot tell the working directory: its path is longer than 4096 bytes' "$work/out.txt" \
    || fail "the real cause is not on standard error: $(cat "$work/out.txt")"
  cd "$game"
  rm -rf "$deep"
  # Closing the window quits as the game's own quit does: music stopped, status 1.
  cd "$game"
  printf 'wait 30\nclose\n' > "$work/close.script"
  s=$(status_of run --script "$work/close.script" --dump "$work/close" -- ./orba1)
  [ "$s" = 1 ] || fail "closing the window gave status $s"
  grep -q ' stop ' "$work/close/sound.log" || fail "closing the window did not go through the quit"
  cp "$work/nomouse/message.png" "$shots/no-mouse.png"
  cp "$work/elsewhere/d/message.png" "$shots/other-directory.png"
  echo "shell start: all checks passed"
  exit 0
fi

[ -f "$game/same.tx" ] && [ -f "$game/m_menu1.pex" ] && [ -f "$game/yokoku.scr" ] || { echo "no data set"; exit 77; }
cd "$game"

# Lines of a scroll script before its end mark.
script_lines() { awk 'BEGIN { n = 0 } /^#/ { exit } { n++ } END { print n }' "$1"; }
# The main-menu music's last play request in a sound log, as its retrace.
last_menu_music() { grep 'play or_main.o accepted' "$1" | tail -1 | cut -d' ' -f1; }
# A script that answers `pages` page prompts with RETURN, shooting each page as NAME-N.
pages_script() {
  local name=$1 pages=$2 n
  for n in $(seq 1 "$pages"); do
    printf 'until ▼\nshot %s-%02d\nkey RETURN\nwait 20\n' "$name" "$n"
  done
}

# Start-up: the opening text, then the main menu with its music.
cat > "$work/start.script" <<SCRIPT
wait 60
shot opening
wait 200
shot menu
click $quit_region
wait 30
shot never
SCRIPT
s=$(status_of run --script "$work/start.script" --dump "$work/start" -- ./orba1)
[ "$s" = 1 ] || fail "the quit region gave status $s"
[ -e "$work/start/never.png" ] && fail "the quit region did not end the program at once"
[ "$(sed -n '7,12p' "$work/start/opening.txt" | tr -d ' \n')" != "" ] || fail "no opening text on rows 6-11"
menu_music=$(last_menu_music "$work/start/sound.log")
[ -n "$menu_music" ] && [ "$menu_music" -ge 120 ] || fail "no main-menu music after the opening text"
grep -q 'stop or_main.o' "$work/start/sound.log" || fail "quitting did not stop the music"
cp "$work/start/opening.png" "$work/start/menu.png" "$shots/"

# A scene from the main menu: its pages, its scroll, and the main menu again with its music.
scene() {
  local name=$1 x=$2 y=$3 pages=$4 scroll=$5 rows=$6
  local lines
  lines=$(script_lines "$scroll")
  {
    printf 'wait 260\nclick %s %s\n' "$x" "$y"
    pages_script "$name" "$pages"
    # The scroll: a first line halfway up, a later one, then the menu after the viewer.
    printf 'wait %s\nshot %s-scroll-a\n' $((rows * 15 / 2)) "$name"
    printf 'wait %s\nshot %s-scroll-b\n' $((rows * 15 * 2)) "$name"
    printf 'wait %s\nshot %s-menu\n' $((lines * rows * 15 + 300)) "$name"
    printf 'click %s\n' "$quit_region"
  } > "$work/$name.script"
  s=$(status_of run --script "$work/$name.script" --dump "$work/$name" -- ./orba1)
  [ "$s" = 1 ] || fail "$name: status $s: $(cat "$work/out.txt")"
  [ -e "$work/$name/$name-menu.png" ] || fail "$name: the scene did not come back"
  cp "$work/$name"/*.png "$shots/"
  # The scroll shows script text; the main menu comes back cleared, with its music restarted.
  [ "$(tr -d ' \n' < "$work/$name/$name-scroll-a.txt")" != "" ] || fail "$name: nothing scrolls"
  [ "$(tr -d ' \n' < "$work/$name/$name-menu.txt")" = "" ] || fail "$name: text left over the main menu"
  local after
  after=$(last_menu_music "$work/$name/sound.log")
  [ "$after" -gt $((lines * rows * 15)) ] || fail "$name: the main-menu music did not restart after the scroll"
  [ "$(grep -c 'play or_main.o accepted' "$work/$name/sound.log")" -ge 2 ] || fail "$name: the music was not restarted"
}

scene preview 346 174 11 yokoku.scr 20
grep -q 'play cuzco.o accepted' "$work/preview/sound.log" || fail "preview: no finale music"
for m in mimi anj2 yulia sayaka cuzco; do
  grep -q "play $m.o accepted" "$work/preview/sound.log" || fail "preview: no $m.o"
done
scene staff 492 173 29 staff.scr 17
for m in pelmon cuzco mimi; do
  grep -q "play $m.o accepted" "$work/staff/sound.log" || fail "staff: no $m.o"
done
echo "shell scenes: all checks passed"
