# shellcheck shell=bash
# SPDX-License-Identifier: MIT
# The tests' framework, which every test script sources first: run a
# program with its standard output and standard error captured, compare
# what it did, byte for byte, with what was expected, skip what the machine
# cannot do, and give the verdict. The fixtures that some tests need are
# in lib-TOPIC.sh beside it (lib-sources.sh, lib-users.sh, lib-build.sh),
# sourced after this file by the tests that use them; tests/README.md says
# how to write a test. Sourced, not run.
#
# CTest names the build tree as SORTDEMO_BUILD_DIR and the facts file of
# the configuration tested as SORTDEMO_BUILD_FACTS (build-facts.txt, or
# BUILD_TYPE/build-facts.txt in a multi-configuration tree), and each line
# NAME=VALUE of it becomes the variable NAME, exported. Each fact is
# declared once, by sortdemo_build_fact() beside the code that decides it
# (cmake/build_facts.cmake), and named in the head of that file (the test
# programs' in tests/CMakeLists.txt); `git grep sortdemo_build_fact` lists
# them all.
#
# No check may depend on the machine's speed, size or load. Under pipefail a
# reader that stops early (grep -q, grep -m, head) kills its writer with
# SIGPIPE and the pipeline fails at random, so output is captured in a file
# or variable first and looked at there.

set -euo pipefail
# What a test reads from a tool (readelf's field names, a program's
# messages) is the same under any locale, generated or not; CTest sets
# this too, so that bash itself starts in it.
export LC_ALL=C
# The builds a test makes are its own. Under a parallel make's test target
# (a distribution's make -j4 test), MAKEFLAGS names the outer make's
# jobserver, whose descriptors are not open here, and a nested make fails
# on them; a distribution's compile flags in the environment are for the
# tree under test (another architecture's, a path map of its own), which
# already holds them, and would make the tests' builds of copies in other
# paths differ.
unset MAKEFLAGS MFLAGS MAKELEVEL CFLAGS CXXFLAGS CPPFLAGS LDFLAGS CUDAFLAGS

# shellcheck source=../../lib/build-facts.sh
source "$(dirname "${BASH_SOURCE[0]}")/../../lib/build-facts.sh"
if [[ -n ${SORTDEMO_BUILD_DIR:-} ]]; then
  declare -A build_facts=()
  facts_file=${SORTDEMO_BUILD_FACTS:-$SORTDEMO_BUILD_DIR/build-facts.txt}
  if ! read_build_facts "$facts_file" build_facts; then
    echo "FAIL test-lib.sh: $facts_file is missing"
    exit 99
  fi
  for fact_name in "${!build_facts[@]}"; do
    declare -gx "$fact_name=${build_facts[$fact_name]}"
  done
  unset build_facts fact_name facts_file
fi
# The tree's compiler launchers (a compiler cache) reach every build that a
# test makes, as CMake reads them from the environment for a new tree.
if [[ -n ${SORTDEMO_CXX_COMPILER_LAUNCHER:-} ]]; then
  export CMAKE_CXX_COMPILER_LAUNCHER=$SORTDEMO_CXX_COMPILER_LAUNCHER
fi
if [[ -n ${SORTDEMO_CUDA_COMPILER_LAUNCHER:-} ]]; then
  export CMAKE_CUDA_COMPILER_LAUNCHER=$SORTDEMO_CUDA_COMPILER_LAUNCHER
fi
# The tests build copies of the sources in directories of new names each
# run; ccache takes the paths below its base directory as relative ones,
# which are the same from one run to the next, so with that directory the
# temporary one (mktemp's), the copies' compiles hit the cache too.
launchers=${SORTDEMO_CXX_COMPILER_LAUNCHER:-}${SORTDEMO_CUDA_COMPILER_LAUNCHER:-}
if [[ $launchers == *ccache* ]]; then
  export CCACHE_BASEDIR=${CCACHE_BASEDIR:-${TMPDIR:-/tmp}}
fi
unset launchers

tests_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
# shellcheck disable=SC2034 # used by the scripts that source this file
source_dir=$(dirname "$tests_dir")
# What a complete run writes, and nothing, for the scripts that source
# this file.
# shellcheck disable=SC2034
expected_report="$tests_dir/program/expected_report.txt"
# shellcheck disable=SC2034
nothing=""

work=$(mktemp -d)
# Whatever a test starts keeps its temporary files in the test's own
# directory (lintian leaves some behind), which goes when the test ends.
mkdir -m 1777 "$work/tmp"
export TMPDIR=$work/tmp
failures=0
status=0
ran=false # whether a command ran since the last check of a run

