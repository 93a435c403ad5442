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
# directory is not safe (lib/safe-paths.sh), and where a Thrust or CUDA
# compiler that the environment names is not; defines lock_build_root,
# use_compiler_cache and fit_tree.

checkout_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd -P)
if [[ -n ${SORTDEMO_BUILD_PREFIX:-} && ${SORTDEMO_BUILD_PREFIX:0:1} != / ]]; then
  echo "sortdemo: SORTDEMO_BUILD_PREFIX must be an absolute path, not" \
    "'$SORTDEMO_BUILD_PREFIX'" >&2
  exit 2
fi
# shellcheck source=safe-paths.sh
source "$checkout_dir/lib/safe-paths.sh"
refuse_unsplittable_path "the checkout's path" "$checkout_dir"
refuse_unsplittable_path SORTDEMO_BUILD_PREFIX "${SORTDEMO_BUILD_PREFIX:-}"
# Root runs what the checkout holds (its CMakeLists.txt, its scripts):
# one that another user can change is refused.
if ((EUID == 0)); then
  refuse_unsafe_path "the checkout" "$checkout_dir"
fi
# The prefix as the check resolved it, which CMake then takes (the presets
# read SORTDEMO_BUILD_PREFIX), so that no link in it can be swapped
# between the check and the build.
if [[ -n ${SORTDEMO_BUILD_PREFIX:-} ]]; then
  refuse_unsafe_path SORTDEMO_BUILD_PREFIX "$SORTDEMO_BUILD_PREFIX"
  export SORTDEMO_BUILD_PREFIX=$checked_path
