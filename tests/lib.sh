# shellcheck shell=bash
# SPDX-License-Identifier: MIT
# Helpers shared by the test scripts: run a program with its standard output
# and standard error captured, then compare what it did, byte for byte, with
# what was expected. Sourced, not run.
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

# shellcheck source=../lib/build-facts.sh
source "$(dirname "${BASH_SOURCE[0]}")/../lib/build-facts.sh"
if [[ -n ${SORTDEMO_BUILD_DIR:-} ]]; then
  declare -A build_facts=()
  facts_file=${SORTDEMO_BUILD_FACTS:-$SORTDEMO_BUILD_DIR/build-facts.txt}
  if ! read_build_facts "$facts_file" build_facts; then
    echo "FAIL lib.sh: $facts_file is missing"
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

tests_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck disable=SC2034 # used by the scripts that source this file
source_dir=$(dirname "$tests_dir")
expected_report="$tests_dir/expected_report.txt" # what a complete run writes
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

# make_tmpfs_dir: sets $tmpfs_dir to a new directory on a tmpfs, which goes
# when the test ends, searchable by other users as $work is not; or, where
# no tmpfs is at hand (neither /dev/shm nor the temporary directory is
# one), sets $no_tmpfs to why, else to nothing.
# shellcheck disable=SC2034 # no_tmpfs is read by the scripts that call this
make_tmpfs_dir() {
  local base
  no_tmpfs="neither /dev/shm nor $work is on a tmpfs"
  for base in /dev/shm "$work"; do
    if [[ -d $base && $(stat -f -c %T "$base") == tmpfs ]]; then
      tmpfs_dir=$(mktemp -d "$base/sortdemo-test.XXXXXX")
      chmod 0711 "$tmpfs_dir"
      no_tmpfs=""
      return
    fi
  done
}

# misused USAGE...: ends the test because a helper of this file was called
# with the wrong arguments, naming the helper and how it is called.
misused() {
  echo "FAIL lib.sh: ${FUNCNAME[1]} called wrongly; usage: $*"
  exit 2
}

# record_skip REASON: records REASON in the build tree's skipped-tests
# directory, where the test command finds it and lists it in its summary.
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

