#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Configure errors: option combinations that cannot build stop the configure
# step with a message that says why, before anything is built.

source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

configure cuda-without-compiler env CUDACXX=/nonexistent/nvcc -- \
  -DSORTDEMO_CUDA=ON
expect_said cuda-without-compiler 1 \
  "SORTDEMO_CUDA is ON but no CUDA compiler was found"

# An nvcc that answers --version but compiles nothing, as Debian's does
# before a host compiler is installed, is no CUDA compiler, and its own
# error says why.
# shellcheck disable=SC2016 # the fixture script expands its own arguments
printf '%s\n' '#!/bin/sh' \
  'if [ "$1" = --version ]; then echo "nvcc: release 0.0"; exit 0; fi' \
  'echo "gcc: No such file or directory" >&2' 'exit 1' >"$work/nvcc"
chmod +x "$work/nvcc"
configure cuda-with-nvcc-that-cannot-compile env CUDACXX="$work/nvcc" -- \
  -DSORTDEMO_CUDA=ON
expect_said cuda-with-nvcc-that-cannot-compile 1 \
  "SORTDEMO_CUDA is ON but no CUDA compiler was found: the CUDA compiler \
'$work/nvcc' (CUDACXX) cannot compile: gcc: No such file or directory"

configure memcheck-static -- -DSORTDEMO_MEMCHECK=ON -DSORTDEMO_STATIC=ON
expect_said memcheck-static 1 \
  "memcheck cannot watch the allocator of a static program"

configure unknown-static-linkage -- -DSORTDEMO_STATIC_LINKAGE=bogus
expect_said unknown-static-linkage 1 \
  "SORTDEMO_STATIC_LINKAGE is 'bogus'; expected auto, static or static-pie"

configure unknown-thrust -- -DSORTDEMO_THRUST=bogus
expect_said unknown-thrust 1 \
  "SORTDEMO_THRUST is 'bogus'; expected auto, system or cuda-toolkit"

configure thrust-dir-without-thrust -- -DThrust_DIR="$work"
expect_said thrust-dir-without-thrust 1 \
  "Thrust_DIR is '$work', which holds no usable thrust-config.cmake"

finish
