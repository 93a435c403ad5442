#!/usr/bin/env bash
# Tells whether this machine has a CUDA toolkit: exits 0 when nvcc, on PATH
# or in /usr/local/cuda/bin, runs, and otherwise prints why not and exits 1.
# Running it tells a toolkit from a wrapper script left behind by one that
# is gone.
#
# usage: scripts/check-cuda-toolkit.sh

set -euo pipefail

for nvcc in nvcc /usr/local/cuda/bin/nvcc; do
  if "$nvcc" --version >/dev/null 2>&1; then
    exit 0
  fi
done
echo "no CUDA toolkit (no nvcc that runs, on PATH or in /usr/local/cuda/bin)"
exit 1
