#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Time limit: 60 s (its longest run seen on 2 cores: 0.4 s)
# CUDA module registration: the program built with nvcc carries a device-code
# module, and the test program linked from the same main object module with
# a recording stand-in for the CUDA runtime shows that start-up registers it
# once before main runs and that it is unregistered once, at exit, with the
# handle that registration returned. The report is unchanged, and the Thrust
# compiled is the one that nvcc includes.

source "$(dirname "${BASH_SOURCE[0]}")/../lib/test-lib.sh"
source "$(dirname "${BASH_SOURCE[0]}")/../lib/lib-build.sh"
uses_build_tree
require readelf

set_up "reading the program's section headers" \
  readelf --section-headers --wide "$SORTDEMO_PROGRAM"
if grep -q '\.nv_fatbin' "$work/set-up.out"; then
  echo "ok   program-carries-device-code"
else
  fail_case program-carries-device-code \
    "$SORTDEMO_PROGRAM has no .nv_fatbin section"
fi

# The Thrust that the build compiled is the one whose headers nvcc itself
# includes, as nvcc's own dependency list names them.
nvcc_thrust_headers "$SORTDEMO_NVCC"
if [[ $nvcc_headers == "$SORTDEMO_THRUST_INCLUDE_DIR" ]]; then
  echo "ok   compiles-the-thrust-nvcc-includes"
else
  fail_case compiles-the-thrust-nvcc-includes "the build compiles the \
Thrust in $SORTDEMO_THRUST_INCLUDE_DIR, nvcc includes '$nvcc_headers'"
fi

run "${launcher[@]}" "$SORTDEMO_CUDA_RECORDER"
expect registered-once-before-main-unregistered-once-at-exit 0 "$expected_report" \
  "cuda-runtime: register before main, fat binary descriptor
cuda-runtime: register-end before main, same handle
cuda-runtime: unregister after main, same handle
cuda-runtime: 1 registration(s), 1 unregistration(s)
"

finish
