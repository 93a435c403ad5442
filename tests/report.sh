#!/usr/bin/env bash
# The report: whatever the program is started with and whatever kind of file
# its standard output is, it writes exactly the expected 84 bytes, nothing
# on standard error, and exits with status 0.

source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

mapfile -t many_arguments < <(seq 5000)

# How the program is started, one case a line.
run_case() {
  case $1 in
  no-arguments) run "${sortdemo[@]}" ;;
  ordinary-words) run "${sortdemo[@]}" sort these words please ;;
  option-like-words) run "${sortdemo[@]}" --help -h --version -- -x ;;
  empty-string) run "${sortdemo[@]}" "" ;;
  invalid-utf8) run "${sortdemo[@]}" $'\xff\xfe' $'\xc3\x28' $'\xed\xa0\x80' ;;
  thousands-of-arguments) run "${sortdemo[@]}" "${many_arguments[@]}" ;;
  stdin-closed) run "${sortdemo[@]}" <&- ;;
  empty-environment) run env -i "${sortdemo[@]}" ;;
  output-to-a-pipe) run_to pipe "${sortdemo[@]}" ;;
  output-to-a-terminal) run_to terminal "${sortdemo[@]}" ;;
  esac
}

for name in no-arguments ordinary-words option-like-words empty-string \
  invalid-utf8 thousands-of-arguments stdin-closed empty-environment \
  output-to-a-pipe output-to-a-terminal; do
  run_case "$name"
  expect "$name" 0 "$report" "$nothing"
done

finish
