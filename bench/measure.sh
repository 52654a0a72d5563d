#!/usr/bin/env bash
# The performance figures of the README, each from the build in build/ (or $BUILD_DIR):
#   bench/measure.sh picture   picture decode throughput against the classic decoder
#   bench/measure.sh frame     frame composition against the pixel-by-pixel baseline
#   bench/measure.sh scene     a whole scene headless: machine time over wall time
#   bench/measure.sh startup   start-up to the main menu, headless (the game's own waits cost nothing)
#   bench/measure.sh until     an hour of `until` for a text that never appears, against `wait`
#   bench/measure.sh memory    peak memory of a whole scene, headless and in a window (Xvfb)
#   bench/measure.sh prompt    share of one core while waiting at a page prompt in a window (Xvfb)
#   bench/measure.sh all       every one of them
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
bin=$build/bin
game=$build/game
# shellcheck source=../tests/hardening/tours.sh
source "$root/tests/hardening/tours.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
kRetracesPerSecond=56.42

median_of() {  # benchmark output on stdin; the median line of benchmark $1
  grep -E "^$1_median" || true
}

picture() {
  "$bin/picture_bench" --benchmark_filter='Decode/0' --benchmark_repetitions=7 \
    --benchmark_report_aggregates_only=true 2>/dev/null > "$work/picture.txt"
  local fast classic
  fast=$(grep -E '^BM_Decode/0_median' "$work/picture.txt" | grep -oE 'bytes_per_second=[0-9.]+[kMG]?/s' | cut -d= -f2)
  classic=$(grep -E '^BM_ClassicDecode/0_median' "$work/picture.txt" | grep -oE 'bytes_per_second=[0-9.]+[kMG]?/s' | cut -d= -f2)
  echo "picture decode (640x400 photo, LZSS): $fast, classic decoder $classic"
}

frame() {
  "$bin/frame_bench" --benchmark_repetitions=7 --benchmark_report_aggregates_only=true 2>/dev/null > "$work/frame.txt"
  local ours naive
  ours=$(grep -E '^BM_RenderFrame_median' "$work/frame.txt" | awk '{print $2, $3}')
  naive=$(grep -E '^BM_NaiveCompose_median' "$work/frame.txt" | awk '{print $2, $3}')
  echo "frame composition (graphics, text, pointer): $ours a frame, pixel by pixel $naive"
}

# Runs a tour of the game headless; prints machine seconds and wall seconds.
run_tour() {
  local name=$1 dump=$work/$1
  mkdir -p "$dump"
  TOUR_SHOTS=0 tour "$name" "$game" > "$work/$name.script"
  (cd "$game" && /usr/bin/time -f '%e %M' -o "$work/$name.time" \
     "$bin/pc98run" --headless --script "$work/$name.script" --dump "$dump" -- ./orba1 > /dev/null 2>&1) || true
  local retraces
  retraces=$(tail -1 "$dump/sound.log" | cut -d' ' -f1)
  echo "$(awk -v r="$retraces" -v k=$kRetracesPerSecond 'BEGIN { printf "%.1f", r / k }') $(tail -1 "$work/$name.time")"
}

scene() {
  local machine wall rss
  read -r machine wall rss < <(run_tour preview)
  echo "whole scene headless (the preview with its scroll): $machine s of machine time in $wall s," \
       "$(awk -v m="$machine" -v w="$wall" 'BEGIN { printf "%.0f", m / (w > 0.01 ? w : 0.01) }')x real time"
}

# best_wall N SCRIPT SCALE: the best wall time of N headless runs of orba1 under SCRIPT, in
# seconds times SCALE (1000 for milliseconds), with one decimal more for seconds.
best_wall() {
  local runs=$1 script=$2 scale=$3 best= t0 t
  for _ in $(seq "$runs"); do
    t0=$EPOCHREALTIME
    (cd "$game" && "$bin/pc98run" --headless --script "$script" -- ./orba1 > /dev/null 2>&1) || true
    t=$(awk -v a="$t0" -v b="$EPOCHREALTIME" -v s="$scale" 'BEGIN { printf (s == 1 ? "%.2f" : "%.1f"), s * (b - a) }')
    if [ -z "$best" ] || awk -v a="$t" -v b="$best" 'BEGIN { exit !(a < b) }'; then best=$t; fi
  done
  echo "$best"
}

startup() {
  # The main menu's music starts at retrace 160; the window closes at 300.
  printf 'wait 300\nclose\n' > "$work/startup.script"
  echo "start-up to the main menu and out again, headless (best of 10): $(best_wall 10 "$work/startup.script" 1000) ms wall"
}

until_cost() {
  # The main menu for the default hour (203,112 retraces): a scripted `until` looks at the screen
  # at every retrace, `wait` only counts them.
  printf 'until A TEXT NEVER SHOWN\n' > "$work/until.script"
  printf 'wait 203100\n' > "$work/wait.script"
  local name
  for name in until wait; do
    echo "an hour of machine time at the main menu under \`$name\` (best of 5): $(best_wall 5 "$work/$name.script" 1) s wall"
  done
}

