# shellcheck shell=bash
# The start the end-to-end scripts share, sourced right after `set -euo pipefail`:
#   e2e_start [KEEP]         a scratch folder in $work, removed when the script ends unless KEEP
#                            is non-empty (a script passes its own *_KEEP variable)
#   fail MESSAGE             says FAIL and ends the test with status 1
#   need_files DIR FILE...   ends the test as skipped (77) when DIR lacks one of the files
#   status_of COMMAND...     runs COMMAND with its output in $work/out.txt; prints its status

work=""  # the scratch folder, once e2e_start made it

fail() { echo "FAIL: $*"; exit 1; }

# shellcheck disable=SC2120  # KEEP is optional
e2e_start() {
  work=$(mktemp -d)
  if [ -n "${1:-}" ]; then
    echo "keeping $work"
  else
    trap 'rm -rf "$work"' EXIT
  fi
}

need_files() {
  local dir=$1 f
  shift
  for f in "$@"; do
    [ -f "$dir/$f" ] || { echo "no $f in $dir: skipped"; exit 77; }
  done
}

status_of() { local s=0; "$@" >"$work/out.txt" 2>&1 || s=$?; echo $s; }
