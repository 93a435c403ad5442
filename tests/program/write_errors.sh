#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Time limit: 60 s (its longest run seen on 2 cores: 4.0 s, in memcheck)
# Write errors: when standard output cannot take the report, the program says
# why on standard error, in one line, with the reason of the write that
# failed, and exits with status 1; what reached standard output is a prefix
# of the report, never a report with pieces missing. A close of standard
# output that fails fails the run the same way. Where SIGPIPE keeps its
# default action, a vanished reader ends the program by that signal, as
# usual for a command-line program.

source "$(dirname "${BASH_SOURCE[0]}")/../lib/test-lib.sh"
uses_build_tree

empty="$work/empty"
: >"$empty"

# A pipe whose only reader is gone before the program starts, so the first
# write fails every time: a descriptor that holds both ends keeps the
# opening of the writing end from blocking, and is closed afterwards.
mkfifo "$work/pipe"
exec {both}<>"$work/pipe"
exec {broken_pipe}>"$work/pipe"
exec {both}<&-

# ---- Standard output that takes nothing ----

# write_error CASE TARGET REASON [CMD...]: the program, started by CMD where
# given, with standard output on TARGET (as run_to takes it), writes
# nothing there and "sortdemo: write error: REASON" on standard error, and
# exits with status 1.
write_error() {
  local name=$1 target=$2 reason=$3
  shift 3
  run_to "$target" "$@" "${sortdemo[@]}"
  expect "$name" 1 "$empty" "sortdemo: write error: $reason"$'\n'
}

write_error full-device /dev/full "No space left on device"
write_error closed-output closed "Bad file descriptor"
probe_terminal
if [[ -z $no_terminal ]]; then
  write_error read-only-terminal read-only-terminal "Bad file descriptor"
else
  skip_cases "read-only-terminal and the refused writes to a terminal" \
    "$no_terminal"
fi

# A close of standard output that fails, as a file system that writes
# later reports a lost write: the report went out, and the run fails with
# the close's reason.
run env SORTDEMO_FAIL_CLOSE=1 "${launcher[@]}" "$SORTDEMO_FAILING_CLOSE"
expect failed-close "1" "$expected_report" \
  $'sortdemo: write error: Input/output error\n'
run "${launcher[@]}" "$SORTDEMO_FAILING_CLOSE"
expect real-close "0" "$expected_report" "$nothing"

# An ignored SIGPIPE must reach the program through its launcher, as it does
# natively and through valgrind; qemu 7.2's user-mode emulator loses it
# across valgrind's second exec. A probe with printf tells: it fails its
# write where the signal is ignored, and dies of it otherwise.
run_to "fd:$broken_pipe" env --ignore-signal=PIPE "${launcher[@]}" \
  /usr/bin/printf x
claim_run sigpipe-probe
if ((status != 128 + $(kill -l PIPE))); then
  write_error broken-pipe-sigpipe-ignored "fd:$broken_pipe" "Broken pipe" \
    env --ignore-signal=PIPE
else
  skip_cases broken-pipe-sigpipe-ignored "an ignored SIGPIPE does not reach \
a program through the launcher here (printf's status $status)"
fi

# A run that a signal ends frees nothing, so memcheck would count every live
# block as left allocated: this one runs the program itself (through a
# cross build's emulator).
run_to "fd:$broken_pipe" env --default-signal=PIPE "${emulator[@]}" \
  "$SORTDEMO_PROGRAM"
expect broken-pipe-sigpipe-default $((128 + $(kill -l PIPE))) "$empty" ""

# ---- A write refused once ----

# For each kind of standard output, the K-th write that the run makes is
# refused with EAGAIN (as a non-blocking terminal or pipe does when its
# reader is slow), for K = 1, 2, ... until the run makes no K-th write. Each
# refused write must leave a prefix of the report and the reason, and the
# run with nothing refused must be complete.
#
# The memory checkers stay out of these runs and leave the error path to the
# cases above: valgrind makes writes of its own (to its scheduler's pipe)
# that must not fail, and LeakSanitizer cannot work under a tracer.
# strace needs ptrace, which some machines lack (containers that forbid it,
# qemu's user-mode emulator): there these cases are left out, as a probe
# shows, and the cases above still run.
if ! command -v strace >/dev/null; then
  skip_cases "the refused-write cases" "strace is not installed"
elif ! strace -qq -o /dev/null true 2>"$work/strace-probe.err"; then
  skip_cases "the refused-write cases" \
    "strace cannot trace here: $(sed -n 1p "$work/strace-probe.err")"
else
  traced=(env "ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
    strace -qq -o "$work/strace.log" -e trace=write)
  limit=50 # far more writes than an 84-byte report needs
  kinds=(file pipe)
  if [[ -z $no_terminal ]]; then
    kinds+=(terminal)
  fi
  for kind in "${kinds[@]}"; do
    target=$kind
    if [[ $kind == file ]]; then
      target=$work/out
    fi
    for ((k = 1; k <= limit; k++)); do
      run_to "$target" "${traced[@]}" -e inject=write:error=EAGAIN:when="$k" \
        "${emulator[@]}" "$SORTDEMO_PROGRAM"
      if ! grep -q '(INJECTED)' "$work/strace.log"; then
        expect "$kind-no-write-$k-complete" 0 "$expected_report" ""
        break
      fi
      expect "$kind-write-$k-refused" 1 "prefix-of:$expected_report" \
        $'sortdemo: write error: Resource temporarily unavailable\n'
    done
    if ((k > limit)); then
      fail_case "$kind-writes" "still writing after $limit refused writes"
    fi
  done
fi

finish
