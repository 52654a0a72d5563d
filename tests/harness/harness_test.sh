#!/usr/bin/env bash
# End-to-end checks of pc98run over a real program: dumps, determinism, a child program on the
# same machine, a failed step, a missing mouse driver.
set -euo pipefail
bin=$1
src=$(cd "$(dirname "$0")" && pwd)
# shellcheck source-path=SCRIPTDIR source=../support/e2e.sh
source "$src/../support/e2e.sh"
e2e_start
run() { "$bin/pc98run" --headless --max-seconds 60 "$@"; }

run --script "$src/hello.script" --dump "$work/a" -- "$bin/hello98" || fail "hello98 exited with $?"
run --script "$src/hello.script" --dump "$work/b" -- "$bin/hello98" || fail "second run"
for f in page0.png page0.txt page1.png exit.png exit.txt; do
  [ -s "$work/a/$f" ] || fail "$f missing"
  cmp -s "$work/a/$f" "$work/b/$f" || fail "$f differs between two runs"
done
grep -q '日本語のテキスト ｶﾀｶﾅ' "$work/a/page0.txt" || fail "text dump lacks the Japanese line"
grep -q '黄色赤' "$work/a/page0.txt" || fail "text dump lacks the coloured line"
cmp -s "$work/a/page0.png" "$work/a/page1.png" && fail "both pages look the same"

status=0
run --script "$src/child.script" --dump "$work/c" -- "$bin/hello98" parent || status=$?
[ $status -eq 0 ] || fail "parent run exited with $status"
grep -q '子プロセスから書きました' "$work/c/child.txt" || fail "the child's text is not in the parent's dump"
grep -q 'child ended: 3' "$work/c/after.txt" || fail "the child's exit status did not reach the parent"

status=0
run --script "$src/fail.script" --dump "$work/d" -- "$bin/hello98" 2>"$work/d.err" || status=$?
[ $status -eq 125 ] || fail "a failed expect gave $status, not 125"
[ -s "$work/d/failed.png" ] && [ -s "$work/d/failed.txt" ] || fail "no failed dump"
grep -q 'script line 2' "$work/d.err" || fail "the failure does not name the script line"

status=0
"$bin/pc98run" --headless --max-seconds 2 --dump "$work/e" -- "$bin/hello98" parent >/dev/null 2>&1 || status=$?
[ $status -eq 0 ] || fail "a run without a script ended with $status"
gone() {  # PID: true once the process has ended (a zombie nobody reaps counts as ended)
  local state
  state=$(awk '{print $3}' "/proc/$1/stat" 2>/dev/null) || return 0
  [ "$state" = Z ]
}
child_of() {  # PID: the pid of its only child, waiting up to 10 s for it to appear
  local c
  for _ in $(seq 100); do
    c=$(cat "/proc/$1/task/$1/children" 2>/dev/null | awk '{print $1}')
    [ -n "$c" ] && { echo "$c"; return; }
    sleep 0.1
  done
  fail "pc98run started no program"
}

# A child that cannot run is said on standard error by the host too: the program's "Bad command
# or file name" is overwritten at once by its next screen.
mkdir "$work/kids"
cp "$bin/hello98" "$work/kids/hello98"
cp "$bin/hello98" "$work/kids/noexec" && chmod 644 "$work/kids/noexec"
head -c 4000 "$bin/hello98" >"$work/kids/truncated" && chmod 755 "$work/kids/truncated"
printf '#!/bin/sh\nkill -SEGV $$\n' >"$work/kids/crash" && chmod 755 "$work/kids/crash"
for kid in "ghost:cannot start $work/kids/ghost: No such file" "noexec:cannot start $work/kids/noexec: Permission denied" \
           "truncated:$work/kids/truncated" "crash:$work/kids/crash ended by signal 11 (Segmentation fault)"; do
  name=${kid%%:*}
  run -- "$work/kids/hello98" parent "$name" >/dev/null 2>"$work/kid.err" || fail "the parent of $name failed"
  grep -qF "pc98: ${kid#*:}" "$work/kid.err" || fail "nothing said of the child $name: $(cat "$work/kid.err")"
