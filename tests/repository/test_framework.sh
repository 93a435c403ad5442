#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Time limit: 60 s (its longest run seen on 2 cores: 0.4 s)
# The test framework and its fixtures (tests/lib/) cannot be misused
# silently: a script that recorded a failed check fails however it ends, a
# command that fails outside a check stops the script with a line that
# names it, and a helper called with arguments it does not take ends the
# script with its own one-line message. Each case is a small script that
# sources the framework (test-lib.sh) and its fixtures, run in a shell of
# its own.

# The cases' scripts are written in single quotes: they expand in the shell
# that runs them.
# shellcheck disable=SC2016
source "$(dirname "${BASH_SOURCE[0]}")/../lib/test-lib.sh"

# helper_case CASE STATUS STDOUT_TEXT SCRIPT: runs SCRIPT after sourcing
# the framework and the fixtures, outside any build tree, and checks its
# exit status and exact standard output (and that it wrote nothing on
# standard error).
helper_case() {
  local name=$1 want_status=$2 want_out=$3 script=$4
  printf '%s' "$want_out" >"$work/want-$name"
  # On one line, so that the case's own lines are the script's first.
  local sources='source "$1/test-lib.sh"; source "$1/lib-sources.sh";'
  sources+=' source "$1/lib-users.sh"; source "$1/lib-build.sh"; eval "$2"'
  run env -u SORTDEMO_BUILD_DIR bash -c "$sources" helper "$tests_dir/lib" \
    "$script"
  expect "$name" "$want_status" "$work/want-$name" "$nothing"
}

helper_case failed-check-then-exit-0 1 $'FAIL c: m\n1 check(s) failed\n' \
  'fail_case c m; exit 0'
helper_case failed-check-then-end 1 $'FAIL c: m\n1 check(s) failed\n' \
  'fail_case c m'
helper_case failed-check-then-skip 1 \
  $'FAIL c: m\nskipped: why\n1 check(s) failed\n' 'fail_case c m; skip why'
helper_case failing-command-stops-the-script 1 \
  $'FAIL helper:1: \'false\' exited with status 1\n1 check(s) failed\n' \
  'false; echo not reached'
helper_case skip-alone 77 $'skipped: why\n' 'skip why'
helper_case misspelt-run_to-target 2 "FAIL test-lib.sh: run_to called wrongly; \
usage: run_to TARGET CMD [ARG...], where TARGET is a path with a /, fd:N, \
closed, merged, pipe, terminal or read-only-terminal, not 'termnial'
" 'run_to termnial true'
helper_case configure-without-separator 2 "FAIL lib-build.sh: configure called \
wrongly; usage: configure TREE [CMD...] -- [CMAKE_OPTION...]
" 'configure c env'
helper_case expect-without-standard-error 2 "FAIL test-lib.sh: expect called \
wrongly; usage: expect CASE STATUS STDOUT STDERR_TEXT
" 'run true; expect c 0 "$expected_report"'
helper_case passing-check 0 $'ok   c\n' \
  'run true; : >"$work/empty"; expect c 0 "$work/empty" ""'
helper_case claim-without-a-run 1 \
  $'FAIL c: no command ran for this case\n1 check(s) failed\n' \
  'claim_run c || true'
helper_case second-claim-of-one-run 1 \
  $'FAIL b: no command ran for this case\n1 check(s) failed\n' \
  'run true; claim_run a; claim_run b || true'
helper_case check-without-a-run 1 \
  $'FAIL c: no command ran for this case\n1 check(s) failed\n' \
  'expect_message c 0 anything'
helper_case prefix-of-the-report 0 $'ok   c\n' \
  'run printf "sort a: 1 2"; expect c 0 "prefix-of:$expected_report" ""'
helper_case not-a-prefix 1 "FAIL c: standard output is not a prefix of \
$tests_dir/program/expected_report.txt:
--- expected standard output (a prefix)
+++ actual standard output (a prefix)
@@ -1 +1 @@
-sort
\\ No newline at end of file
+tros
\\ No newline at end of file
1 check(s) failed
" 'run printf tros; expect c 0 "prefix-of:$expected_report" ""'
helper_case message-found 0 $'ok   c\n' \
  'run echo "a  long"; expect_message c 0 "a long"'
helper_case message-missing 1 "FAIL c: out does not say 'goodbye':
hello
1 check(s) failed
" 'run echo hello; expect_message c 0 goodbye'
helper_case set-up-step-fails 99 "FAIL set-up: making it: 'false' exited \
with status 1:
" 'set_up "making it" false; echo not reached'
helper_case no-build-tree 99 "FAIL helper: no build tree to test: \
SORTDEMO_BUILD_DIR is not set (ctest --test-dir BUILD_TREE sets it)
" 'uses_build_tree; echo not reached'

# A build tree without its facts file stops the framework as it is
# sourced, in a line that names it.
mkdir "$work/tree-without-facts"
printf 'FAIL test-lib.sh: %s is missing\n' \
  "$work/tree-without-facts/build-facts.txt" >"$work/want-no-facts"
run env -u SORTDEMO_BUILD_FACTS SORTDEMO_BUILD_DIR="$work/tree-without-facts" \
  bash -c 'source "$1/test-lib.sh"' helper "$tests_dir/lib"
expect tree-without-facts 99 "$work/want-no-facts" "$nothing"

# Another user's uid lies outside every subordinate range: the ranges of
# a table are found, and the uid that give_to_another_user takes (as root)
# is past one that covers where it starts.
helper_case subordinate-ranges 0 $'in\nout\n' \
  'printf "eve:100000:65536\n" >"$work/subuid"
  SORTDEMO_SUBID_FILES=$work/subuid
  if in_subordinate_range 100000; then echo in; fi
  if ! in_subordinate_range 165536; then echo out; fi'
if (($(id -u) == 0)) && command -v setpriv >/dev/null; then
  helper_case other-user-outside-subordinate-ranges 0 $'outside\n' \
    'printf "eve:1500000000:600000000\n" >"$work/subuid"
    SORTDEMO_SUBID_FILES=$work/subuid
    mkdir "$work/given"
    give_to_another_user "$work/given" >/dev/null
    if (($(stat --format=%u "$work/given") >= 2100000000)); then
      echo outside
    fi'
else
  skip_cases other-user-outside-subordinate-ranges "acting as another \
user needs root and setpriv"
fi

finish