fi
build_root=${SORTDEMO_BUILD_PREFIX:-}$checkout_dir/build
# A tree that another user made or can change would have this user run
# that user's code (its cmake_install.cmake, through sudo as root), and a
# link planted in it would have this user write where that user chose.
refuse_unsafe_path "the build trees' directory" "$build_root"
# What CMake runs from the environment: a Thrust's CMake package, a CUDA
# compiler and its host compiler (a bare name, as PATH finds it).
refuse_unsafe_inputs() {
  local variable path
  for variable in Thrust_DIR CUDACXX CUDAHOSTCXX; do
    path=${!variable:-}
    if [[ -n $path && $path != */* ]]; then
      path=$(command -v -- "$path" || true)
    fi
    if [[ -n $path ]]; then
      refuse_unsafe_path "$variable" "$path"
    fi
  done
}
refuse_unsafe_inputs

# lock_build_root: holds the trees for this script until it ends, so that
# two runs on one checkout's trees (two CI jobs, a second terminal) never
# build in one tree at once: a second run says which run (its pid) has
# them, and waits (in the background and waited for, so that a signal's
# trap still runs at once). The lock is a file only this user can open,
# in a directory only this user can write, whose pid is written through
# the descriptor that holds it; build_lock_fd names that descriptor, which
# the scripts close for the commands they start, so that none keeps the
# lock after the run. The trees' directory is checked once the lock is
# held, and build_root is then its checked path.
lock_build_root() {
  (umask 022 && mkdir -p "$build_root")
  refuse_unsafe_path "the build trees' directory" "$build_root"
  local lock=$build_root/.lock holder
  (umask 077 && : >>"$lock")
  chmod 0600 "$lock"
  exec {build_lock_fd}<>"$lock"
  if ! flock --nonblock "$build_lock_fd"; then
    holder=$(tr -d ' \n' <"$lock")
    echo "sortdemo: another run (pid ${holder:-unknown}) is using the trees" \
      "in $build_root; waiting for it to end"
    flock "$build_lock_fd" &
    wait "$!"
  fi
  # From the start of the file, padded so that no digit of a longer pid
  # before it is left.
  printf '%-20s\n' "$$" >&"$build_lock_fd"
  refuse_unsafe_path "the build trees' directory" "$build_root"
  build_root=$checked_path
}

# use_compiler_cache: where ccache is installed and no launcher is named,
# exports it as the compiler launcher, unless its cache directory (ccache
# -k cache_dir) fails the path check: a cache that another user can change
# would have every compile run what that user put there (ccache.conf's
# prefix_command), so the builds then go without it, and one line says
# why.
use_compiler_cache() {
  local cache_dir unsafe
  if ! command -v ccache >/dev/null; then
    return
  fi
  cache_dir=$(ccache -k cache_dir 2>/dev/null || true)
  if [[ -z $cache_dir ]]; then
    echo "sortdemo: building without ccache: it names no cache directory"
  elif ! unsafe=$( (refuse_unsafe_path "the compiler cache" "$cache_dir") \
    2>&1); then
    echo "sortdemo: building without ccache: ${unsafe#sortdemo: }"
  else
    export CMAKE_CXX_COMPILER_LAUNCHER=${CMAKE_CXX_COMPILER_LAUNCHER:-ccache}
    export CMAKE_CUDA_COMPILER_LAUNCHER=${CMAKE_CUDA_COMPILER_LAUNCHER:-ccache}
  fi
}

# fit_tree TREE PRESET: removes TREE, saying why in one line, where it is
# not what the configure step of PRESET would now leave, so that it is made
# anew rather than configured again: a tree with no build facts (a
# configure step that did not finish), one that another configure step
# made (its facts name another preset or none, as a tree made by hand with
# cmake -S . -B does: configured again through the preset, CMake would
# drop its cache for the preset's compiler and lose the preset's other
# settings with it), one made with another generator than CMAKE_GENERATOR
# names (CMake reads CMAKE_GENERATOR for a new tree alone, and refuses an
# old tree made otherwise), one whose C++ compiler, Thrust headers or nvcc
# are gone, and a CUDA tree whose nvcc is not the one that CUDACXX now
# names (the toolkit that the scripts' search found).
fit_tree() {
  local tree=$1 preset=$2 why="" nvcc
  local -A tree_facts=()
  if [[ ! -e $tree/CMakeCache.txt ]]; then
    return
  fi
  # shellcheck source=build-facts.sh
  source "$checkout_dir/lib/build-facts.sh"
  nvcc=${CUDACXX:-}
  if ! read_build_facts "$tree" tree_facts 2>/dev/null; then
    why="it has no build facts (its last configure step did not finish)"
  elif [[ ${tree_facts[SORTDEMO_PRESET]:-} != "$preset" ]]; then
    why="it was made by another configure step than the preset's (its \
preset: ${tree_facts[SORTDEMO_PRESET]:-none})"
  elif [[ -n ${CMAKE_GENERATOR:-} &&
    ${tree_facts[SORTDEMO_GENERATOR]:-} != "$CMAKE_GENERATOR" ]]; then
    why="it was made with ${tree_facts[SORTDEMO_GENERATOR]:-another \
generator}, and CMAKE_GENERATOR asks for $CMAKE_GENERATOR"
  elif [[ ! -x ${tree_facts[SORTDEMO_CXX_COMPILER]:-} ]]; then
    why="its C++ compiler ${tree_facts[SORTDEMO_CXX_COMPILER]:-(none \
named)} is gone"
  elif [[ -n ${tree_facts[SORTDEMO_THRUST_INCLUDE_DIR]:-} &&
    ! -d ${tree_facts[SORTDEMO_THRUST_INCLUDE_DIR]} ]]; then
    why="its Thrust headers ${tree_facts[SORTDEMO_THRUST_INCLUDE_DIR]} are \
gone"
  elif [[ ${tree_facts[SORTDEMO_CUDA]:-0} == 1 &&
    ! -x ${tree_facts[SORTDEMO_NVCC]:-} ]]; then
    why="its nvcc ${tree_facts[SORTDEMO_NVCC]:-(none named)} is gone\
${nvcc:+; it is made with $nvcc now}"
  elif [[ ${tree_facts[SORTDEMO_CUDA]:-0} == 1 && -n $nvcc &&
    ${tree_facts[SORTDEMO_NVCC]:-} != "$nvcc" ]]; then
    why="it was made with the nvcc ${tree_facts[SORTDEMO_NVCC]:-}, and \
the toolkit found now is $nvcc"
  fi
  if [[ -n $why ]]; then
    echo "sortdemo: making $tree anew: $why"
    rm -rf --one-file-system "$tree"
  fi
}
