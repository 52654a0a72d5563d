#!/usr/bin/env bash
# Each fuzz target, run over its corpus, leaves no file behind: nothing in a private temporary
# directory and nothing new in /dev/shm that carries its process id.
#   leaves_nothing_test.sh BIN_DIR CORPUS_DIR [ARGS...]   (ARGS: -runs=0 for a libFuzzer build)
set -euo pipefail
bin=$1
corpus=$2
shift 2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
for dir in "$corpus"/*/; do
  name=$(basename "$dir")
  mkdir -p "$work/tmp_$name"
  ls /dev/shm >"$work/shm_before"
  TMPDIR=$work/tmp_$name "$bin/fuzz_$name" "$@" "$dir" >"$work/log" 2>&1 &
  pid=$!
  wait "$pid" || { echo "FAIL: fuzz_$name failed over its corpus"; cat "$work/log"; failed=1; }
  # In /dev/shm, where others keep files too (and a stale one may carry a reused process id),
  # only what is new and carries this process id.
  left=$(find "$work/tmp_$name" -mindepth 1
         ls /dev/shm | comm -13 "$work/shm_before" - | grep -E "(^|[^0-9])$pid([^0-9]|$)" || true)
  if [ -n "$left" ]; then
    echo "FAIL: fuzz_$name left $left"
    failed=1
  fi
done
[ $failed -eq 0 ] && echo "fuzz targets: nothing left behind"
exit $failed
