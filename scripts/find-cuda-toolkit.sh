#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Finds the CUDA toolkit as the build does: the nvcc that CUDACXX names,
# otherwise nvcc on PATH, otherwise /usr/local/cuda/bin/nvcc (where NVIDIA's
# packages put it without adding it to PATH). Prints that nvcc's path and
# exits 0 when it runs; otherwise prints why there is no toolkit and exits
# 1. Running nvcc tells a toolkit from a wrapper script left behind by one
# that is gone. The scripts hand the nvcc found to CMake as CUDACXX, so
# that every step uses the same toolkit.
#
# usage: scripts/find-cuda-toolkit.sh

set -euo pipefail

if [[ -n ${CUDACXX:-} ]]; then
  nvcc=$CUDACXX
  origin="the CUDA compiler '$nvcc' (CUDACXX)"
elif nvcc=$(command -v nvcc); then
  origin="'$nvcc'"
elif [[ -e /usr/local/cuda/bin/nvcc ]]; then
  nvcc=/usr/local/cuda/bin/nvcc
  origin="'$nvcc'"
else
  echo "no CUDA toolkit (no nvcc on PATH or in /usr/local/cuda/bin)"
  exit 1
fi
if ! "$nvcc" --version >/dev/null 2>&1; then
  echo "no CUDA toolkit ($origin does not run)"
  exit 1
fi
echo "$nvcc"
