#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The Thrust calls beyond the report's data: the test program (built from
# thrust_sorts.cpp as main is built) makes the program's three Thrust calls
# on a table of inputs and compares each with the standard library. A
# release listed in cmake/thrust_defects.cmake must get exactly its listed
# inputs wrong; any other release, none.

source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
uses_build_tree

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
