#!/usr/bin/env bash
# The include check itself, on a small tree: it passes what the layers allow and names each
# include that runs back up.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work" "$work.out"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

put() { mkdir -p "$(dirname "$work/$1")"; printf '#include "%s"\n' "${@:2}" > "$work/$1"; }
put machine/m.cpp machine/types.h
put screen/s.cpp machine/machine.h screen/text.h
put ui/w.cpp shell/state/game_state.h screen/text.h
put casino/hall.cpp shell/services.h shooting/flash_screen.h picture/picture.h
put shooting/bout.cpp casino/draw_random.h shell/services.h
put shell/main.cpp host/boot.h shell/shell.h casino/casino.h
mkdir -p "$work/platform" "$work/scenario"
printf '#include <sys/mman.h>\n' > "$work/platform/memory.cpp"
"$here/include_check.sh" "$work" > "$work.out" || fail "a clean tree was refused: $(cat "$work.out")"

put ui/bad.cpp shell/shell.h
put shell/state/bad.h ui/window.h
put picture/bad.cpp host/boot.h
put casino/bad.cpp shooting/gallery.h
printf '#include <SDL.h>\n' > "$work/machine/bad.cpp"
printf '#include <unistd.h>\n' > "$work/scenario/bad.cpp"
status=0
"$here/include_check.sh" "$work" > "$work.out" || status=$?
[ $status -eq 1 ] || fail "the check passed a tree with upward includes"
for f in ui/bad.cpp shell/state/bad.h picture/bad.cpp casino/bad.cpp machine/bad.cpp scenario/bad.cpp; do
  grep -q "^$f: " "$work.out" || fail "$f was not named: $(cat "$work.out")"
done
[ "$(grep -c ': #include' "$work.out")" -eq 6 ] || fail "more than the six bad includes named: $(cat "$work.out")"
echo "include check: all checks passed"
