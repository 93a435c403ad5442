#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Time limit: 120 s (its longest run seen on 2 cores: 3 s)
# The test command itself (scripts/test.sh), run from a copy of the
# checkout with stand-ins for what it starts: cmake and ctest (which make a
# tree of facts alone, and fail, hang or skip a test where the case says),
# dpkg-query (every package installed), and valgrind, g++, clang++,
# clang-tidy and cppcheck (valgrind and the sanitizers cannot run, so the
# benchmark and those configurations skip, whatever this machine has). It
# checks what a user and CI rely on: the summary and its `checks:` counts,
# which count configurations and not the tests skipped inside one; the
# exit status with a failed step; a run that tested nothing failing;
# SORTDEMO_LEAVE_OUT; an unknown configuration refused before anything
# runs; a CUDA preset's tree that is no CUDA build failing; a tree made by
# hand made anew; SIGINT and SIGTERM ending the run with 130 and 143, its
# processes and one line of what had finished; and a second run waiting
# for the lock's holder, naming it.

source "$(dirname "${BASH_SOURCE[0]}")/../lib/test-lib.sh"
source "$(dirname "${BASH_SOURCE[0]}")/../lib/lib-sources.sh"
require flock

tracked_files .
checkout=$work/checkout
copy_tracked_files "$checkout"

stand_ins=$work/bin
mkdir -p "$stand_ins"
# cmake: the toolkit's search finds none; a preset's configure step makes
# its tree with the facts that the scripts read (SORTDEMO_CUDA=1 where
# CUDA_BUILDS names it), and -N lists SORTDEMO_CUDA="ON" for the presets
# that CUDA_PRESETS names. Each call is logged; FAIL_CONFIGURE and
# FAIL_BUILD name the presets whose step fails, HANG_BUILD the one whose
# build writes its pid to $MARKER and then waits.
cat >"$stand_ins/cmake" <<'EOF'
#!/bin/bash
echo "cmake $*" >>"$CALLS"
named_in() { [[ " $1 " == *" $2 "* ]]; }
case $1 in
-P) echo "no_toolkit=the stand-in finds none"; exit 0 ;;
--preset)
  preset=$2
  if [[ ${3:-} == -N ]]; then
    echo "Preset CMake variables:"
    if named_in "${CUDA_PRESETS:-}" "$preset"; then echo '  SORTDEMO_CUDA="ON"'; fi
    exit 0
  fi
  named_in "${FAIL_CONFIGURE:-}" "$preset" && { echo "stand-in: configure failed" >&2; exit 1; }
  tree=$PWD/build/$preset
  mkdir -p "$tree"
  : >"$tree/CMakeCache.txt"
  cuda=0
  named_in "${CUDA_BUILDS:-}" "$preset" && cuda=1
  printf '%s\n' "SORTDEMO_PRESET=$preset" "SORTDEMO_CXX_COMPILER=/bin/sh" \
    "SORTDEMO_CUDA=$cuda" "SORTDEMO_PROGRAM=$tree/sortdemo" \
    "SORTDEMO_GENERATOR=Unix Makefiles" >"$tree/build-facts.txt"
  ;;
--build)
  preset=$3
  if [[ ${HANG_BUILD:-} == "$preset" ]]; then
    echo $$ >"$MARKER.tmp" && mv "$MARKER.tmp" "$MARKER"
    exec sleep 600
  fi
  named_in "${FAIL_BUILD:-}" "$preset" && { echo "stand-in: build failed" >&2; exit 1; }
  ;;
esac
exit 0
EOF
# ctest: passes, or for the presets in FAIL_TEST fails the test report as
# CTest says so; for those in SKIP_TEST records report's skip as the
# tests' framework does; HANG_TEST as HANG_BUILD. Leaves the JUnit file.
cat >"$stand_ins/ctest" <<'EOF'
#!/bin/bash
echo "ctest $*" >>"$CALLS"
named_in() { [[ " $1 " == *" $2 "* ]]; }
preset=$2
junit=$4
tree=$PWD/build/$preset
if [[ ${HANG_TEST:-} == "$preset" ]]; then
  echo $$ >"$MARKER.tmp" && mv "$MARKER.tmp" "$MARKER"
  exec sleep 600
