#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Finds the CUDA toolkit with the build's own search (cmake/cuda_toolkit.cmake,
# which says where it looks and what makes an nvcc a toolkit). Prints the
# nvcc found on standard output and exits 0; where there is no toolkit that
# works, prints why on standard error and exits 1. With a FACT (toolkit,
# host_compiler, thrust_include_dir, thrust_version), prints that fact of
# the toolkit instead of its nvcc. The scripts hand the nvcc found to CMake
# as CUDACXX, so that every step uses the same toolkit.
#
# usage: scripts/find-cuda-toolkit.sh [FACT]

set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
wanted=${1:-nvcc}

facts=$(cmake -P "$root/cmake/cuda_toolkit.cmake")
while IFS= read -r line; do
  case $line in
  no_toolkit=*)
    echo "no CUDA toolkit (${line#no_toolkit=})" >&2
    exit 1
    ;;
  "$wanted="*)
    echo "${line#"$wanted="}"
    exit 0
    ;;
  esac
done <<<"$facts"
echo "find-cuda-toolkit: the search gives no fact '$wanted'" >&2
exit 2
