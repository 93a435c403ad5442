#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs what is missing, builds sortdemo in its default configuration
# (build/default) and runs it.
#
# usage: scripts/run.sh

set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
export CMAKE_BUILD_PARALLEL_LEVEL=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}

scripts/install-deps.sh build
cmake --preset default
cmake --build --preset default
build/default/sortdemo
