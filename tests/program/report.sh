#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Time limit: 60 s (its longest run seen on 2 cores: 6.7 s, in memcheck)
# The report: whatever the program is started with and whatever kind of file
# its standard output is, it writes exactly the expected 84 bytes, nothing
# on standard error, and exits with status 0.

source "$(dirname "${BASH_SOURCE[0]}")/../lib/test-lib.sh"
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

# ignores CASE [ARG...]: the program started with these arguments, which it
# never reads, writes the report and nothing else.
ignores() {
  local name=$1
  shift
  report_case "$name" run "${sortdemo[@]}" "$@"
}

#       case                   arguments
ignores no-arguments
ignores ordinary-words         sort these words please
ignores option-like-words      --help -h --version -- -x
ignores empty-string           ""
ignores invalid-utf8           $'\xff\xfe' $'\xc3\x28' $'\xed\xa0\x80'
ignores thousands-of-arguments "${many_arguments[@]}"

# Standard input, the environment and the kind of file standard output is.
report_case stdin-closed run "${sortdemo[@]}" <&-
report_case empty-environment run env -i "${sortdemo[@]}"
report_case output-to-a-pipe run_to pipe "${sortdemo[@]}"
probe_terminal
if [[ -z $no_terminal ]]; then
  report_case output-to-a-terminal run_to terminal "${sortdemo[@]}"
else
  skip_cases output-to-a-terminal "$no_terminal"
fi

finish
