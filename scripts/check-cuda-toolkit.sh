#!/usr/bin/env bash
# Tells whether this machine has a CUDA toolkit: exits 0 when nvcc is on
# PATH or in /usr/local/cuda/bin, and otherwise prints why not and exits 1.
#
# usage: scripts/check-cuda-toolkit.sh

set -euo pipefail

if command -v nvcc >/dev/null || [[ -x /usr/local/cuda/bin/nvcc ]]; then
  exit 0
fi
echo "no CUDA toolkit (nvcc is neither on PATH nor in /usr/local/cuda/bin)"
exit 1