done

# A child that never answers: machine time stands still while the parent waits for it, so the
# time limit holds in wall-clock time too. The run ends as failed (125), the child killed and
# reaped.
printf '#!/bin/sh\nexec sleep 86399\n' >"$work/kids/hang" && chmod 755 "$work/kids/hang"
status=0
timeout 60 "$bin/pc98run" --headless --max-seconds 2 --dump "$work/hang" -- "$work/kids/hello98" parent hang \
  >/dev/null 2>"$work/hang.err" || status=$?
[ $status -eq 125 ] || fail "a run with a hung child ended with $status, not 125: $(cat "$work/hang.err")"
grep -q 'time limit in wall-clock time' "$work/hang.err" || fail "no word of the wall-clock limit: $(cat "$work/hang.err")"
[ -s "$work/hang/failed.txt" ] || fail "no failed dump after the wall-clock limit: $(ls -la "$work/hang")"
# The hung child dies of its parent's death signal, which arrives a moment after pc98run has
# reaped the parent: give it a few seconds under load before calling it a survivor.
left=
for _ in $(seq 50); do left=$(pgrep -f 'sleep 86399' || true); [ -z "$left" ] && break; sleep 0.1; done
[ -z "$left" ] || { kill $left; fail "the hung child outlived the run"; }

# A program killed outright takes its child with it (the parent-death signal).
"$bin/pc98run" --headless --max-seconds 60 -- "$work/kids/hello98" parent hang >/dev/null 2>&1 &
runner=$!
parent=$(child_of $runner)
kid=$(child_of "$parent")
kill -KILL "$parent"
for _ in $(seq 50); do gone "$kid" && break; sleep 0.1; done
gone "$kid" || { kill -KILL "$kid"; fail "the child outlived its killed parent"; }
wait $runner || true

# Options are checked before the program starts: status 2 and the reason, nothing run.
touch "$work/plain_file"
mkdir -p "$work/script_dir"
refused() {  # EXPECTED-MESSAGE PC98RUN-ARGUMENTS...
  local want=$1 status=0
  shift
  "$bin/pc98run" "$@" -- "$bin/hello98" >"$work/refused.out" 2>"$work/refused.err" || status=$?
  [ $status -eq 2 ] || fail "pc98run $* gave status $status, not 2"
  grep -qF -- "$want" "$work/refused.err" || fail "pc98run $* did not say '$want': $(cat "$work/refused.err")"
}
seconds="--max-seconds takes a whole number of seconds from 1 to 31536000"
refused "$seconds" --headless --max-seconds 18446744074   # wrapped to a third of a second
refused "$seconds" --headless --max-seconds 31536001
refused "$seconds" --headless --max-seconds -5
refused "$seconds" --headless --max-seconds 0
refused "$seconds" --headless --max-seconds " 5"
refused "$seconds" --headless --max-seconds 5s
refused "$seconds" --headless --max-seconds ""
refused "is a directory" --headless --script "$work/script_dir"
refused "cannot read the script" --headless --script "$work/no_such.script"
refused "is not a directory" --headless --dump "$work/plain_file"
refused "is not a directory" --headless --dump /dev/null
refused "cannot write in the dump directory" --headless --dump /proc
refused "cannot create" --headless --dump "$work/no/such/dir"
refused "--script needs --headless" --script "$src/hello.script"
refused "--dump needs --headless" --dump "$work/f"
refused "--max-seconds needs --headless" --max-seconds 10
[ -c /dev/null ] || fail "/dev/null is no longer a device"
run --max-seconds 31536000 --script "$src/hello.script" --dump "$work/g" -- "$bin/hello98" || fail "a year's limit refused"
# Without a display the window hosts refuse to start: SDL fell back to its offscreen driver and
# the program ran for ever with no window anywhere. Offscreen only when asked for by name.
no_display() {  # STATUS-WANTED COMMAND...
  local want=$1 status=0
  shift
  env -u DISPLAY -u WAYLAND_DISPLAY SDL_AUDIODRIVER=dummy timeout 20 "$@" >/dev/null 2>"$work/display.err" || status=$?
  [ $status -eq "$want" ] || fail "$* without a display ended with $status, not $want: $(cat "$work/display.err")"
}
no_display 2 "$bin/hello98"
grep -qF 'cannot open a window (no display?); run it under pc98run --headless' "$work/display.err" ||
  fail "no word of the missing display: $(cat "$work/display.err")"
