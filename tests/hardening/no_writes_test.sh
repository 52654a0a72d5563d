#!/usr/bin/env bash
# The game writes nothing to disk: whole scenes (the preview with its scroll, a roulette spin,
# the staff credits) from a read-only copy of the game directory, with HOME and TMPDIR in an
# empty directory. Afterwards no file of the copy is created, changed or removed, the empty
# directory is still empty, and (where strace is installed) neither orba1 nor kavel2 opened any
# file for writing outside the harness's dump directory.
#   no_writes_test.sh BIN GAME
# Skips (77) while the game directory has no orba1.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
bin=$(cd "$1" && pwd)
game=$(cd "$2" && pwd)
[ -x "$game/orba1" ] && [ -f "$game/same.tx" ] || { echo "no game directory yet"; exit 77; }
# shellcheck source=tours.sh
source "$here/tours.sh"
work=$(mktemp -d)
[ -z "${NO_WRITES_KEEP:-}" ] || echo "work: $work"
[ -n "${NO_WRITES_KEEP:-}" ] || trap 'chmod -R u+w "$work"; rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

cp -a "$game" "$work/game"
chmod -R a-w "$work/game"
mkdir -p "$work/home" "$work/dumps"
snapshot() { (cd "$work/game" && find . -printf '%p %s %T@ %m\n' | sort && find . -type f -exec sha256sum {} + | sort); }
snapshot > "$work/before.txt"

traced=
command -v strace >/dev/null && traced=1
for name in preview spin staff; do
  tracer=()
  [ -z "$traced" ] || tracer=(strace -f -qq -o "$work/trace.txt"
                              -e trace=open,openat,creat,rename,renameat,renameat2,unlink,unlinkat,mkdir,mkdirat,truncate)
  tour "$name" "$work/game" > "$work/$name.script"
  mkdir -p "$work/dumps/$name"
  s=0
  # LeakSanitizer cannot run under ptrace; the other tests look for leaks.
  (cd "$work/game" && HOME=$work/home TMPDIR=$work/home ASAN_OPTIONS=${ASAN_OPTIONS:-}${traced:+:detect_leaks=0} \
     "${tracer[@]}" "$bin/pc98run" --headless --script "$work/$name.script" --dump "$work/dumps/$name" -- ./orba1) \
     > "$work/out.txt" 2>&1 || s=$?
  [ "$s" = 1 ] || fail "$name: status $s: $(tail -3 "$work/out.txt")"
  [ -e "$work/dumps/$name/menu.txt" ] || fail "$name: the scene did not come back to the main menu"
  if [ -f "$work/trace.txt" ]; then
    # Writes, creations and removals; the dumps are the harness's own.
    grep -E 'O_WRONLY|O_RDWR|O_CREAT|O_TRUNC|creat\(|rename|unlink|mkdir|truncate' "$work/trace.txt" \
      | grep -v -F "$work/dumps/" | grep -v -E '= -1 E' > "$work/writes.txt" || true
    # The harness's shared machine state is an anonymous memory file, not a file on disk.
    grep -v -E 'memfd|/dev/shm/' "$work/writes.txt" > "$work/writes2.txt" || true
    [ ! -s "$work/writes2.txt" ] || fail "$name: opened for writing: $(head -5 "$work/writes2.txt")"
  fi
done
[ "$(grep -c 'play cuzco.o accepted' "$work/dumps/preview/sound.log")" -ge 1 ] || fail "the preview did not play"
grep -q 'play casino2.o accepted' "$work/dumps/spin/sound.log" || fail "the spin did not play"

snapshot > "$work/after.txt"
diff "$work/before.txt" "$work/after.txt" > "$work/diff.txt" || fail "the game directory changed: $(head -5 "$work/diff.txt")"
[ -z "$(ls -A "$work/home")" ] || fail "files appeared in HOME or TMPDIR: $(ls -A "$work/home")"
echo "no writes: preview, spin and staff left the game directory as it was${traced:+ (traced)}"
