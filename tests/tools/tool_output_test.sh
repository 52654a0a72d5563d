#!/usr/bin/env bash
# The tools never report a failed write as success: with the file-size limit at 0 (SIGXFSZ
# ignored, so that the write itself fails) and on a full file system, each fails, says why, and
# leaves the output as it was and no temporary file beside it. /dev/null stays a device.
#   tool_output_test.sh BIN_DIR GAME_DIR
set -euo pipefail
bin=$1
game=$2
work=$(mktemp -d)
trap 'umount "$work/full" 2>/dev/null || true; rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

printf 'A o4 l8 c d e f g\n' >"$work/tune.mml"
printf '@@ 1\nhello\n' >"$work/text.txt"
printf 'a line\n' >"$work/script.txt"
cp "$game/m_menu1.pex" "$work/in.pex"
"$bin/piccvt" decode "$work/in.pex" "$work/in.png"

# Each tool as NAME OUTPUT-EXTENSION ARGUMENTS... (the output path is appended).
tools=(
  "mmlc o $bin/mmlc $work/tune.mml"
  "txconv-tx tx $bin/txconv to-tx $work/text.txt"
  "txconv-scr scr $bin/txconv to-scr $work/script.txt"
  "piccvt-encode pex $bin/piccvt encode $work/in.png"
  "piccvt-decode png $bin/piccvt decode $work/in.pex"
)

# Runs a command under a file-size limit of $1 KB, its standard error through a pipe into
# $work/err (a file there would meet the limit too).
limited() {
  local limit=$1
  shift
  (trap '' XFSZ; ulimit -f "$limit"; exec "$@" 2>&1 >/dev/null) | cat >"$work/err"
  return "${PIPESTATUS[0]}"
}

leftovers() { find "$1" -name '*.tmp' | grep -q . && fail "$2 left a temporary file: $(find "$1" -name '*.tmp')"; true; }

for entry in "${tools[@]}"; do
  read -r name ext cmd <<<"$entry"
  read -ra cmd <<<"$cmd"
  out=$work/out_$name.$ext

  # A fresh output is written whole.
  "${cmd[@]}" "$out" 2>"$work/err" || fail "$name failed: $(cat "$work/err")"
  [ -s "$out" ] || fail "$name wrote an empty $out"
  cp "$out" "$work/good"

  # The file-size limit at 0: every write fails with EFBIG.
  echo old >"$out"
  status=0
  limited 0 "${cmd[@]}" "$out" || status=$?
  [ $status -ne 0 ] || fail "$name reported success with the file-size limit at 0"
  grep -q 'File too large' "$work/err" || fail "$name did not say why: $(cat "$work/err")"
  [ "$(cat "$out")" = old ] || fail "$name damaged its output on a failed write"
  leftovers "$work" "$name"

  # A small limit: the output is cut part way (piccvt's PNG and picture are larger than 1 KB).
  if [ "$(stat -c %s "$work/good")" -gt 1024 ]; then
    status=0
    limited 1 "${cmd[@]}" "$out" || status=$?
    [ $status -ne 0 ] || fail "$name reported success on a write cut short"
    [ "$(cat "$out")" = old ] || fail "$name left a cut-short output"
    leftovers "$work" "$name"
  fi

  # An existing output is replaced and keeps its permissions.
  chmod 640 "$out"
  "${cmd[@]}" "$out" 2>"$work/err" || fail "$name failed over an old output: $(cat "$work/err")"
  cmp -s "$out" "$work/good" || fail "$name wrote a different file over an old one"
  [ "$(stat -c %a "$out")" = 640 ] || fail "$name changed the permissions of its output"

  # /dev/null is written, not replaced; a directory is refused and left alone.
  "${cmd[@]}" /dev/null 2>"$work/err" || fail "$name cannot write /dev/null: $(cat "$work/err")"
  [ -c /dev/null ] || fail "$name replaced /dev/null"
  mkdir -p "$work/dir_$name"
  status=0
  "${cmd[@]}" "$work/dir_$name" 2>"$work/err" || status=$?
  [ $status -ne 0 ] && [ -d "$work/dir_$name" ] || fail "$name wrote over a directory"
done

# A directory as the input: mmlc and txconv sized their buffer from tellg's -1 and ended in
# std::terminate (status 134).
for cmd in "mmlc $work out.o" "txconv to-tx $work out.tx" "piccvt decode $work out.png"; do
  read -ra words <<<"$cmd"
  status=0
  "$bin/${words[0]}" "${words[@]:1}" 2>"$work/err" || status=$?
  [ $status -eq 1 ] && grep -q 'Is a directory' "$work/err" ||
    fail "${words[0]} with a directory as input: status $status, $(cat "$work/err")"
done

# A full file system (a 64 KB tmpfs in a private mount namespace; needs root): the output is
# smaller than a stream's buffer, so the old tools met the error only at the close they ignored.
if [ "$(id -u)" -eq 0 ] && unshare -m true 2>/dev/null; then
  mkdir "$work/full"
  for entry in "${tools[@]}"; do
    read -r name ext cmd <<<"$entry"
    status=0
    unshare -m bash -c '
      set -e
      mount -t tmpfs -o size=64k tmpfs "$1"
      head -c 1048576 /dev/zero >"$1/filler" 2>/dev/null || true
      shift
      exec "$@"' full "$work/full" $cmd "$work/full/out.$ext" 2>"$work/err" || status=$?
    [ $status -ne 0 ] || fail "$name reported success on a full file system"
    grep -q 'No space left on device' "$work/err" || fail "$name did not say the disk is full: $(cat "$work/err")"
  done
else
  echo "tool output: not root or no mount namespaces; the full file system case skipped"
fi
echo "tool output: all checks passed"
