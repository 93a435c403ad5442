#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The report: whatever the program is started with and whatever kind of file
# its standard output is, it writes exactly the expected 84 bytes, nothing
# on standard error, and exits with status 0.

source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
uses_build_tree

many_arguments=()
for ((i = 1; i <= 5000; i++)); do
  many_arguments+=("$i")
done

# report_case CASE CMD [ARG...]: runs the case's command (run or run_to with
# the program) and checks that the run wrote the report and nothing else.
report_case() {
  local name=$1
  shift
  "$@"
  expect "$name" 0 "$expected_report" "$nothing"
}

report_case no-arguments run "${sortdemo[@]}"
report_case ordinary-words run "${sortdemo[@]}" sort these words please
report_case option-like-words run "${sortdemo[@]}" --help -h --version -- -x
report_case empty-string run "${sortdemo[@]}" ""
report_case invalid-utf8 run "${sortdemo[@]}" $'\xff\xfe' $'\xc3\x28' \
  $'\xed\xa0\x80'
report_case thousands-of-arguments run "${sortdemo[@]}" "${many_arguments[@]}"
report_case stdin-closed run "${sortdemo[@]}" <&-
report_case empty-environment run env -i "${sortdemo[@]}"
report_case output-to-a-pipe run_to pipe "${sortdemo[@]}"
report_case output-to-a-terminal run_to terminal "${sortdemo[@]}"

finish
