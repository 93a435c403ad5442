#!/usr/bin/env bash
# Memory checking: under valgrind memcheck, a complete run, a run whose
# output cannot be written and a run whose sort cannot get memory each end
# with their usual status, with no memory error and no block left allocated.
#
# usage: memcheck.sh VALGRIND PROGRAM FAULT_PROGRAM

source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

valgrind=$1
program=$2
fault_program=$3

memcheck=("$valgrind" --tool=memcheck --error-exitcode=99 --leak-check=full
  --show-leak-kinds=all --errors-for-leak-kinds=all
  --log-file="$work/memcheck.log")

# checked CASE STATUS TARGET CMD [ARG...]: runs CMD under memcheck, standard
# output going to TARGET (as for run_to), and checks its status and
# memcheck's verdict.
checked() {
  local name=$1 want_status=$2 target=$3
  shift 3
  run_to "$target" "${memcheck[@]}" "$@"
  if ((status != want_status)); then
    fail_case "$name" "exit status $status, expected $want_status"
    cat "$work/memcheck.log"
  elif ! grep -q 'ERROR SUMMARY: 0 errors' "$work/memcheck.log" ||
    ! grep -q 'All heap blocks were freed' "$work/memcheck.log"; then
    fail_case "$name" "memcheck found errors or blocks left:"
    cat "$work/memcheck.log"
  else
    echo "ok   $name"
  fi
}

checked complete-run 0 "$work/out" "$program"
checked write-error 1 /dev/full "$program"
for k in 1 2 3; do
  SORTDEMO_FAIL_ALLOCATION=$k checked "allocation-$k-fails" 1 "$work/out" \
    "$fault_program"
done

finish
