#!/usr/bin/env bash
# Installs what is missing, builds sortdemo in its default configuration
# (build/) and runs the whole test suite.
#
# usage: scripts/test.sh

set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

scripts/install-deps.sh test
cmake -S . -B build
cmake --build build --parallel
ctest --test-dir build --output-on-failure --no-tests=error
