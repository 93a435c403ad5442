# shellcheck shell=bash
# Helpers shared by the test scripts: run a program with its standard output
# and standard error captured, then compare what it did, byte for byte, with
# what was expected. Sourced, not run.

set -euo pipefail

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
status=0

# run CMD [ARG...]: runs the command with standard output in $work/out and
# standard error in $work/err, and keeps its exit status in $status.
run() {
  run_to "$work/out" "$@"
}

# run_to TARGET CMD [ARG...]: as run, but standard output goes to TARGET:
# a path, "fd:N" for an open descriptor of this shell, or "closed".
run_to() {
  local target=$1
  shift
  : >"$work/out"
  set +e
  if [[ $target == closed ]]; then
    "$@" >&- 2>"$work/err"
  elif [[ $target == fd:* ]]; then
    "$@" 1>&"${target#fd:}" 2>"$work/err"
  else
    "$@" >"$target" 2>"$work/err"
  fi
  status=$?
  set -e
}

# fail_case CASE MESSAGE: records a failed check.
fail_case() {
  echo "FAIL $1: $2"
  failures=$((failures + 1))
}

# expect CASE STATUS STDOUT_FILE STDERR_TEXT: checks the last run against
# the expected exit status, the exact contents of a file for standard output
# and the exact text of standard error.
expect() {
  local name=$1 want_status=$2 want_out=$3 want_err=$4 before=$failures
  if [[ $status != "$want_status" ]]; then
    fail_case "$name" "exit status $status, expected $want_status"
  fi
  if ! cmp -s "$want_out" "$work/out"; then
    fail_case "$name" "standard output differs from $want_out:"
    od -c "$work/out" | head -n 20
  fi
  if ! printf '%s' "$want_err" | cmp -s - "$work/err"; then
    fail_case "$name" "standard error differs; it holds:"
    od -c "$work/err" | head -n 20
  fi
  if ((failures == before)); then
    echo "ok   $name"
  fi
}

# finish: ends the script with a summary and a status that says whether
# every check passed.
finish() {
  if ((failures > 0)); then
    echo "$failures check(s) failed"
    exit 1
  fi
}