fi
echo "<testsuite name=\"$preset\"/>" >"$junit"
if named_in "${SKIP_TEST:-}" "$preset"; then
  mkdir -p "$tree/skipped-tests"
  echo "the stand-in skips it" >"$tree/skipped-tests/report"
fi
if named_in "${FAIL_TEST:-}" "$preset"; then
  printf '%s\n' "The following tests FAILED:" "	  1 - report (Failed)"
  exit 8
fi
echo "100% tests passed, 0 tests failed out of 1"
EOF
# dpkg-query: every package installed, but with MISSING set none; then
# apt-get (through a sudo that runs it) installs, and with HANG_INSTALL
# writes its pid to $MARKER and waits.
# shellcheck disable=SC2016 # the stand-ins expand their own arguments
{
printf '%s\n' '#!/bin/sh' 'if [ -n "$MISSING" ]; then echo not-installed;' \
  'else echo installed; fi' >"$stand_ins/dpkg-query"
printf '%s\n' '#!/bin/sh' 'if [ "$1" = -n ] || [ "$1" = -v ]; then' \
  '  [ "$1" = -v ] && exit 0; shift; fi' 'exec "$@"' >"$stand_ins/sudo"
printf '%s\n' '#!/bin/sh' 'echo "$2:"' 'echo "  Candidate: 1.0-1"' \
  >"$stand_ins/apt-cache"
printf '%s\n' '#!/bin/sh' 'echo "apt-get $*" >>"$CALLS"' \
  'if [ "$1" = install ] && [ -n "$HANG_INSTALL" ]; then' \
  '  echo $$ >"$MARKER.tmp" && mv "$MARKER.tmp" "$MARKER"; exec sleep 600' \
  'fi' >"$stand_ins/apt-get"
}
printf '%s\n' '#!/bin/sh' 'echo "valgrind: the stand-in runs nothing" >&2' \
  'exit 1' >"$stand_ins/valgrind"
printf '%s\n' '#!/bin/sh' 'echo "g++: the stand-in links nothing" >&2' \
  'exit 1' >"$stand_ins/g++"
for tool in clang++ clang-tidy cppcheck; do
  printf '%s\n' '#!/bin/sh' 'exit 0' >"$stand_ins/$tool"
