#!/usr/bin/env bash
# Write errors: when standard output cannot take the report, the program says
# why on standard error, in one line, with the reason of the write that
# failed, and exits with status 1; what reached standard output is a prefix
# of the report, never a report with pieces missing. Where SIGPIPE keeps its
# default action, a vanished reader ends the program by that signal, as
# usual for a command-line program.
#
# usage: write_errors.sh PROGRAM EXPECTED_REPORT

source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

program=$1
report=$2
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

run_to /dev/full "$program"
expect full-device 1 "$empty" $'sortdemo: write error: No space left on device\n'

run_to closed "$program"
expect closed-output 1 "$empty" $'sortdemo: write error: Bad file descriptor\n'

run_to read-only-terminal "$program"
expect read-only-terminal 1 "$empty" \
  $'sortdemo: write error: Bad file descriptor\n'

run_to "fd:$broken_pipe" env --ignore-signal=PIPE "$program"
expect broken-pipe-sigpipe-ignored 1 "$empty" $'sortdemo: write error: Broken pipe\n'

run_to "fd:$broken_pipe" env --default-signal=PIPE "$program"
expect broken-pipe-sigpipe-default $((128 + $(kill -l PIPE))) "$empty" ""

# ---- A write refused once ----

# For each kind of standard output, the K-th write that the run makes is
# refused with EAGAIN (as a non-blocking terminal or pipe does when its
# reader is slow), for K = 1, 2, ... until the run makes no K-th write. Each
# refused write must leave a prefix of the report and the reason; the run
# with nothing refused must be complete; and some write must have been the
# report's.
# LeakSanitizer cannot work under a tracer, so an AddressSanitizer build
# leaves leak checking to the untraced cases.
traced=(env "ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
  strace -qq -o "$work/strace.log" -e trace=write)
for kind in file pipe terminal; do
  target=$kind
  if [[ $kind == file ]]; then
    target=$work/out
  fi
  refused_once=false
  for ((k = 1; k <= 50; k++)); do
    run_to "$target" "${traced[@]}" -e inject=write:error=EAGAIN:when="$k" \
      "$program"
    if ! grep -q '(INJECTED)' "$work/strace.log"; then
      expect "$kind-no-write-$k-complete" 0 "$report" ""
      break
    fi
    if ((status == 0)); then
      # The refused write was not the report's (a launcher's own, say).
      expect "$kind-write-$k-refused-elsewhere" 0 "$report" ""
    else
      expect "$kind-write-$k-refused" 1 "prefix-of:$report" \
        $'sortdemo: write error: Resource temporarily unavailable\n'
      refused_once=true
    fi
  done
  if ! $refused_once; then
    fail_case "$kind-refused" "no refused write made the run fail"
  fi
done

finish
