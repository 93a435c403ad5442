#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Documents: the report that the README shows, in the code block under its
# "Output" heading, is byte for byte the expected report, which the test
# report holds the program to. (The manual page is held to it by the test
# man_page, the benchmark's comparison programs by the benchmark.)

source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

# The lines of the first fenced code block after the "## Output" heading.
awk '/^## Output$/ { section = 1; next }
  section && /^```/ { fences++; if (fences == 2) exit; next }
  section && fences == 1 { print }' "$source_dir/README.md" \
  >"$work/readme-report"
if cmp -s "$expected_report" "$work/readme-report"; then
  echo "ok   readme-shows-the-report"
else
  fail_case readme-shows-the-report "README.md's Output block differs:"
  show_difference "report" "$expected_report" "$work/readme-report"
fi

finish
