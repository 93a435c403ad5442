#!/usr/bin/env bash
# CUDA module registration: the program built with nvcc carries a device-code
# module, and the test program linked from the same main object module with
# a recording stand-in for the CUDA runtime shows that start-up registers it
# once before main runs and that it is unregistered once, at exit, with the
# handle that registration returned. The report is unchanged.
#
# usage: cuda_registration.sh PROGRAM RECORDER_PROGRAM EXPECTED_REPORT

source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

program=$1
recorder=$2
report=$3

if readelf --section-headers --wide "$program" | grep -q '\.nv_fatbin'; then
  echo "ok   program-carries-device-code"
else
  fail_case program-carries-device-code "$program has no .nv_fatbin section"
fi

run "$recorder"
expect registered-once-before-main-unregistered-once-at-exit 0 "$report" \
  "cuda-runtime: register before main, fat binary descriptor
cuda-runtime: register-end before main, same handle
cuda-runtime: unregister after main, same handle
cuda-runtime: 1 registration(s), 1 unregistration(s)
"

finish