# A command that fails outside a check ends the script under set -e; it
# counts as a failed check and says where (the script, the line, the
# command), so that no test stops without a reason. errtrace (-E) runs this
# in functions too; in a subshell it is left to the shell that waits on it,
# and where errexit is off (run_to) a failing command is what is tested.
on_error() {
  local error_status=$? line=$1 source=$2
  if ((BASHPID == $$)) && [[ $- == *e* ]]; then
    echo "FAIL $(basename "$source"):$line: '$BASH_COMMAND' exited with" \
      "status $error_status"
    failures=$((failures + 1))
  fi
}
set -E
trap 'on_error "$LINENO" "${BASH_SOURCE[0]:-$0}"' ERR

# At exit, however the script ends: a script that recorded a failed check
# says how many and fails, even where it ends without finish, with exit 0
# or as skipped.
on_exit() {
  local script_status=$?
  rm -rf "$work" ${tmpfs_dir:+"$tmpfs_dir"}
  if ((failures > 0)); then
    echo "$failures check(s) failed"
    if ((script_status == 0 || script_status == 77)); then
      exit 1
    fi
  fi
}
trap on_exit EXIT

# misused USAGE...: ends the test because a helper of this file was called
# with the wrong arguments, naming the helper and how it is called.
misused() {
  echo "FAIL $(basename "${BASH_SOURCE[1]}"): ${FUNCNAME[1]} called wrongly;" \
    "usage: $*"
  exit 2
}

# record_skip REASON: records REASON in the build tree's skipped-tests
# directory, the one way a skip's reason travels: the test command lists it
# in its summary and gives it to the JUnit file (lib/junit-messages.awk).
record_skip() {
  if [[ -n ${SORTDEMO_BUILD_DIR:-} ]]; then
    mkdir -p "$SORTDEMO_BUILD_DIR/skipped-tests"
    echo "$1" >>"$SORTDEMO_BUILD_DIR/skipped-tests/$(basename "$0" .sh)"
  fi
}

