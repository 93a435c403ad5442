#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The manual page renders without a warning, shows the report's lines as
# the program writes them, and its examples that run sortdemo write what
# the page shows.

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

# Each example of the page that runs sortdemo, "$ COMMAND" and the lines
# after it, writes those lines (standard error too) when it is run, with
# the program of this build as sortdemo.
mkdir -p "$work/bin"
printf '#!/bin/sh\nexec %s "$@"\n' "$(printf '%q ' "${sortdemo[@]}")" \
  >"$work/bin/sortdemo"
chmod +x "$work/bin/sortdemo"
mkdir -p "$work/examples"
awk -v dir="$work/examples" '
  /^\.SH / { inside = $0 == ".SH EXAMPLES" }
  inside && /^\.EX$/ { example = 1; next }
  inside && /^\.EE$/ { example = 0; next }
  example && /^\$ / {
    out = ""
    if ($0 ~ /^\$ sortdemo/) {
      n++; out = dir "/" n ".out"
      print substr($0, 3) > (dir "/" n ".sh"); printf "" > out
    }
    next
  }
  example && out != "" { print >> out }
' "$SORTDEMO_MAN_PAGE"
examples=("$work"/examples/*.sh)
if [[ ! -f ${examples[0]} ]]; then
  set_up_failed "the page's EXAMPLES run no sortdemo"
fi
for example in "${examples[@]}"; do
  run_to merged env PATH="$work/bin:$PATH" bash "$example"
  expect "example-$(basename "$example" .sh)" 0 "${example%.sh}.out" \
    "$nothing"
done

finish
