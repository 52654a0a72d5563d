#!/usr/bin/env bash
# The installed game, as a player starts it: the launcher by its path from an unrelated working
# directory, headless through the installed pc98run, through the start-up to the main menu and
# into the preview, whose scroll is kavel2's; the tree moved elsewhere; --data with a copy of the
# game directory and with directories that lack the files or hold unsafe entries.
#   installed_test.sh PREFIX VERSION      PREFIX: what `cmake --install` filled, or a package's usr/
set -euo pipefail
prefix=$(cd "$1" && pwd)
version=$2
work=$(mktemp -d)
trap 'chmod -R u+w "$work" 2>/dev/null; rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
mkdir "$work/tmp" "$work/cwd"
# The launcher's temporary directories go here, so that the test sees every one of them.
export TMPDIR=$work/tmp
cd "$work/cwd"
run() { "$prefix/games/pc98run" --headless --max-seconds 600 "$@"; }
status_of() { local s=0; "$@" >"$work/out.txt" 2>&1 || s=$?; echo $s; }
no_leftovers() { [ -z "$(ls -A "$work/tmp")" ] || fail "$1: the launcher left $(ls "$work/tmp") behind"; }
strip_spaces() { LC_ALL=C sed -E 's/( |　)+//g'; }

# The layout, and one version everywhere.
for f in games/orba1 lib/games/orba1/orba1 lib/games/orba1/kavel2 games/pc98run games/piccvt games/mmlc games/txconv; do
  [ -x "$prefix/$f" ] || fail "$f is not installed"
done
for p in orba1 kavel2; do
  [ "$(readlink "$prefix/share/games/orba1/$p")" = "../../../lib/games/orba1/$p" ] ||
    fail "share/games/orba1/$p is not a relative link to the program"
done
[ -f "$prefix/share/games/orba1/m_menu1.pex" ] || fail "no data in share/games/orba1"
for p in games/orba1 games/pc98run games/piccvt games/mmlc games/txconv; do
  [ "$("$prefix/$p" --version)" = "${p##*/} $version" ] || fail "$p --version: $("$prefix/$p" --version)"
done
"$prefix/games/orba1" --help | grep -q -- '--data DIR' || fail "--help does not describe --data"
s=$(status_of "$prefix/games/orba1" --frobnicate)
[ "$s" = 2 ] && grep -q 'unknown argument' "$work/out.txt" || fail "an unknown argument gave status $s"

# The preview from the main menu: its pages, then kavel2's scroll.
"$prefix/games/txconv" from-scr "$prefix/share/games/orba1/yokoku.scr" "$work/yokoku.txt"
strip_spaces < "$work/yokoku.txt" > "$work/yokoku.stripped"
{
  printf 'wait 260\nshot menu\nclick 346 174\n'
  for _ in $(seq 11); do printf 'until ▼\nkey RETURN\nwait 20\n'; done
  printf 'wait 150\nshot scroll\n'
} > "$work/preview.script"
# preview NAME LAUNCHER [ARGS...]: the launcher's run reaches the main menu and the scroll.
preview() {
  local name=$1
  shift
  local s
  s=$(status_of run --script "$work/preview.script" --dump "$work/$name" -- "$@")
  [ -f "$work/$name/scroll.txt" ] || fail "$name: status $s before the scroll: $(tail -3 "$work/out.txt")"
  grep -q 'play or_main.o accepted' "$work/$name/sound.log" || fail "$name: no main-menu music"
  [ -z "$(strip_spaces < "$work/$name/menu.txt" | tr -d '\n')" ] || fail "$name: text over the main menu"
  # Every row of the scroll is a line of the installed script: kavel2 ran, not a message.
  local rows=0 row
  while IFS= read -r row; do
    [ -n "$row" ] || continue
    rows=$((rows + 1))
    grep -qF -- "$row" "$work/yokoku.stripped" || fail "$name: '$row' on the scroll is not in yokoku.scr"
  done < <(strip_spaces < "$work/$name/scroll.txt")
  [ "$rows" -gt 0 ] || fail "$name: nothing scrolls"
}
preview installed "$prefix/games/orba1"

# Started by hand in the game directory, the game runs as there; from elsewhere it says that the
# current directory is not its own.
printf 'wait 300\nshot menu\nclick 490 280\n' > "$work/menu.script"
s=$(cd "$prefix/share/games/orba1" && status_of run --script "$work/menu.script" --dump "$work/by-hand" -- ./orba1)
[ "$s" = 1 ] && grep -q 'play or_main.o accepted' "$work/by-hand/sound.log" ||
  fail "started by hand in the game directory: status $s, no main-menu music"
