#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The manual page renders without a warning and shows the report's lines as
# the program writes them.

source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
uses_build_tree
require man

run env MANWIDTH=80 man --warnings -l "$SORTDEMO_MAN_PAGE"
if ((status != 0)) || [[ -s $work/err ]]; then
  fail_case renders "man exited with $status and wrote:"
  cat "$work/err"
else
  echo "ok   renders"
fi

missing=0
while IFS= read -r line; do
  line=${line% }
  if [[ -n $line ]] && ! grep -qF -- "$line" "$work/out"; then
    fail_case shows-report "the page lacks the line '$line'"
    missing=$((missing + 1))
  fi
done <"$expected_report"
if ((missing == 0)); then
  echo "ok   shows-report"
fi

finish
