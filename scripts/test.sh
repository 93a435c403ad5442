#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs what is missing, then builds and tests every configuration this
# machine can build (the workflow presets of CMakePresets.json), one after
# another in build/<configuration>, runs the benchmark in its checking mode
# on the programs those builds made, and ends with a summary line. A
# configuration is skipped only when the machine lacks what it is built
# with, and the reason is printed; the summary also names each test that
# skipped itself inside a configuration, with its reason.
#
# usage: scripts/test.sh [CONFIGURATION...]
#   CONFIGURATION       run only these configurations (and the benchmark);
#                       an unknown one is refused with the list of them
#   SORTDEMO_LEAVE_OUT  configurations to skip, separated by spaces (the
#                       fresh-machine command leaves out lint under
#                       emulation)

set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
for argument in "$@"; do
  if [[ $argument == -* ]]; then
    echo "usage: scripts/test.sh [CONFIGURATION...]" >&2
    exit 2
  fi
done
export CMAKE_BUILD_PARALLEL_LEVEL=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}
export CTEST_PARALLEL_LEVEL=${CTEST_PARALLEL_LEVEL:-$(nproc)}

scripts/install-deps.sh test

# The configurations are the workflow presets, in the order that
# CMakePresets.json gives them.
presets=$(cmake --list-presets=workflow)
mapfile -t configurations < <(sed -n 's/^  "\([^"]*\)".*/\1/p' <<<"$presets")
if ((${#configurations[@]} == 0)); then
  echo "sortdemo: cmake lists no workflow preset:" >&2
  echo "$presets" >&2
  exit 1
fi
if (($# > 0)); then
  for wanted in "$@"; do
    if [[ " ${configurations[*]} " != *" $wanted "* ]]; then
      echo "sortdemo: no configuration '$wanted'; the configurations are:" \
        "${configurations[*]}" >&2
      exit 2
    fi
  done
  configurations=("$@")
fi

# Why a configuration is not built here; empty when it is. A preset
# with cuda in its name is built with the CUDA toolkit, whose nvcc every
# configure step and the benchmark are given as CUDACXX.
source scripts/find-cuda-toolkit.sh
skip_reason() {
  if [[ " ${SORTDEMO_LEAVE_OUT:-} " == *" $1 "* ]]; then
    echo "left out by SORTDEMO_LEAVE_OUT"
    return
  fi
  case $1 in
  *cuda*) echo "$no_cuda_reason" ;;
  esac
}

passed=()
failed=()
skipped=()
skipped_tests=() # tests skipped inside a configuration that ran
for configuration in "${configurations[@]}"; do
  reason=$(skip_reason "$configuration")
  if [[ -n $reason ]]; then
    echo "==== $configuration: skipped: $reason"
    skipped+=("$configuration ($reason)")
    continue
  fi
  echo "==== $configuration"
  # A test that skips itself leaves its reason in the tree's skipped-tests
  # directory (tests/lib.sh).
  skipped_dir=build/$configuration/skipped-tests
  rm -rf "$skipped_dir"
  if cmake --workflow --preset "$configuration" --fresh; then
    passed+=("$configuration")
  else
    failed+=("$configuration")
  fi
  for record in "$skipped_dir"/*; do
    if [[ -f $record ]]; then
      test_name=$(basename "$record")
      while IFS= read -r line; do
        skipped_tests+=("$configuration: $test_name ($line)")
      done <"$record"
    fi
  done
done

echo "==== benchmark"
if bench/run.sh --check; then
  passed+=(benchmark)
else
  failed+=(benchmark)
fi

echo
echo "==== summary"
for configuration in "${passed[@]}"; do echo "passed:  $configuration"; done
for configuration in "${failed[@]}"; do echo "FAILED:  $configuration"; done
for configuration in "${skipped[@]}"; do echo "skipped: $configuration"; done
for test in "${skipped_tests[@]}"; do echo "test skipped in $test"; done
echo "checks: ${#passed[@]} passed, ${#failed[@]} failed, ${#skipped[@]} skipped"
((${#failed[@]} == 0))
