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
# a path, "fd:N" for an open descriptor of this shell, "closed", "pipe" for
# a pipe whose reader copies what it gets to $work/out, "terminal" for a new
# pseudo-terminal (what reaches it lands in $work/out byte for byte: output
# processing is off, so newlines stay newlines) or "read-only-terminal" for
# that terminal opened for reading only.
run_to() {
  local target=$1
  shift
  : >"$work/out"
  set +e
  case $target in
  closed) "$@" >&- 2>"$work/err" ;;
  fd:*) "$@" 1>&"${target#fd:}" 2>"$work/err" ;;
  pipe) "$@" 2>"$work/err" | cat >"$work/out" ;;
  terminal | read-only-terminal) on_terminal "$target" "$@" ;;
  *) "$@" >"$target" 2>"$work/err" ;;
  esac
  status=${PIPESTATUS[0]}
  set -e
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
  echo "FAIL $1: $2"
  failures=$((failures + 1))
}

# expect CASE STATUS STDOUT STDERR_TEXT: checks the last run against the
# expected exit status, standard output (the exact contents of the file
# STDOUT, or with STDOUT "prefix-of:FILE", any prefix of FILE's contents,
# the whole included) and the exact text of standard error.
expect() {
  local name=$1 want_status=$2 want_out=$3 want_err=$4 before=$failures
  if [[ $status != "$want_status" ]]; then
    fail_case "$name" "exit status $status, expected $want_status"
  fi
  if [[ $want_out == prefix-of:* ]]; then
    want_out=${want_out#prefix-of:}
    if ! head -c "$(stat -c %s "$work/out")" "$want_out" |
      cmp -s - "$work/out"; then
      fail_case "$name" "standard output is not a prefix of $want_out:"
      od -c "$work/out" | head -n 20
    fi
  elif ! cmp -s "$want_out" "$work/out"; then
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
