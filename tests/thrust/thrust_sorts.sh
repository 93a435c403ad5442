#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Time limit: 60 s (its longest run seen on 2 cores: 2.0 s, in memcheck)
# The Thrust calls beyond the report's data: the test program (built from
# thrust_sorts.cpp as main is built) makes the program's three Thrust calls
# on a table of inputs and compares each with the standard library. A
# release listed in tests/thrust/defects.cmake must get exactly its listed
# inputs wrong; any other release, none. Every entry's inputs, of whatever
# release, must be names of the test program's inputs, so that a misspelt
# one fails on every machine and not only where its release is installed.

source "$(dirname "${BASH_SOURCE[0]}")/../lib/test-lib.sh"
uses_build_tree

run "${launcher[@]}" "$SORTDEMO_THRUST_SORTS" --inputs
claim_run input-names
if ((status != 0)) || [[ ! -s $work/out ]]; then
  set_up_failed "the test program did not list its inputs (status $status):" \
    "$work/out" "$work/err"
fi
mapfile -t input_names <"$work/out"
read -ra entries <<<"${SORTDEMO_THRUST_DEFECT_ENTRIES:-}"
for entry in "${entries[@]}"; do
  if [[ " ${input_names[*]} " == *" ${entry#*:} "* ]]; then
    echo "ok   defect-entry/$entry"
  else
    fail_case "defect-entry/$entry" "tests/thrust/defects.cmake lists \
'${entry#*:}' for Thrust ${entry%%:*}, which is not an input of \
tests/thrust/thrust_sorts.cpp (${input_names[*]})"
  fi
done

read -ra known <<<"${SORTDEMO_THRUST_DEFECT_INPUTS:-}"
if [[ -n ${SORTDEMO_THRUST_DEFECT_REASON:-} ]]; then
  echo "known defect of Thrust $SORTDEMO_THRUST_VERSION: $SORTDEMO_THRUST_DEFECT_REASON"
fi
run "${launcher[@]}" "$SORTDEMO_THRUST_SORTS" "$SORTDEMO_THRUST_VERSION" \
  "${known[@]}"
cat "$work/out" "$work/err"
claim_run thrust-sorts
if ((status != 0)); then
  fail_case thrust-sorts "the test program exited with status $status"
fi

finish
