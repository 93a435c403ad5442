#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Time limit: 60 s (its longest run seen on 2 cores: 6.4 s, in memcheck)
# Allocation failure inside each sort: the test program (the main object
# module linked with failing_malloc.cpp) is run once for each allocation
# that the program's main makes, with that one allocation failing. Every
# such run must keep the report lines written before the failing sort, write
# "sortdemo: memory exhausted" on standard error and exit with status 1
# (no signal, no abort), and with both streams on one file the lines come
# before the error. Together the runs must hit each of the three sorts, and
# the run past the last allocation must be an ordinary, complete one. The
# first run that is not what it should be ends the rounds, stating its
# status and standard error.

source "$(dirname "${BASH_SOURCE[0]}")/../lib/test-lib.sh"
uses_build_tree

# Each sort, with the number of report lines written before it runs.
declare -A lines_before=([sort]=0 [stable_sort]=1 [sort_by_key]=3)
for sort_name in "${!lines_before[@]}"; do
  head -n "${lines_before[$sort_name]}" "$expected_report" >"$work/before-$sort_name"
done

declare -A failed_in=()
limit=200 # far more allocations than three six-element sorts need
# The rounds go on while each is a failure in a sort, and end at the first
# round that writes the whole report: the one past the last allocation. A
# round that is neither ends them too, with its status and standard error,
# as one fault would otherwise fail every round after it.
for ((k = 1; k <= limit; k++)); do
  run env SORTDEMO_FAIL_ALLOCATION="$k" "${failing_malloc[@]}"
  if cmp -s "$expected_report" "$work/out"; then
    expect "allocation-$k-not-reached" 0 "$expected_report" "$nothing"
    break
  fi
  sort_name=unknown
  for candidate in "${!lines_before[@]}"; do
    if cmp -s "$work/before-$candidate" "$work/out"; then
      sort_name=$candidate
    fi
  done
  if [[ $sort_name == unknown ]]; then
    fail_case "allocation-$k" "exit status $status, and standard output is \
not the lines before a sort:"
    show_difference "standard output (the report)" "$expected_report" \
      "$work/out"
    head -n 10 "$work/err"
    break
  fi
  before=$failures
  expect "allocation-$k-fails-in-$sort_name" 1 "$work/before-$sort_name" \
    $'sortdemo: memory exhausted\n'
  if ((failures > before)); then
    break
  fi
  failed_in[$sort_name]=${failed_in[$sort_name]:-$k}
done

if ((k > limit)); then
  fail_case "allocations" "still failing after $limit runs"
fi
if ((failures == 0)); then
  for sort_name in "${!lines_before[@]}"; do
    if [[ -z ${failed_in[$sort_name]:-} ]]; then
      fail_case "$sort_name" "no injected allocation failure happened in it"
    fi
  done
fi

# With both streams on one file, as 2>&1 gives them, the report's lines
# written before the failing sort come first and the error line after them
# (checked once the rounds passed, so that one fault fails once).
if ((failures > 0)); then
  finish
fi
for sort_name in "${!failed_in[@]}"; do
  k=${failed_in[$sort_name]}
  cat "$work/before-$sort_name" >"$work/merged-$sort_name"
  echo "sortdemo: memory exhausted" >>"$work/merged-$sort_name"
  run_to merged env SORTDEMO_FAIL_ALLOCATION="$k" "${failing_malloc[@]}"
  expect "allocation-$k-in-$sort_name-lines-before-the-error" 1 \
    "$work/merged-$sort_name" "$nothing"
done

finish