# tracked_files PATTERN...: puts the repository's files that match a
# pattern (git's: a path, a directory, or a glob whose * also matches /) in
# the array $tracked: those git tracks, or where git cannot list the source
# tree (a release tarball, a checkout that git refuses, such as another
# user's), those MANIFEST lists, which the test manifest holds to git.
# It ends the test as skipped where there is neither, with git's own
# words, and as failed where no file matches, as nothing would be checked.
tracked_files() {
  (($# > 0)) || misused "tracked_files PATTERN..."
  local mode path pattern
  tracked=()
  if command -v git >/dev/null &&
    git -C "$source_dir" rev-parse 2>"$work/git.err"; then
    set_up "listing the tracked files" git -C "$source_dir" ls-files -- "$@"
    mapfile -t tracked <"$work/set-up.out"
  elif [[ -f $source_dir/MANIFEST ]]; then
    while read -r mode path; do
      [[ $mode == '#'* ]] && continue
      for pattern in "$@"; do
        # shellcheck disable=SC2053 # the pattern is a glob on purpose
        if [[ $pattern == . || $path == "$pattern" ||
          $path == "$pattern"/* || $path == $pattern ]]; then
          tracked+=("$path")
          break
        fi
      done
    done <"$source_dir/MANIFEST"
  else
    require git
    skip "git cannot list the files of $source_dir, which has no \
MANIFEST: $(sed -n 1p "$work/git.err")"
  fi
  if ((${#tracked[@]} == 0)); then
    set_up_failed "no tracked file matches $*"
  fi
}

# document_block NAME DOCUMENT...: puts the text of the one code block
# that the documents (paths in the source tree) name NAME in the file
# $work/block-NAME, read as every script reads a document's block
# (maint/command-blocks.sh --print); a document without it, or with two,
# fails the test.
document_block() {
  (($# > 1)) || misused "document_block NAME DOCUMENT..."
  local name=$1 documents=() document
  shift
  for document in "$@"; do
    documents+=("$source_dir/$document")
  done
  set_up "reading the block '$name' of $*" bash \
    "$source_dir/maint/command-blocks.sh" --print "$name" "${documents[@]}"
  cp "$work/set-up.out" "$work/block-$name"
}

# copy_tracked_files DIR: puts the files that tracked_files listed last, as
# they are in the work tree, in the new directory DIR, writable by their
# owner whatever their modes in a read-only checkout, as a test's copy is
# changed and built in.
copy_tracked_files() {
  (($# == 1)) || misused "copy_tracked_files DIR"
  mkdir -p "$1"
  printf '%s\0' "${tracked[@]}" >"$work/tracked"
  # shellcheck disable=SC2016 # the inner shell expands its own arguments
  set_up "copying the sources to $1" bash -c 'tar -C "$1" --null -T "$2" \
    -cf - | tar -C "$3" -xf - && chmod -R u+w "$3"' copy "$source_dir" \
    "$work/tracked" "$1"
}

# commit_all DIR WHEN: makes DIR a git repository of everything in it,
# committed at the time WHEN (git's "@SECONDS +0000") by an author of the
# test's own, who also commits there after.
commit_all() {
  (($# == 2)) || misused "commit_all DIR WHEN"
  # shellcheck disable=SC2016 # the inner shell expands its own arguments
  set_up "committing $1" env GIT_COMMITTER_DATE="$2" GIT_AUTHOR_DATE="$2" \
    bash -c 'cd "$1" && git init --quiet && git add --all &&
    git config user.name sortdemo &&
    git config user.email dev@sortdemo.invalid &&
    git commit --quiet -m sources' commit "$1"
}

# give_to_another_user DIR: gives DIR, with all in it, to another user, one
# whom no account names and as whom no process runs: a uid and gid of no
# passwd or group entry and of no running process. Only what this test
# starts as that user can then change DIR, so root may still run what is
# built there; a tree of a real account's, such as nobody's, could be
# changed meanwhile by any process of that account's, and root would run
# its code. Sets $as_another_user to a command that runs what follows it as
# that user (setpriv, then env, so that settings may follow), with HOME in
# DIR/home and no compiler launcher, and $as_a_sudo_user to the same for a
# user whose sudo (a stand-in first on PATH) runs a command as root, as a
# password-less sudo does (or, where the stand-in cannot, sets
# $no_sudo_user to why); or, where that cannot be, leaves DIR as it is
# and sets $no_other_user to why (this is not root, setpriv is missing,
# DIR cannot be given away, or that user cannot reach DIR), else to nothing.
give_to_another_user() {
  (($# == 1)) || misused "give_to_another_user DIR"
  local id
  # shellcheck disable=SC2034 # read by the scripts that call this
  no_other_user=""
  no_sudo_user=""
  as_another_user=()
  as_a_sudo_user=()
  # shellcheck disable=SC2034
  if (($(id -u) != 0)); then
    no_other_user="acting as another user needs root"
  elif ! command -v setpriv >/dev/null; then
    no_other_user="setpriv is not installed"
  else
    # Below 2^31, which setpriv reads as a signed long on 32-bit machines,
    # and outside every subordinate range of /etc/subuid and /etc/subgid,
    # whose user could otherwise act as that uid in a user namespace.
    id=$((1500000000 + $$ % 100000 * 1000))
    while getent passwd "$id" >/dev/null || getent group "$id" >/dev/null ||
      in_subordinate_range "$id" ||
      grep -qs "^Uid:.*[[:space:]]$id\([[:space:]]\|$\)" /proc/[0-9]*/status
    do
      id=$((${range_end:-$id} + 1))
      range_end=""
    done
    mkdir -p "$1/home"
    if ! chown -R "$id:$id" "$1" 2>"$work/enter.err"; then
      no_other_user="$1 cannot be given to uid $id: \
$(sed -n 1p "$work/enter.err")"
      return
    fi
    chmod o+x "$work"
    # Another user cannot write this one's compiler cache: its builds go
    # without the tree's launcher.
    as_another_user=(setpriv --reuid="$id" --regid="$id" --clear-groups
      env -u CMAKE_CXX_COMPILER_LAUNCHER -u CMAKE_CUDA_COMPILER_LAUNCHER
      HOME="$1/home" USER=sortdemo-test LOGNAME=sortdemo-test)
    if ! "${as_another_user[@]}" test -w "$1" 2>"$work/enter.err"; then
      no_other_user="uid $id cannot write $1: $(sed -n 1p "$work/enter.err")"
      as_another_user=()
      return
    fi
    mkdir -p "$work/sudo"
    printf '%s\n' '#!/bin/sh' \
      'exec setpriv --reuid=0 --regid=0 --clear-groups "$@"' \
      >"$work/sudo/sudo"
    chmod 0755 "$work/sudo" "$work/sudo/sudo"
    as_a_sudo_user=(setpriv --reuid="$id" --regid="$id" --clear-groups
      "--inh-caps=+setuid,+setgid" "--ambient-caps=+setuid,+setgid"
      env -u CMAKE_CXX_COMPILER_LAUNCHER -u CMAKE_CUDA_COMPILER_LAUNCHER
      HOME="$1/home" USER=sortdemo-test LOGNAME=sortdemo-test
      PATH="$work/sudo:$PATH")
    # The stand-in's root is root only where a uid of 0 regains every
    # capability at exec, which qemu-user's emulated exec does not give,
    # nor bwrap's sandbox: it must write in DIR, which is that user's, as
    # only a root with its capabilities may.
    if "${as_a_sudo_user[@]}" sudo touch "$1/sudo-probe" 2>"$work/enter.err"
    then
      rm -f "$1/sudo-probe"
    else
      no_sudo_user="the sudo stand-in cannot act as root here\
$(sed -n '1s/^/: /p' "$work/enter.err")"
      as_a_sudo_user=()
    fi
  fi
}

# in_subordinate_range ID: whether ID lies in a range that /etc/subuid or
# /etc/subgid (or the files SORTDEMO_SUBID_FILES names, for the test of
# this) gives a user: "NAME:FIRST:COUNT" a line.
# Sets range_end to the last id of the range where it does.
in_subordinate_range() {
  local file
  range_end=""
  for file in ${SORTDEMO_SUBID_FILES:-/etc/subuid /etc/subgid}; do
    if [[ -r $file ]] && range_end=$(awk -F: -v id="$1" '
        $2 <= id && id < $2 + $3 { print $2 + $3 - 1; found = 1; exit }
        END { exit !found }' "$file"); then
      return 0
    fi
  done
  return 1
}

# check_tracked_files CHECK FAILURE PATTERN...: runs the command CHECK FILE,
# in the source tree, on each tracked file that matches a pattern (as
# tracked_files lists them); the file passes where it exits 0, and
# otherwise fails with FAILURE and what CHECK wrote.
check_tracked_files() {
  (($# > 2)) || misused "check_tracked_files CHECK FAILURE PATTERN..."
  local check=$1 failure=$2 file
  shift 2
  tracked_files "$@"
  for file in "${tracked[@]}"; do
    if (cd "$source_dir" && "$check" "$file") >"$work/findings" 2>&1; then
      echo "ok   $file"
    else
      fail_case "$file" "$failure:"
      head -n 40 "$work/findings"
    fi
  done
}

# nvcc_thrust_headers NVCC: sets $nvcc_headers to the real path of the
# directory whose thrust/ headers NVCC includes, as its own dependency list
# (nvcc -M) names them; ends the test as failed where it names none.
nvcc_thrust_headers() {
  (($# == 1)) || misused "nvcc_thrust_headers NVCC"
  local header
  printf '#include <thrust/version.h>\n' >"$work/includes-thrust.cu"
  set_up "asking nvcc which Thrust it includes" \
    "$1" -x cu -M "$work/includes-thrust.cu"
  header=$(grep -o '[^ ]*/thrust/version\.h' "$work/set-up.out" || true)
  header=${header%%$'\n'*}
  if [[ -z $header ]]; then
    set_up_failed "'$1 -M' names no thrust/version.h:" "$work/set-up.out"
  fi
  # shellcheck disable=SC2034 # read by the scripts that call this
  nvcc_headers=$(readlink -f "$(dirname "$(dirname "$header")")")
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

# configure TREE [CMD...] -- [CMAKE_OPTION...]: configures the project, as
# run does, in the build tree $work/TREE (new at its first configure step,
# kept for the next) with the build's C++ compiler and no host compiler for
# nvcc but one that CMD names (the tree under test may have one, through
# CUDAHOSTCXX). CMD, where given, starts cmake (such as env VAR=VALUE).
configure() {
  local usage="configure TREE [CMD...] -- [CMAKE_OPTION...]"
  (($# > 1)) || misused "$usage"
  local tree=$1 starter=()
  shift
  while (($# > 0)) && [[ $1 != -- ]]; do
    starter+=("$1")
    shift
  done
  (($# > 0)) || misused "$usage"
  shift
  run env -u CUDAHOSTCXX "${starter[@]}" "$SORTDEMO_CMAKE" -S "$source_dir" \
    -B "$work/$tree" -DCMAKE_CXX_COMPILER="$SORTDEMO_CXX_COMPILER" \
    "${same_target[@]}" "$@"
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

# documented_object_dir: sets $object_dir to where the README and
# BUILDING.md say that an install puts main.o below its prefix, for the
# tree under test: lib/sortdemo, or with the prefix /usr the target's
# multiarch library directory, lib/<multiarch>/sortdemo, as the compiler
# names that directory. Held to that, not to the build's own record of it.
documented_object_dir() {
  object_dir=lib/sortdemo
  if [[ ${SORTDEMO_INSTALL_PREFIX:-} == /usr ]]; then
    set_up "asking the compiler for its multiarch name" \
      "$SORTDEMO_CXX_COMPILER" "${target_arguments[@]}" -print-multiarch
    object_dir=lib/$(<"$work/set-up.out")/sortdemo
  fi
}

# expect_installed CASE ROOT: checks that the prefix ROOT holds, where the
# documents say and with Debian's modes, the program (0755), the object
# module, the compressed manual page, the copyright file and the
# changelog (0644), and that the program there writes the report.
expect_installed() {
  (($# == 2)) || misused "expect_installed CASE ROOT"
  local name=$1 root=$2 file mode want
  documented_object_dir
  for file in bin/sortdemo "$object_dir/main.o" \
    share/man/man1/sortdemo.1.gz share/doc/sortdemo/copyright \
    share/doc/sortdemo/changelog.gz; do
    want=0644
    if [[ $file == bin/* ]]; then
      want=0755
    fi
    if [[ ! -f $root/$file ]]; then
      fail_case "$name" "$file is missing"
    elif mode=$(stat --format=%04a -- "$root/$file") && [[ $mode != "$want" ]]
    then
      fail_case "$name" "$file has the mode $mode, expected $want"
    fi
  done
  if [[ -x $root/bin/sortdemo ]]; then
    run "${launcher[@]}" "$root/bin/sortdemo"
    expect "$name" 0 "$expected_report" "$nothing"
  fi
}

# finish: ends the script; at exit, a script that recorded a failed check
# says how many and fails (on_exit).
finish() {
  exit 0
}
