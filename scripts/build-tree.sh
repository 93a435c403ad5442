# shellcheck shell=bash disable=SC2034 # the variables are for the sourcing script
# SPDX-License-Identifier: MIT
# Where a configuration's build tree is, for the scripts that source this
# file, as CMakePresets.json puts it: build/PRESET in the checkout, or,
# where SORTDEMO_BUILD_PREFIX names a directory, the same path below that
# directory, as DESTDIR puts an install below one (so a read-only checkout
# builds elsewhere, and two checkouts below one prefix keep apart). The
# checkout's path is its real one, as cmake takes its working directory.
# Sourced, not run; sets checkout_dir and build_root (where the trees go),
# and ends the sourcing script where the prefix is not an absolute path,
# where a path has a character that CMake cannot take, or where the trees'
# directory is not safe (scripts/safe-paths.sh); defines lock_build_root
# and generator_change.

checkout_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd -P)
if [[ -n ${SORTDEMO_BUILD_PREFIX:-} && ${SORTDEMO_BUILD_PREFIX:0:1} != / ]]; then
  echo "sortdemo: SORTDEMO_BUILD_PREFIX must be an absolute path, not" \
    "'$SORTDEMO_BUILD_PREFIX'" >&2
  exit 2
fi
# shellcheck source=safe-paths.sh
source "$checkout_dir/scripts/safe-paths.sh"
refuse_unsplittable_path "the checkout's path" "$checkout_dir"
refuse_unsplittable_path SORTDEMO_BUILD_PREFIX "${SORTDEMO_BUILD_PREFIX:-}"
build_root=${SORTDEMO_BUILD_PREFIX:-}$checkout_dir/build
# A tree that another user made or can change would have this user run
# that user's code (its cmake_install.cmake, through sudo as root), and a
# link planted in it would have this user write where that user chose.
refuse_unsafe_path "the build trees' directory" "$build_root"

# lock_build_root [WAITER...]: holds the trees for this script until it
# ends, so that two runs on one checkout's trees (two CI jobs, a second
# terminal) never build in one tree at once: a second run says which run
# (its pid) has them, and waits, through WAITER where one is given (the
# test command's run_child, so that a signal still ends the wait).
lock_build_root() {
  mkdir -p "$build_root"
  refuse_unsafe_path "the build trees' directory" "$build_root"
  local lock=$build_root/.lock holder
  exec {build_lock_fd}>>"$lock"
  if ! flock --nonblock "$build_lock_fd"; then
    holder=$(cat "$lock")
    echo "sortdemo: another run (pid ${holder:-unknown}) is using the trees" \
      "in $build_root; waiting for it to end"
    "$@" flock "$build_lock_fd"
  fi
  echo "$$" >"$lock"
}

# generator_change TREE: removes TREE, saying so, where it was made with
# another generator than the one CMAKE_GENERATOR now names (its facts say
# which), so that it is made anew with nothing of the old one left (CMake
# reads CMAKE_GENERATOR for a new tree alone, and refuses an old tree made
# otherwise); a tree whose facts name none is made anew too.
generator_change() {
  local -A tree_facts=()
  if [[ -z ${CMAKE_GENERATOR:-} || ! -e $1/CMakeCache.txt ]]; then
    return
  fi
  # shellcheck source=build-facts.sh
  source "$checkout_dir/scripts/build-facts.sh"
  read_build_facts "$1" tree_facts 2>/dev/null || true
  if [[ ${tree_facts[SORTDEMO_GENERATOR]:-} != "$CMAKE_GENERATOR" ]]; then
    echo "sortdemo: $1 was made with" \
      "${tree_facts[SORTDEMO_GENERATOR]:-another generator}; making it anew" \
      "with $CMAKE_GENERATOR"
    rm -rf --one-file-system "$1"
  fi
}