# skip REASON: ends the test as skipped (status 77, which CTest counts as a
# skip), saying why, and records the reason.
skip() {
  (($# == 1)) || misused "skip REASON"
  echo "skipped: $1"
  record_skip "$1"
  exit 77
}

# skip_cases WHAT REASON: leaves out the cases WHAT, which need something
# that this machine lacks, saying why, and records it as skip does, the
# reason first, for a user, and the cases' names after it, for a
# maintainer; the script goes on with its other cases.
skip_cases() {
  (($# == 2)) || misused "skip_cases WHAT REASON"
  echo "skipped: $1: $2"
  record_skip "$2 [cases: $1]"
}

# require TOOL...: ends the test as skipped when a tool it needs is not on
# PATH.
require() {
  (($# > 0)) || misused "require TOOL..."
  local tool
  for tool in "$@"; do
    if ! command -v "$tool" >/dev/null; then
      skip "$tool is not installed"
    fi
  done
}

# set_up_failed MESSAGE [FILE...]: ends the test as failed because a step
# that its checks depend on went wrong, saying what and showing the files;
# its status, 99, is the usual one of a test that could not be run at all,
# which CTest counts as a failure.
set_up_failed() {
  (($# > 0)) || misused "set_up_failed MESSAGE [FILE...]"
  echo "FAIL set-up: $1"
  shift
  if (($# > 0)); then
    cat -- "$@"
  fi
  exit 99
}

# set_up WHAT CMD [ARG...]: runs a step that the checks depend on, with its
# standard output in $work/set-up.out and its standard error in
# $work/set-up.err. When it fails, the test ends there as failed, saying
# WHAT failed and showing what the step wrote.
set_up() {
  (($# > 1)) || misused "set_up WHAT CMD [ARG...]"
  local what=$1 step_status=0
  shift
  "$@" >"$work/set-up.out" 2>"$work/set-up.err" || step_status=$?
  if ((step_status != 0)); then
    set_up_failed "$what: '$*' exited with status $step_status:" \
      "$work/set-up.out" "$work/set-up.err"
  fi
}

# What runs a program of the build here: nothing, or in a cross build the
# tree's emulator (CMAKE_CROSSCOMPILING_EMULATOR, a CMake list).
emulator=()
if [[ -n ${SORTDEMO_CROSSCOMPILING_EMULATOR:-} ]]; then
  IFS=';' read -ra emulator <<<"$SORTDEMO_CROSSCOMPILING_EMULATOR"
fi

# What starts a program under test: the emulator, and in the memcheck
# configuration valgrind memcheck (set by uses_build_tree).
launcher=()

# run_bounded SECONDS MIB ERR CMD [ARG...]: runs the command with its
# standard output discarded and its standard error in ERR, and ends it where
# it runs longer than SECONDS or its resident memory grows past MIB MiB,
# saying so in ERR; returns the command's status, or 1 where it was ended.
run_bounded() {
  (($# > 3)) || misused "run_bounded SECONDS MIB ERR CMD [ARG...]"
  local seconds=$1 mib=$2 err=$3 pid rss ticks=0 over=""
  shift 3
  "$@" >/dev/null 2>"$err" &
  pid=$!
  while kill -0 "$pid" 2>/dev/null; do
    rss=$(awk '$1 == "VmRSS:" { print $2 }' "/proc/$pid/status" \
      2>/dev/null || true)
    if [[ -n $rss ]] && ((rss > mib * 1024)); then
      over="its resident memory passed $mib MiB"
    elif ((ticks > seconds * 10)); then
      over="it ran longer than $seconds s"
    fi
    if [[ -n $over ]]; then
      kill -KILL "$pid" 2>/dev/null || true
      wait "$pid" 2>/dev/null || true
      echo "ended: $over" >>"$err"
      return 1
    fi
    sleep 0.1
    ticks=$((ticks + 1))
  done
  wait "$pid"
}

# uses_build_tree: called first by a test that checks a build. Ends the
# test in one line where no build tree is named (CTest names it), sets the
# launcher and the programs under test ($sortdemo, $failing_malloc), and
# ends the test as skipped where the build's programs cannot run here: a
# cross build's without an emulator, or where the build's run-time tools
# cannot run a program on this machine.
#
# The launcher is the emulator of a cross build, and in the memcheck
# configuration valgrind memcheck, which ends a run with status 99 on any
# invalid access and on any block left allocated, the error paths
# included, and says why on standard error (a clean run adds nothing
# there).
#
# The build's run-time tools (the sanitizers compiled into its programs,
# valgrind as their launcher) need what some machines lack: LeakSanitizer a
# tracer thread, AddressSanitizer a vast address space that an emulator
# backs with real memory. A program that does nothing, started as the
# programs under test are and bounded in time and memory, tells: where it
# cannot run, the test skips itself with the tool's own words.
uses_build_tree() {
  if [[ -z ${SORTDEMO_BUILD_DIR:-} ]]; then
    echo "FAIL $(basename "$0"): no build tree to test: SORTDEMO_BUILD_DIR" \
      "is not set (ctest --test-dir BUILD_TREE sets it)"
    exit 99
  fi
  if [[ ${SORTDEMO_CROSSCOMPILING:-0} == 1 ]] && ((${#emulator[@]} == 0)); then
    skip "this tree cross-builds for another architecture, and its \
programs run here only through an emulator, which it does not name \
(CMAKE_CROSSCOMPILING_EMULATOR)"
  fi
  launcher=("${emulator[@]}")
  if [[ ${SORTDEMO_MEMCHECK:-0} == 1 ]]; then
    launcher+=("${SORTDEMO_VALGRIND:-valgrind}" --quiet --tool=memcheck
      --error-exitcode=99 --leak-check=full --show-leak-kinds=all
      --errors-for-leak-kinds=all)
  fi
  if [[ ! -x ${SORTDEMO_RUN_TIME_PROBE:-} ]]; then
    set_up_failed "the probe program '${SORTDEMO_RUN_TIME_PROBE:-}' was \
not built"
  fi
  if ! run_bounded 120 1024 "$work/probe.err" "${launcher[@]}" \
    "$SORTDEMO_RUN_TIME_PROBE"; then
    skip "the build's run-time tools cannot run a program here: \
$(sed -n 1p "$work/probe.err")"
  fi
  # shellcheck disable=SC2034 # used by the scripts that source this file
  sortdemo=("${launcher[@]}" "$SORTDEMO_PROGRAM")
  # shellcheck disable=SC2034
  failing_malloc=("${launcher[@]}" "${SORTDEMO_FAILING_MALLOC:-}")
}

# run CMD [ARG...]: runs the command with standard output in $work/out and
# standard error in $work/err, and keeps its exit status in $status.
run() {
  (($# > 0)) || misused "run CMD [ARG...]"
  run_to "$work/out" "$@"
}

# run_to TARGET CMD [ARG...]: as run, but standard output goes to TARGET:
# a path (one with a /, such as /dev/full or $work/out), "fd:N" for an open
# descriptor of this shell, "closed", "merged" for $work/out with standard
# error on it too (so $work/err stays empty and the two streams' order
# shows), "pipe" for a pipe whose reader copies
# what it gets to $work/out, "terminal" for a new pseudo-terminal (what
# reaches it lands in $work/out byte for byte: output processing is off, so
# newlines stay newlines) or "read-only-terminal" for that terminal opened
# for reading only. Any other target ends the test, so that a misspelt one
# is not taken for a file name.
run_to() {
  (($# > 1)) || misused "run_to TARGET CMD [ARG...]"
  local target=$1
  case $target in
  closed | merged | pipe | terminal | read-only-terminal | fd:[0-9]* | */*)
    ;;
  *)
    misused "run_to TARGET CMD [ARG...], where TARGET is a path with a /," \
      "fd:N, closed, merged, pipe, terminal or read-only-terminal, not" \
      "'$target'"
    ;;
  esac
  shift
  : >"$work/out"
  : >"$work/err"
  set +e
  case $target in
  closed) "$@" >&- 2>"$work/err" ;;
  merged) "$@" >"$work/out" 2>&1 ;;
  fd:*) "$@" 1>&"${target#fd:}" 2>"$work/err" ;;
  pipe) "$@" 2>"$work/err" | cat >"$work/out" ;;
  terminal | read-only-terminal) on_terminal "$target" "$@" ;;
  *) "$@" >"$target" 2>"$work/err" ;;
  esac
  status=${PIPESTATUS[0]}
  set -e
  ran=true
}

# probe_terminal: sets $no_terminal to why run_to's terminal targets cannot
# work on this machine, or to nothing where they can. They need script(1)
# and stty on a new pseudo-terminal; qemu's user-mode emulator lacks
# terminal ioctls that a newer stty makes (Debian unstable's, under the
# qemu 7.2 of Debian 12).
probe_terminal() {
  # shellcheck disable=SC2034 # read by the scripts that call this
  no_terminal=""
  if ! command -v script >/dev/null; then
    no_terminal="script is not installed"
  elif ! SHELL=/bin/bash script --quiet --return --command "stty -opost" \
    /dev/null >"$work/terminal-probe.out" 2>&1 </dev/null; then
    # shellcheck disable=SC2034
    no_terminal="a pseudo-terminal cannot be set up here: \
$(tr -d '\r' <"$work/terminal-probe.out" | sed -n 1p)"
  fi
}

# on_terminal TARGET CMD [ARG...]: runs CMD for run_to with standard output
# on a pseudo-terminal that script(1) makes and copies to $work/out.
on_terminal() {
  local target=$1 command
  shift
  command="stty -opost && exec $(printf '%q ' "$@") 2>$(printf '%q' "$work/err")"
  if [[ $target == read-only-terminal ]]; then
    command+=" 1</dev/tty"
  fi
  SHELL=/bin/bash script --quiet --return --command "$command" /dev/null \
    >"$work/out" </dev/null
}

# fail_case CASE MESSAGE: records a failed check.
fail_case() {
  (($# == 2)) || misused "fail_case CASE MESSAGE"
  echo "FAIL $1: $2"
  failures=$((failures + 1))
}

# claim_run CASE: claims the last run for CASE's checks; fails CASE and
# returns 1 when nothing ran since the last claim, so that a case that
# starts nothing cannot pass on another case's run.
claim_run() {
  (($# == 1)) || misused "claim_run CASE"
  if ! $ran; then
    fail_case "$1" "no command ran for this case"
    return 1
  fi
  ran=false
}

# show_difference WHAT WANT GOT: prints a unified diff of the files WANT and
# GOT, every line end shown as $ and every unprintable byte in ^ or M-
# notation (cat -A), so that trailing spaces, empty lines and a missing last
# newline show too.
show_difference() {
  (($# == 3)) || misused "show_difference WHAT WANT GOT"
  diff -u --label "expected $1" --label "actual $1" \
    <(cat -A -- "$2") <(cat -A -- "$3") || true
}

# expect CASE STATUS STDOUT STDERR_TEXT: checks the last run against the
# expected exit status, standard output (the exact contents of the file
# STDOUT, or with STDOUT "prefix-of:FILE", any prefix of FILE's contents,
# the whole included) and the exact text of standard error. A difference is
# shown as expected against actual.
expect() {
  (($# == 4)) || misused "expect CASE STATUS STDOUT STDERR_TEXT"
  local name=$1 want_status=$2 want_out=$3 want_err=$4 before=$failures size
  claim_run "$name" || return 0
  if [[ $status != "$want_status" ]]; then
    fail_case "$name" "exit status $status, expected $want_status"
    if ((status == 99)) && ((${#launcher[@]} > 0)); then
      cat "$work/err"
    fi
  fi
  if [[ $want_out == prefix-of:* ]]; then
    want_out=${want_out#prefix-of:}
    size=$(stat -c %s "$work/out")
    if ! cmp -s -n "$size" "$want_out" "$work/out"; then
      fail_case "$name" "standard output is not a prefix of $want_out:"
      head -c "$size" "$want_out" >"$work/want-out"
      show_difference "standard output (a prefix)" "$work/want-out" \
        "$work/out"
    fi
  elif ! cmp -s "$want_out" "$work/out"; then
    fail_case "$name" "standard output differs from $want_out:"
    show_difference "standard output" "$want_out" "$work/out"
  fi
  printf '%s' "$want_err" >"$work/want-err"
  if ! cmp -s "$work/want-err" "$work/err"; then
    fail_case "$name" "standard error differs:"
    show_difference "standard error" "$work/want-err" "$work/err"
  fi
  if ((failures == before)); then
    echo "ok   $name"
  fi
}

# The settings that make a tree build for the tree under test's target, as
# its facts give them, for the builds that the tests make; and the
# compiler's own arguments for that target, for what a test compiles or
# links by hand.
same_target=()
target_arguments=()
if [[ -n ${SORTDEMO_TOOLCHAIN_FILE:-} ]]; then
  same_target+=(-DCMAKE_TOOLCHAIN_FILE="$SORTDEMO_TOOLCHAIN_FILE")
fi
if [[ -n ${SORTDEMO_CROSS_ARCH:-} ]]; then
  same_target+=(-DSORTDEMO_CROSS_ARCH="$SORTDEMO_CROSS_ARCH")
fi
if [[ ${SORTDEMO_CROSSCOMPILING:-0} == 1 ]]; then
  same_target+=(
    -DCMAKE_CROSSCOMPILING_EMULATOR="${SORTDEMO_CROSSCOMPILING_EMULATOR:-}")
fi
if [[ -n ${SORTDEMO_CXX_COMPILER_TARGET:-} ]]; then
  same_target+=(-DCMAKE_CXX_COMPILER_TARGET="$SORTDEMO_CXX_COMPILER_TARGET")
  target_arguments+=("--target=$SORTDEMO_CXX_COMPILER_TARGET")
fi
if [[ -n ${SORTDEMO_SYSROOT:-} ]]; then
  same_target+=(-DCMAKE_SYSROOT="$SORTDEMO_SYSROOT")
  target_arguments+=("--sysroot=$SORTDEMO_SYSROOT")
fi

# contains_text FILE TEXT: whether FILE holds TEXT, with runs of spaces and
# line ends in both taken as one space, as CMake wraps long messages.
contains_text() {
  (($# == 2)) || misused "contains_text FILE TEXT"
  local joined text
  joined=$(tr -s ' \n' ' ' <"$1")
  text=$(tr -s ' \n' ' ' <<<"$2")
  text=${text% }
  [[ $joined == *"$text"* ]]
}

# expect_message CASE STATUS MESSAGE...: checks the last run's exit status
# and that it wrote every MESSAGE (as contains_text finds it): a failed run
# on standard error, a successful one on standard output.
expect_message() {
  (($# > 2)) || misused "expect_message CASE STATUS MESSAGE..."
  local stream=out
  if (($2 != 0)); then
    stream=err
  fi
  expect_written "$1" "$2" "$stream" "${@:3}"
}

# expect_warning CASE MESSAGE...: checks that the last run succeeded and
# wrote every MESSAGE on standard error, as a warning is written.
expect_warning() {
  (($# > 1)) || misused "expect_warning CASE MESSAGE..."
  expect_written "$1" 0 err "${@:2}"
}

# expect_written CASE STATUS out|err MESSAGE...: the check of expect_message
# and expect_warning, on the stream named.
expect_written() {
  local name=$1 want_status=$2 written=$work/$3 message
  shift 3
  claim_run "$name" || return 0
  if ((status != want_status)); then
    fail_case "$name" "exit status $status, expected $want_status"
    cat "$work/out" "$work/err"
    return 0
  fi
  for message in "$@"; do
    if ! contains_text "$written" "$message"; then
      fail_case "$name" "$(basename "$written") does not say '$message':"
      cat "$work/out" "$work/err"
      return 0
    fi
  done
  echo "ok   $name"
}

# finish: ends the script; at exit, a script that recorded a failed check
# says how many and fails (on_exit).
finish() {
  exit 0
}