printf 'wait 50\nshot message\n' > "$work/message.script"
s=$(status_of run --script "$work/message.script" --dump "$work/by-path" -- "$prefix/lib/games/orba1/orba1")
[ "$s" = 1 ] && grep -qF 'カレントディレクトリにＯＲＢＡ１．ＥＸＥがありません' "$work/by-path/message.txt" ||
  fail "started by path from elsewhere: status $s, no directory message"

# Moved: the launcher finds its game directory relative to itself, also through a link to it.
mkdir "$work/moved" "$work/bin"
cp -a "$prefix/." "$work/moved/"
ln -s "$work/moved/games/orba1" "$work/bin/orba1"
preview moved "$work/bin/orba1"

# --data with a copy of the game directory: a main-menu picture of its own, named in capitals as
# on a DOS disk, and programs of its own that must never run.
data="$work/my game"
mkdir "$data" "$work/marks"
cp -L "$prefix/share/games/orba1"/*.* "$data/"
rm "$data/m_menu1.pex"
cp "$prefix/share/games/orba1/dentaku.pex" "$data/M_MENU1.PEX"
for p in orba1 kavel2; do printf '#!/bin/sh\ntouch "%s/%s"\n' "$work/marks" "$p" > "$data/$p"; done
chmod +x "$data/orba1" "$data/kavel2"
listing() { find "$data" -printf '%P %s %T@ %m\n' | sort; }
before=$(listing)
preview data "$prefix/games/orba1" --data "$data"
cmp -s "$work/data/menu.png" "$work/installed/menu.png" && fail "--data: the main menu is not DIR's picture"
cmp -s "$work/moved/menu.png" "$work/installed/menu.png" || fail "moved: the main menu differs"
[ -z "$(ls -A "$work/marks")" ] && [ "$(listing)" = "$before" ] || fail "--data ran or changed something in DIR"
no_leftovers "--data"

# --data with a directory that lacks the files, or is no directory.
mkdir "$work/empty" && touch "$work/empty/readme.txt"
for dir in "$work/empty" "$work/no such dir" "$data/same.tx"; do
  s=$(status_of "$prefix/games/orba1" --data "$dir")
  [ "$s" = 2 ] || fail "--data $dir gave status $s"
  grep -qE "none of the game's files|no such directory" "$work/out.txt" || fail "--data $dir: $(cat "$work/out.txt")"
done
no_leftovers "--data without the files"

# --data with unsafe entries: a link out of DIR, a pipe and a directory under the game's names;
# each is skipped with a message, and the game starts without it.
unsafe=$work/unsafe
mkdir "$unsafe"
cp "$prefix/share/games/orba1/same.tx" "$unsafe/"
ln -s /etc/passwd "$unsafe/fight.tx"
mkfifo "$unsafe/m_menu1.pex"
mkdir "$unsafe/yokoku.scr"
printf 'wait 60\nclose\n' > "$work/close.script"
s=$(status_of run --script "$work/close.script" --dump "$work/unsafe-run" -- "$prefix/games/orba1" --data "$unsafe")
[ "$s" = 1 ] || fail "--data with unsafe entries gave status $s: $(cat "$work/out.txt")"
for why in 'fight.tx .*outside' 'm_menu1.pex .*not a readable file' 'yokoku.scr .*not a readable file' 'lacks some'; do
  grep -q "$why" "$work/out.txt" || fail "--data with unsafe entries: no message '$why'"
done
no_leftovers "--data with unsafe entries"

# A signal to the launcher ends the game and removes the links. (The game, left alone at its
# main menu, would run for minutes of wall time.)
"$prefix/games/pc98run" --headless --max-seconds 20000000 -- "$prefix/games/orba1" --data "$data" >/dev/null 2>&1 &
harness=$!
children() { tr -s " " "\n" 2>/dev/null <"/proc/$1/task/$1/children" | grep . || true; }
launcher='' game=''
for _ in $(seq 100); do
  launcher=$(children "$harness")
  for child in $(children "${launcher:-0}"); do
    [ "$(readlink "/proc/$child/exe")" = "$(readlink -f "$prefix/lib/games/orba1/orba1")" ] && game=$child
  done
  [ -n "$game" ] && break
  sleep 0.1
done
[ -n "$game" ] || { kill "$harness"; fail "the game did not start under the launcher"; }
kill -TERM "$launcher"
s=0
wait "$harness" || s=$?
[ "$s" != 0 ] && [ ! -e "/proc/$game" ] || { kill -KILL "$game" 2>/dev/null; fail "the game went on after the launcher's signal (status $s)"; }
no_leftovers "a signal"
echo "installed: all checks passed"
