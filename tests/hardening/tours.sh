# Tours of orba1 for pc98run scripts, shared by the hardening tests. Each tour starts the game,
# plays one part of it and quits from the main menu, answering every page prompt on the way
# with a click on a spot that no window of the game uses, so that a report page (a missing
# picture or text, a refused music file) is answered as well as the pages the tour expects.
# A click only ends a prompt that is waiting (the button is read, not queued), so every
# prompt answered was on the screen in the shot taken just before its click.

# shellcheck source-path=SCRIPTDIR source=../support/orba1_places.sh
source "$(dirname "${BASH_SOURCE[0]}")/../support/orba1_places.sh"
_shot=0

# N prompts' worth of answers, W retraces apart, each after a shot aNNN (none when TOUR_SHOTS=0).
answer() {
  local n=$1 w=$2 i
  for ((i = 0; i < n; i++)); do
    _shot=$((_shot + 1))
    printf 'wait %s\n' "$w"
    [ "${TOUR_SHOTS:-1}" = 0 ] || printf 'shot a%04d\n' "$_shot"
    printf 'click 320 8\n'
  done
}

# Retraces a scroll script takes to roll up at ROWS rows a line: every line a row step of 15
# retraces per row, lines split at 81 bytes, and the viewer's own end.
scroll_retraces() {
  local file=$1 rows=$2 lines=0
  [ -f "$file" ] && lines=$(( $(tr -cd '\n' < "$file" | wc -c) + $(wc -c < "$file") / 80 + 1 ))
  echo $((lines * rows * 15 + 400))
}

# The end of every tour: the main menu is back (shot menu), its quit region ends the program
# at once (no shot never).
finish() { printf 'wait 60\nshot menu\nclick %s\nwait 60\nshot never\n' "$quit_region"; }

# tour NAME GAME_DIR: the script on standard output.
tour() {
  local name=$1 game=$2
  _shot=0
  answer 8 40   # the opening text (or its reports), the main menu's music
  case $name in
    start) ;;
    preview)
      printf 'click 346 174\n'
      answer 40 60
      printf 'wait %s\n' "$(scroll_retraces "$game/yokoku.scr" 20)"
      answer 4 40 ;;
    staff)
      printf 'click 492 173\n'
      answer 70 60
      printf 'wait %s\n' "$(scroll_retraces "$game/staff.scr" 17)"
      answer 4 40 ;;
    spin)
      printf 'click 200 170\n'
      answer 10 40
      printf 'click 340 240\n'   # the odd numbers
      answer 6 40
      type_amount 10
      answer 6 40
      printf 'click %s\n' "$yes"
      answer 40 40
      printf 'click %s\n' "$no"
      answer 6 40 ;;
    race)
      printf 'click 340 280\n'
      answer 8 40
      type_amount 1
      answer 6 40
      type_amount 5
      answer 6 40
      printf 'click %s\n' "$yes"
      answer 60 40
      printf 'click %s\n' "$no"
      answer 6 40 ;;
    raid)
      # The fourth click on the left bunny's lowest band brings the raid.
      printf 'click 200 170\n'
      answer 10 40
      for _ in 1 2 3 4; do
        printf 'click 50 245\n'
        answer 4 40
      done
      answer 6 40
      type_amount 10
      answer 30 40
      printf 'click %s\n' "$no"
      answer 6 40 ;;
    shooting)
      # No shot aimed: the gunmen fire until the damage bar is full; then the result pages, the
      # comments, and no to another bout. A refused gun_s.o shows its page at every shot.
      printf 'click 200 280\n'
      answer 250 40
      printf 'click %s\n' "$no"
      answer 6 40 ;;
    *) echo "unknown tour $name" >&2; return 1 ;;
  esac
  finish
}