# Starts orba1 in a window on a fresh Xvfb display; runs "$@" with its pid in $game_pid.
in_window() {
  local seconds=$1
  shift
  xvfb-run -a -s '-screen 0 1600x1000x24' env SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}" bash -c '
    cd "$1"; seconds=$2; shift 2
    /usr/bin/time -f "%U %S %e %M" -o "$TIME_OUT" timeout -s TERM "$seconds" ./orba1 > /dev/null 2>&1 &
    sleep 0.5
    game_pid=$(pgrep -P "$(pgrep -P $!)")   # time, then timeout, then the game
    export game_pid
    "$@"
    wait' _ "$game" "$seconds" "$@"
}

memory() {
  local machine wall rss
  read -r machine wall rss < <(run_tour preview)
  local rss2
  read -r _ _ rss2 < <(run_tour spin)
  echo "peak memory headless: preview $((rss / 1024)) MB, roulette spin $((rss2 / 1024)) MB (maximum resident set)"
  if command -v xvfb-run > /dev/null; then
    TIME_OUT=$work/window.time in_window 12 true
    read -r _ _ _ wrss < <(tail -1 "$work/window.time")
    echo "peak memory in a window (Xvfb, 12 s from start-up to the main menu): $((wrss / 1024)) MB"
    # Xvfb has no GPU, so the window scales with SDL's software renderer; asked for OpenGL,
    # SDL runs it on Mesa's software rasteriser (with LLVM).
    SDL_RENDER_DRIVER=opengl TIME_OUT=$work/window.time in_window 12 true
    read -r _ _ _ wrss < <(tail -1 "$work/window.time")
    echo "  the same with SDL_RENDER_DRIVER=opengl (Mesa's software OpenGL): $((wrss / 1024)) MB"
    # The most the music can keep: every tune of the game in turn, 8 s each (each looping one is
    # emulated ahead and kept by then), in a window.
    local steps=() f
    for f in "$game"/*.o; do steps+=("play:$(basename "$f")" "wait:451"); done
    (cd "$game" && xvfb-run -a -s '-screen 0 1600x1000x24' env SDL_AUDIODRIVER=dummy PC98_HOST=window \
       /usr/bin/time -f '%M' -o "$work/tunes.time" "$bin/window_probe" "${steps[@]}" > /dev/null 2>&1) || true
    echo "peak memory in a window playing the game's $((${#steps[@]} / 2)) tunes in turn: $(( $(tail -1 "$work/tunes.time") / 1024 )) MB"
  fi
}

prompt() {
  command -v xvfb-run > /dev/null && command -v xdotool > /dev/null || { echo "prompt: needs xvfb-run and xdotool"; return; }
  # PROMPT_AFTER: seconds at the prompt before measuring (the tune's first pass is emulated, its
  # loop then replays from memory: try 50).
  local after=${PROMPT_AFTER:-3}
  TIME_OUT=$work/prompt.time in_window $((37 + after)) bash -c '
    sleep 7   # the opening text, then the main menu
    w=$(xdotool search --sync --name "^orba1" | head -1)
    # The preview region at 346,174 of the 640x400 screen, shown at twice its size.
    xdotool mousemove --window "$w" 692 348 click 1
    sleep '"$after"'   # the first page of the preview is at its prompt
    ticks() { awk "{print \$14 + \$15}" "/proc/$game_pid/stat"; }   # user + system
    a=$(ticks); sleep 20; b=$(ticks)
    echo $(( b - a )) $(getconf CLK_TCK) > "'"$work"'/prompt.ticks"'
  read -r dt hz < "$work/prompt.ticks"
  read -r user sys elapsed _ < <(tail -1 "$work/prompt.time")
  echo "waiting at a page prompt in a window (Xvfb): $(awk -v t="$dt" -v h="$hz" 'BEGIN { printf "%.1f", 100 * t / h / 20 }')% of a core over 20 s;" \
       "whole run of ${elapsed} s from start-up: $(awk -v u="$user" -v s="$sys" -v e="$elapsed" 'BEGIN { printf "%.1f", 100 * (u + s) / e }')% (GNU time)"
  # What the prompt no longer pays for: a tune's first pass, emulated ahead as it starts. The
  # window probe waits 15 s in a window, once silent and once playing the game's longest tune.
  local cpu=() steps
  for steps in "wait:846" "play:cuzco.o wait:846"; do
    # shellcheck disable=SC2086  # the steps are words
    (cd "$game" && xvfb-run -a -s '-screen 0 1600x1000x24' env SDL_AUDIODRIVER=dummy PC98_HOST=window \
       /usr/bin/time -f '%U %S' -o "$work/tune.time" "$bin/window_probe" $steps > /dev/null 2>&1) || true
    cpu+=("$(awk '{ print $1 + $2 }' "$work/tune.time")")
  done
  echo "emulating a tune ahead as it starts (cuzco.o, 63 s of music): $(awk -v a="${cpu[0]}" -v b="${cpu[1]}" 'BEGIN { printf "%.1f", b - a }') s of one core, once"
}

what=${1:-all}
case $what in
  picture | frame | scene | startup | memory | prompt) "$what" ;;
  until) until_cost ;;
  all) picture; frame; scene; startup; until_cost; memory; prompt ;;
  *) sed -n '2,10p' "$0"; exit 2 ;;
esac