no_display 2 "$bin/pc98run" -- "$bin/hello98"
no_display 2 env DISPLAY=:7913 "$bin/hello98"   # a server that is not there
no_display 3 env SDL_VIDEODRIVER=offscreen "$bin/hello98" child
no_display 3 env SDL_VIDEODRIVER=x11,offscreen "$bin/hello98" child

# No exception reaches std::terminate (SIGABRT, status 134): a link that is not one, no
# descriptor left for the machine's memory. Each ends with its reason and status 2.
failed_start() {  # EXPECTED-MESSAGE COMMAND...
  local want=$1 status=0
  shift
  "$@" >/dev/null 2>"$work/start.err" || status=$?
  [ $status -eq 2 ] || fail "$* ended with $status, not 2: $(cat "$work/start.err")"
  grep -qF -- "$want" "$work/start.err" || fail "$* did not say '$want': $(cat "$work/start.err")"
  grep -q terminate "$work/start.err" && fail "$* reached std::terminate"
  true
}
failed_start "hello98: descriptor 0 is not a parent's machine state" env PC98_LINK=0,1,1 "$bin/hello98"
printf 'some bytes\n' >"$work/short_state"
failed_start "hello98: descriptor 7 is not a parent's machine state" \
  bash -c 'exec 7<"$1"; PC98_LINK=7,1,1 exec "$2"' state "$work/short_state" "$bin/hello98"
# With only the standard streams open and a limit of 4, the sound log takes the last
# descriptor, so memfd_create finds none. Not under the sanitizers: their checks need
# descriptors of their own (a pipe to probe memory) and report a fault where there is none.
grep -q __asan_init "$bin/hello98" ||
failed_start "hello98: cannot create the machine's memory: Too many open files" \
  bash -c 'for fd in $(ls /proc/$$/fd); do [ "$fd" -gt 2 ] && eval "exec $fd>&-"; done
           ulimit -n 4; exec "$1" --headless --dump "$2" -- "$3"' limit "$bin/pc98run" "$work/h" "$bin/hello98"

# The program ends with its pc98run: a termination signal is passed on and the program reaped;
# killed outright, pc98run leaves the program its parent-death signal. The program waits for a
# script from a FIFO nobody writes, as a hung program would.
mkfifo "$work/never.script"
for sig in TERM INT HUP KILL; do
  # A background job of a script starts with SIGINT ignored; this one as from a terminal.
  env --default-signal=INT,HUP "$bin/pc98run" --headless --script "$work/never.script" -- "$bin/hello98" 2>"$work/sig.err" &
  runner=$!
  program=$(child_of $runner)
  sleep 0.2
  kill -s $sig $runner
  status=0
  wait $runner || status=$?
  for _ in $(seq 50); do gone "$program" && break; sleep 0.1; done
  gone "$program" || { kill -KILL "$program"; fail "the program outlived its pc98run's SIG$sig"; }
  if [ $sig != KILL ]; then
    want=$((128 + $(kill -l $sig)))
    [ $status -eq $want ] || fail "pc98run ended with $status after SIG$sig, not $want"
  fi
done
# Under nohup a hangup is ignored by pc98run and its program alike.
nohup "$bin/pc98run" --headless --script "$work/never.script" -- "$bin/hello98" >/dev/null 2>&1 &
runner=$!
program=$(child_of $runner)
kill -s HUP $runner
sleep 0.5
gone "$program" && fail "a hangup ended the program under nohup"
kill -s TERM $runner
wait $runner || true
echo "harness: all checks passed"