done
chmod +x "$stand_ins"/*

in_stand_ins=(env -u SORTDEMO_LEAVE_OUT -u SORTDEMO_BUILD_PREFIX
  -u SORTDEMO_TEST_TIME_SCALE -u CMAKE_GENERATOR -u CUDACXX
  -u CUDA_PRESETS -u CUDA_BUILDS -u FAIL_CONFIGURE -u FAIL_BUILD -u FAIL_TEST
  -u SKIP_TEST -u HANG_BUILD -u HANG_TEST -u MISSING -u HANG_INSTALL CI=true
  PATH="$stand_ins:$PATH"
  CALLS="$work/calls" MARKER="$work/marker")

# The summary as it stands, with each configuration's seconds as N (they
# differ by machine); the lines from "==== summary" on.
summary() {
  sed -n '/^==== summary$/,$p' "$work/out" | sed 's/(\([0-9]*\) s)/(N s)/'
}

# runs CASE STATUS "SETTING..." "CONFIGURATION..." SUMMARY: runs the test
# command in the copy on CONFIGURATION with SETTING in the environment, and
# checks its status and its summary (lines after "==== summary", its
# seconds as N).
runs() {
  local name=$1 want_status=$2 settings configurations
  read -ra settings <<<"$3"
  read -ra configurations <<<"$4"
  rm -rf "$checkout/build"
  : >"$work/calls"
  run "${in_stand_ins[@]}" "${settings[@]}" "$checkout/scripts/test.sh" \
    "${configurations[@]}" </dev/null
  claim_run "$name" || return 0
  printf '==== summary\n%s' "$5" >"$work/want-summary"
  summary >"$work/summary"
  if ((status != want_status)); then
    fail_case "$name" "exit status $status, expected $want_status:"
    cat "$work/out" "$work/err"
  elif ! cmp -s "$work/want-summary" "$work/summary"; then
    fail_case "$name" "the summary differs:"
    show_difference summary "$work/want-summary" "$work/summary"
  else
    echo "ok   $name"
  fi
}

valgrind_skip="skipped: benchmark (valgrind cannot run a program here: \
valgrind: the stand-in runs nothing)"
junit=$checkout/build
#    case                status settings            configurations
runs every-step-passes   0      ""                  "default lint" \
  "passed:  default (N s)
passed:  lint (N s)
$valgrind_skip
JUnit:   $junit/default/junit.xml
JUnit:   $junit/lint/junit.xml
checks: 2 passed, 0 failed, 1 skipped
"
# Each step has one heading, with its place among the steps.
grep '^==== ' "$work/out" >"$work/headings" || true
printf '%s\n' "==== [1/3] default" "==== [2/3] lint" \
  "==== [3/3] benchmark: skipped: valgrind cannot run a program here: \
valgrind: the stand-in runs nothing" "==== summary" >"$work/want-headings"
if cmp -s "$work/want-headings" "$work/headings"; then
  echo "ok   one-heading-a-step-with-its-place"
else
  fail_case one-heading-a-step-with-its-place "the headings differ:"
  show_difference headings "$work/want-headings" "$work/headings"
fi
runs a-build-fails       1      "FAIL_BUILD=lint"   "default lint" \
  "passed:  default (N s)
FAILED:  lint: build failed (N s)
$valgrind_skip
JUnit:   $junit/default/junit.xml
checks: 1 passed, 1 failed, 1 skipped
"
runs a-configure-fails   1      "FAIL_CONFIGURE=default" "default" \
  "FAILED:  default: configure failed (N s)
$valgrind_skip
checks: 0 passed, 1 failed, 1 skipped
"
runs a-test-fails        1      "FAIL_TEST=default" "default lint" \
  "passed:  lint (N s)
FAILED:  default: test failed: report (Failed) (N s)
$valgrind_skip
JUnit:   $junit/default/junit.xml
JUnit:   $junit/lint/junit.xml
checks: 1 passed, 1 failed, 1 skipped
"
runs a-skipped-test-counts-no-configuration 0 "SKIP_TEST=default" "default" \
  "passed:  default (N s)
$valgrind_skip
test skipped in default: report: the stand-in skips it
JUnit:   $junit/default/junit.xml
checks: 1 passed, 0 failed, 1 skipped
"
runs leave-out-skips-it  0      "SORTDEMO_LEAVE_OUT=lint" "default lint" \
  "passed:  default (N s)
skipped: lint (left out by SORTDEMO_LEAVE_OUT)
$valgrind_skip
JUnit:   $junit/default/junit.xml
checks: 1 passed, 0 failed, 2 skipped
"
if grep -q -- '--preset lint' "$work/calls"; then
  fail_case leave-out-skips-it "cmake or ctest ran for lint:"
  cat "$work/calls"
fi
runs nothing-tested-fails 1     "SORTDEMO_LEAVE_OUT=default" "default" \
  "skipped: default (left out by SORTDEMO_LEAVE_OUT)
$valgrind_skip
checks: 0 passed, 0 failed, 2 skipped: nothing was tested, as every \
configuration was skipped
"
runs a-cuda-preset-without-cuda-fails 1 "CUDA_PRESETS=lint" "default lint" \
  "passed:  default (N s)
FAILED:  lint: build failed: its preset asks for the CUDA build, and the \
tree's facts say SORTDEMO_CUDA=0 (N s)
$valgrind_skip
JUnit:   $junit/default/junit.xml
checks: 1 passed, 1 failed, 1 skipped
"
runs a-cuda-preset-without-device-code-fails 1 \
  "CUDA_PRESETS=lint CUDA_BUILDS=lint" "lint" \
  "FAILED:  lint: build failed: its preset asks for the CUDA build, and its \
program $junit/lint/sortdemo carries no device code (.nv_fatbin) (N s)
$valgrind_skip
checks: 0 passed, 1 failed, 1 skipped
"

# An unknown configuration is refused before anything runs or is asked.
: >"$work/calls"
run "${in_stand_ins[@]}" "$checkout/scripts/test.sh" default nosuch
expect_message unknown-configuration-refused 2 "sortdemo: no \
configuration 'nosuch'; the configurations are: default"
if [[ -s $work/calls ]]; then
  fail_case unknown-configuration-refused "it ran cmake or ctest:"
  cat "$work/calls"
fi

# Words the command does not take are named, in one line, before anything
# runs; -h is --help.
usage="usage: scripts/test.sh [--no-install | --yes] [CONFIGURATION...] | \
--list | --help"
: >"$work/empty"
for row in "unknown-option|--foo|sortdemo: unknown option '--foo'; $usage" \
  "list-takes-no-configuration|--list default|sortdemo: --list takes no \
configuration; $usage"; do
  IFS='|' read -r name words message <<<"$row"
  read -ra words <<<"$words"
  run "${in_stand_ins[@]}" "$checkout/scripts/test.sh" "${words[@]}"
  expect "$name" 2 "$work/empty" "$message"$'\n'
done
run "${in_stand_ins[@]}" "$checkout/scripts/test.sh" -h
claim_run h-is-help
if ((status == 0)) && grep -q '^usage: scripts/test.sh' "$work/out"; then
  echo "ok   h-is-help"
else
  fail_case h-is-help "-h exited $status and printed no usage"
fi

# A preset's tree made by hand is made anew, saying so.
rm -rf "$checkout/build"
mkdir -p "$checkout/build/default"
: >"$checkout/build/default/CMakeCache.txt"
printf '%s\n' "SORTDEMO_PRESET=" "SORTDEMO_CXX_COMPILER=/bin/sh" \
  >"$checkout/build/default/build-facts.txt"
run "${in_stand_ins[@]}" "$checkout/scripts/test.sh" default
expect_message hand-made-tree-made-anew 0 "sortdemo: making \
$checkout/build/default anew: it was made by another configure step than \
the preset's (its preset: none)"

# waits_for FILE TEXT: waits until FILE holds TEXT (as grep finds it), for
# 120 s at the most; returns 1 where it never does.
waits_for() {
  local tick
  for ((tick = 0; tick < 1200; tick++)); do
    if [[ -e $1 ]] && grep -q -- "$2" "$1"; then
      return 0
    fi
    sleep 0.1
  done
  return 1
}

# still_runs PID: whether PID is a process that has not ended (a zombie,
# which a machine's init may leave unreaped, has ended).
still_runs() {
  local line
  { read -r line <"/proc/$1/stat"; } 2>/dev/null || return 1
  line=${line##*) }
  [[ ${line%% *} != Z ]]
}

# interrupted CASE SIGNAL STATUS SETTING CONFIGURATIONS LINE: starts the
# test command on CONFIGURATIONS with SETTING (HANG_BUILD or HANG_TEST,
# whose stand-in writes its pid to the marker once it runs), sends SIGNAL
# when the stand-in runs, and checks the status, the run's last line on
# standard error, and that the stand-in was ended.
interrupted() {
  local name=$1 signal=$2 want_status=$3 line=$6 pid hung
  local configurations settings
  read -ra settings <<<"$4"
  read -ra configurations <<<"$5"
  rm -rf "$checkout/build" "$work/marker"
  : >"$work/out"
  : >"$work/err"
  # SIGINT's default action given back: a background job starts with it
  # ignored, which bash could not then trap.
  env --default-signal=INT "${in_stand_ins[@]}" "${settings[@]}" \
    "$checkout/scripts/test.sh" "${configurations[@]}" >"$work/out" \
    2>"$work/err" </dev/null &
  pid=$!
  if ! waits_for "$work/marker" .; then
    kill -KILL "$pid" 2>/dev/null || true
    set_up_failed "$name: the stand-in never ran" "$work/out" "$work/err"
  fi
  hung=$(<"$work/marker")
  # The run that holds the trees names itself in the lock.
  if [[ $4 != *INSTALL* &&
    $(tr -d ' \n' <"$checkout/build/.lock" 2>/dev/null) != "$pid" ]]; then
    fail_case "$name-lock" "the trees' lock does not name the run ($pid): \
$(cat "$checkout/build/.lock" 2>/dev/null)"
  fi
  kill "-$signal" "$pid"
  status=0
  wait "$pid" || status=$?
  ran=true
  claim_run "$name" || return 0
  if ((status != want_status)); then
    fail_case "$name" "exit status $status, expected $want_status:"
    cat "$work/out" "$work/err"
  elif [[ $(tail -n 1 "$work/err" | sed 's/(\([0-9]*\) s)/(N s)/g') != "$line" ]]
  then
    fail_case "$name" "standard error does not end '$line':"
    cat "$work/err"
  elif still_runs "$hung"; then
    fail_case "$name" "the stand-in (pid $hung) still runs"
    kill -KILL "$hung" 2>/dev/null || true
  else
    echo "ok   $name"
  fi
}
interrupted sigint-while-installing INT 130 "MISSING=1 HANG_INSTALL=1" \
  "default" "sortdemo: interrupted by SIGINT while installing what the \
tests need; finished: nothing"
interrupted sigint-while-building INT 130 HANG_BUILD=lint "lint default" \
  "sortdemo: interrupted by SIGINT while building lint; finished: nothing"
interrupted sigterm-while-testing TERM 143 HANG_TEST=default \
  "lint gcc-thrust-system default" "sortdemo: interrupted by SIGTERM while \
testing default; finished: lint (N s), gcc-thrust-system (N s)"

# A second run waits for the run that holds the trees' lock, naming its
# pid, and goes on once that run ends.
rm -rf "$checkout/build"
mkdir -p "$checkout/build"
rm -f "$work/holding"
(
  exec {lock_fd}>>"$checkout/build/.lock"
  flock "$lock_fd"
  echo 4242 >"$checkout/build/.lock"
  echo held >"$work/holding"
  exec sleep 600
) &
holder=$!
if ! waits_for "$work/holding" .; then
  set_up_failed "the lock was never held"
fi
: >"$work/calls"
"${in_stand_ins[@]}" "$checkout/scripts/test.sh" default >"$work/out" \
  2>"$work/err" </dev/null &
waiter=$!
if waits_for "$work/out" "sortdemo: another run (pid 4242) is using the \
trees in $checkout/build; waiting for it to end"; then
  if grep -q -- '--build' "$work/calls"; then
    fail_case waits-for-the-lock "it built while the lock was held"
  fi
  kill "$holder" 2>/dev/null || true
  status=0
  wait "$waiter" || status=$?
  ran=true
  expect_message waits-for-the-lock 0 "checks: 1 passed, 0 failed, 1 skipped"
else
  fail_case waits-for-the-lock "it never said that it waits:"
  cat "$work/out" "$work/err"
  kill "$waiter" 2>/dev/null || true
fi
kill "$holder" 2>/dev/null || true
wait 2>/dev/null || true

finish
