#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs what is missing, builds sortdemo in its default configuration
# (build/default) and runs it. A Thrust_DIR in the environment names the
# Thrust to build with, where the machine has no libthrust-dev
# (scripts/install-deps.sh says when that is).
#
# usage: scripts/run.sh
#
# It builds the program, the object module and the documents alone: the
# tests and their programs are the test command's (scripts/test.sh).

set -euo pipefail
if (($# > 0)); then
  echo "usage: scripts/run.sh" >&2
  exit 2
fi
cd "$(dirname "${BASH_SOURCE[0]}")/.."
export CMAKE_BUILD_PARALLEL_LEVEL=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}

scripts/install-deps.sh build
cmake --preset default -DBUILD_TESTING=OFF \
  ${Thrust_DIR:+"-DThrust_DIR=$Thrust_DIR"}
cmake --build --preset default
build/default/sortdemo
