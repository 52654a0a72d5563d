#!/usr/bin/env bash
# The layers of src/, checked over the #include lines: every include runs down the layers or
# stays in its own subsystem, except through the declared cross-subsystem interfaces below.
#   include_check.sh SRC_DIR      (exit 0 when clean; each offending line is printed)
#
# Bottom to top: the operating system's calls (platform); the machine; the shared game state
# (a plain record, which the screen library's start-up already sets); the screen library; the
# window engine; the scenario text; pictures and sound; the casino and the shooting gallery; the
# shell. The viewer is a program of its own over the screen library. The hosts sit beside the machine:
# only the programs' main.cpp files include them, and no game file includes SDL. Headers of the
# operating system itself belong to the platform layer and the hosts.
set -euo pipefail
src=${1:?usage: include_check.sh SRC_DIR}

# Operations the game's rules have one subsystem call in another that lies beside or above it.
interfaces=(
  shell/services.h          # quit_game, clear_screens, ask_yes_no and the like, for those below
  shooting/flash_screen.h   # the gallery's flash, for the casino's raid
  casino/draw_random.h      # the casino's random draw, for the gallery
)

# The subsystem of a path below src/, and its layer.
subsystem() { case $1 in shell/state/*) echo state ;; *) echo "${1%%/*}" ;; esac; }
layer() {
  case $1 in
    platform) echo 0 ;; machine) echo 1 ;; state) echo 2 ;; screen) echo 3 ;; ui) echo 4 ;;
    scenario) echo 5 ;; picture | sound) echo 6 ;; casino | shooting) echo 7 ;; shell) echo 8 ;;
    viewer) echo 9 ;;
    *) echo -1 ;;
  esac
}

failures=0
report() { echo "$1: $2"; failures=$((failures + 1)); }

while IFS= read -r file; do
  rel=${file#"$src"/}
  from=$(subsystem "$rel")
  [ "$from" = host ] && continue   # the hosts may include the machine and each other
  from_layer=$(layer "$from")
  if [ "$from_layer" -lt 0 ]; then report "$rel" "a folder outside the layers"; continue; fi
  while IFS= read -r line; do
    if [[ $line =~ ^[[:space:]]*#[[:space:]]*include[[:space:]]*\<SDL ]]; then
      report "$rel" "$line (SDL belongs to the hosts)"
      continue
    fi
    if [ "$from" != platform ] &&
       [[ $line =~ ^[[:space:]]*#[[:space:]]*include[[:space:]]*\<(sys/|unistd|fcntl|pthread|sched|time\.h|limits\.h|dirent|signal) ]]; then
      report "$rel" "$line (the operating system is the platform layer's)"
      continue
    fi
    [[ $line =~ ^[[:space:]]*#[[:space:]]*include[[:space:]]*\"([^\"]+)\" ]] || continue
    header=${BASH_REMATCH[1]}
    [[ $header == */* ]] || continue
    to=$(subsystem "$header")
    [ "$to" = "$from" ] && continue
    if [ "$to" = host ]; then
      [ "$(basename "$rel")" = main.cpp ] || report "$rel" "$line (only a program's main.cpp reaches its host)"
      continue
    fi
    to_layer=$(layer "$to")
    [ "$to_layer" -ge 0 ] && [ "$to_layer" -lt "$from_layer" ] && continue
    allowed=0
    for i in "${interfaces[@]}"; do [ "$header" = "$i" ] && allowed=1; done
    [ $allowed = 1 ] || report "$rel" "$line (runs back up from $from to $to)"
  done < "$file"
done < <(find "$src" -type f \( -name '*.cpp' -o -name '*.h' \) | sort)

if [ $failures -gt 0 ]; then
  echo "include check: $failures include(s) against the layers"
  exit 1
fi
echo "include check: every include runs down the layers"
