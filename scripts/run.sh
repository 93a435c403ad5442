#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs what is missing, builds sortdemo in its default configuration
# (build/default, or below SORTDEMO_BUILD_PREFIX: lib/build-tree.sh)
# and runs it. A Thrust_DIR in the environment names the
# Thrust to build with, where the machine has no libthrust-dev
# (scripts/install-deps.sh says when that is), for that run: a run without
# one takes the Thrust that the build's own search finds.
#
# It builds the program, the object module and the documents alone: the
# tests and their programs are the test command's (scripts/test.sh), which
# the same tree still has for cmake --workflow --preset default.
#
# usage: scripts/run.sh [--help]
#   --help, -h             print this usage
#   Thrust_DIR=DIR         build with the Thrust whose thrust-config.cmake
#                          is in DIR, for this run
#   CMAKE_GENERATOR=NAME   build with that generator ("Ninja",
#                          "Ninja Multi-Config"); a tree made with another
#                          is made anew
#   SORTDEMO_BUILD_PREFIX=DIR
#                          build below DIR instead of in the checkout
#   CMAKE_BUILD_PARALLEL_LEVEL=N
#                          build with N jobs (every core by default)

# Under sh (dash), say how to run it, before any line of bash's own.
if [ -z "${BASH_VERSION:-}" ]; then
  echo "sortdemo: scripts/run.sh is a bash script: run it as" \
    "scripts/run.sh or bash scripts/run.sh" >&2
  exit 2
fi
set -euo pipefail
if [[ ${1:-} == --help || ${1:-} == -h ]] && (($# == 1)); then
  # The usage that this file's head gives, as it stands there.
  sed -n '/^# usage:/,/^$/s/^# \{0,1\}//p' "${BASH_SOURCE[0]}"
  exit 0
fi
if (($# > 0)); then
  if [[ $1 == -* ]]; then
    echo "sortdemo: unknown option '$1'; usage: scripts/run.sh [--help]" >&2
  else
    echo "sortdemo: scripts/run.sh takes no argument, not '$1'; usage:" \
      "scripts/run.sh [--help]" >&2
  fi
  exit 2
fi
cd "$(dirname "${BASH_SOURCE[0]}")/.."
export CMAKE_BUILD_PARALLEL_LEVEL=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}

scripts/install-deps.sh build
source lib/build-tree.sh
lock_build_root
tree=$build_root/default
if [[ -n ${Thrust_DIR:-} ]]; then
  thrust=(-DThrust_DIR="$Thrust_DIR")
else
  thrust=(-UThrust_DIR)
fi
fit_tree "$tree" default
# The trees' lock is closed for each command, so that none keeps it.
cmake --preset default "${thrust[@]}" {build_lock_fd}>&-
cmake --build --preset default --target sortdemo main_object documents \
  {build_lock_fd}>&-
# The program where the build put it (in a multi-configuration tree, under
# its build type's directory), as the build's facts say.
source lib/build-facts.sh
declare -A facts=()
if ! read_build_facts "$tree" facts || [[ -z ${facts[SORTDEMO_PROGRAM]:-} ]]
then
  echo "sortdemo: the build in $tree names no program in its facts" >&2
  exit 1
fi
"${facts[SORTDEMO_PROGRAM]}" {build_lock_fd}>&-
