#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Time limit: 60 s (its longest run seen on 2 cores: 1 s)
# Thrust's calls: main.cpp, compiled against a stand-in for Thrust's sorts
# that records each call (tests/thrust/thrust_stand_in), makes the three calls
# that the README names, in its order, each on the six elements it says:
# thrust::sort of 1 4 2 8 5 7, thrust::stable_sort with
# thrust::greater<int> of the array that the first left ascending, and
# thrust::sort_by_key of the keys 1 4 2 8 5 7 with the letters a to f;
# and writes the report. A failure that Thrust reports in any of them
# (the stand-in's exception) gives "sortdemo: WHAT" with the library's own
# description, after the report lines written before that sort, and
# status 1.

source "$(dirname "${BASH_SOURCE[0]}")/../lib/test-lib.sh"
uses_build_tree
recorder=("${launcher[@]}" "$SORTDEMO_THRUST_RECORDER")

calls=(
  "thrust: sort int[6]: 1 4 2 8 5 7 "
  "thrust: stable_sort int[6] greater<int>: 1 2 4 5 7 8 "
  "thrust: sort_by_key int[6] by char: 1 4 2 8 5 7 / a b c d e f "
)
run "${recorder[@]}"
expect the-three-calls-in-order 0 "$expected_report" "$(printf '%s\n' \
  "${calls[@]}")
"

# fails CASE CALL CALLS REPORT_LINES: with CALL failing, the first CALLS
# calls are made and the report's first REPORT_LINES lines written.
fails() {
  local name=$1 call=$2 made=$3 lines=$4
  head -n "$lines" "$expected_report" >"$work/want-out"
  run env SORTDEMO_THRUST_FAIL="$call" "${recorder[@]}"
  expect "$name" 1 "$work/want-out" "$(printf '%s\n' "${calls[@]:0:made}")
sortdemo: the stand-in's $call failed
"
}
#     case                      call        calls  report lines
fails sort-failure-is-named     sort        1      0
fails stable-sort-failure-is-named stable_sort 2   1
fails sort-by-key-failure-is-named sort_by_key 3   3

finish
