#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs what is missing, builds sortdemo in its default configuration
# (build/default) and runs it. A Thrust_DIR in the environment names the
# Thrust to build with, where the machine has no libthrust-dev
# (scripts/install-deps.sh says when that is).
#
# usage: scripts/run.sh

set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
export CMAKE_BUILD_PARALLEL_LEVEL=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}

scripts/install-deps.sh build
cmake --preset default ${Thrust_DIR:+"-DThrust_DIR=$Thrust_DIR"}
cmake --build --preset default
build/default/sortdemo
