#!/usr/bin/env bash
# Installs what is missing, then builds and tests every configuration this
# machine can build (the workflow presets of CMakePresets.json), one after
# another in build/<configuration>, runs the benchmark in its checking mode
# on the programs those builds made, and ends with a summary line. A
# configuration is skipped only when the machine lacks what it is built
# with, and the reason is printed.
#
# usage: scripts/test.sh

set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
export CMAKE_BUILD_PARALLEL_LEVEL=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}
export CTEST_PARALLEL_LEVEL=${CTEST_PARALLEL_LEVEL:-$(nproc)}

scripts/install-deps.sh test

configurations=(default gcc-thrust-system gcc-thrust-cuda-toolkit
  clang-thrust-system clang-thrust-cuda-toolkit cuda asan-ubsan memcheck lint)

# Why a configuration cannot be built here; empty when it can.
no_cuda_reason=$(scripts/check-cuda-toolkit.sh || true)
skip_reason() {
  case $1 in
  gcc-thrust-cuda-toolkit | clang-thrust-cuda-toolkit | cuda)
    echo "$no_cuda_reason"
    ;;
  esac
}

passed=()
failed=()
skipped=()
for configuration in "${configurations[@]}"; do
  reason=$(skip_reason "$configuration")
  if [[ -n $reason ]]; then
    echo "==== $configuration: skipped: $reason"
    skipped+=("$configuration ($reason)")
    continue
  fi
  echo "==== $configuration"
  if cmake --workflow --preset "$configuration" --fresh; then
    passed+=("$configuration")
  else
    failed+=("$configuration")
  fi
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
echo "checks: ${#passed[@]} passed, ${#failed[@]} failed, ${#skipped[@]} skipped"
((${#failed[@]} == 0))
