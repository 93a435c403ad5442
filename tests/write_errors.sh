#!/usr/bin/env bash
# Write errors: when standard output cannot take the report, the program says
# why on standard error, in one line, and exits with status 1. Where SIGPIPE
# keeps its default action, a vanished reader ends the program by that
# signal, as usual for a command-line program.
#
# usage: write_errors.sh PROGRAM

source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

program=$1
empty="$work/empty"
: >"$empty"

# A pipe whose only reader is gone before the program starts, so the first
# write fails every time: a descriptor that holds both ends keeps the
# opening of the writing end from blocking, and is closed afterwards.
mkfifo "$work/pipe"
exec {both}<>"$work/pipe"
exec {broken_pipe}>"$work/pipe"
exec {both}<&-

run_to /dev/full "$program"
expect full-device 1 "$empty" $'sortdemo: write error: No space left on device\n'

run_to closed "$program"
expect closed-output 1 "$empty" $'sortdemo: write error: Bad file descriptor\n'

run_to "fd:$broken_pipe" env --ignore-signal=PIPE "$program"
expect broken-pipe-sigpipe-ignored 1 "$empty" $'sortdemo: write error: Broken pipe\n'

run_to "fd:$broken_pipe" env --default-signal=PIPE "$program"
expect broken-pipe-sigpipe-default $((128 + $(kill -l PIPE))) "$empty" ""

finish
