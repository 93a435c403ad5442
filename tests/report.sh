#!/usr/bin/env bash
# The report: whatever the program is started with and whatever kind of file
# its standard output is, it writes exactly the expected 84 bytes, nothing
# on standard error, and exits with status 0.
#
# usage: report.sh PROGRAM EXPECTED_REPORT

source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

program=$1
report=$2
nothing=""

mapfile -t many_arguments < <(seq 5000)

# How the program is started, one case a line.
run_case() {
  case $1 in
  no-arguments) run "$program" ;;
  ordinary-words) run "$program" sort these words please ;;
  option-like-words) run "$program" --help -h --version -- -x ;;
  empty-string) run "$program" "" ;;
  invalid-utf8) run "$program" $'\xff\xfe' $'\xc3\x28' $'\xed\xa0\x80' ;;
  thousands-of-arguments) run "$program" "${many_arguments[@]}" ;;
  stdin-closed) run "$program" <&- ;;
  empty-environment) run env -i "$program" ;;
  output-to-a-pipe) run_to pipe "$program" ;;
  output-to-a-terminal) run_to terminal "$program" ;;
  esac
}

for name in no-arguments ordinary-words option-like-words empty-string \
  invalid-utf8 thousands-of-arguments stdin-closed empty-environment \
  output-to-a-pipe output-to-a-terminal; do
  run_case "$name"
  expect "$name" 0 "$report" "$nothing"
done

finish
