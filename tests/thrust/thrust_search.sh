#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Time limit: 240 s (its longest run seen on 2 cores: 18.4 s, in cuda)
# Finding Thrust: with no option, configuring takes Debian's Thrust where it
# is installed and the CUDA toolkit's otherwise, saying so; with neither it
# stops with one message that says what to install. An explicit choice is
# obeyed, and refused with a message that says why when it cannot be met.
# The machines without one or the other are made by hiding its directory
# under an empty tmpfs in a private mount namespace, for one command. The
# rows that configure the CUDA build run in the CUDA build's own tree
# alone: each enables CMake's CUDA language, which compiles CMake's own
# probes with nvcc and takes most of this test's time, and the search they
# check is the same from every tree.

source "$(dirname "${BASH_SOURCE[0]}")/../lib/test-lib.sh"
source "$(dirname "${BASH_SOURCE[0]}")/../lib/lib-build.sh"
uses_build_tree
require unshare

if ! unshare --map-root-user --mount true 2>/dev/null; then
  skip "this machine cannot make a private mount namespace"
fi

# Where each Thrust's headers lie on this machine, as a real path: Debian's
# as its package lists them, the CUDA toolkit's as its nvcc includes them
# (the build's search finds that nvcc, but what it compiles is nvcc's own
# answer); empty where there is none. With Debian's own toolkit the two are
# one Thrust.
debian_thrust="" debian_headers="" debian_version=""
if dpkg-query --listfiles libthrust-dev >"$work/libthrust-dev.files" \
  2>/dev/null; then
  config=$(grep '/thrust-config\.cmake$' "$work/libthrust-dev.files" || true)
  version_header=$(grep '/thrust/version\.h$' "$work/libthrust-dev.files" ||
    true)
  if [[ -z $config || -z $version_header ]]; then
    set_up_failed "libthrust-dev is installed but has no thrust-config.cmake" \
      "or thrust/version.h"
  fi
  debian_thrust=$(dirname "$config")
  debian_headers=$(readlink -f "$(dirname "$(dirname "$version_header")")")
  # The package's upstream release, less any epoch and Debian revision.
  # shellcheck disable=SC2016 # a dpkg-query field, not a shell variable
  set_up "asking for libthrust-dev's version" \
    dpkg-query --show --showformat='${Version}' libthrust-dev
  debian_version=$(<"$work/set-up.out")
  debian_version=${debian_version#*:}
  debian_version=${debian_version%-*}
fi
toolkit="" toolkit_headers="" toolkit_version=""
# shellcheck source=../../lib/find-cuda-toolkit.sh
source "$source_dir/lib/find-cuda-toolkit.sh"
if [[ -n $cuda_nvcc ]]; then
  nvcc=$cuda_nvcc toolkit=$cuda_toolkit_dir
  nvcc_thrust_headers "$nvcc"
  toolkit_headers=$nvcc_headers
  # THRUST_VERSION as nvcc expands it: major * 100000 + minor * 100 + patch.
  printf '#include <thrust/version.h>\nsortdemo_test THRUST_VERSION\n' \
    >"$work/thrust-version.cu"
  set_up "asking nvcc which Thrust release it includes" \
    "$nvcc" -x cu -E -Xcompiler -P "$work/thrust-version.cu"
  number=$(sed -n 's/^sortdemo_test *\([0-9]*\).*/\1/p' "$work/set-up.out")
  if [[ -z $number ]]; then
    set_up_failed "'$nvcc -E' does not expand THRUST_VERSION"
  fi
  toolkit_version=$((number / 100000)).$((number / 100 % 1000))
  toolkit_version+=.$((number % 100))
fi

# configure_without TREE DIRS [CMAKE_OPTION...]: configures the tree as
# configure does, with the directories in DIRS (a space-separated list,
# possibly empty) hidden under an empty tmpfs in a private mount namespace.
# Where they cannot be hidden, the test ends there as failed, so that no
# case is judged on a machine it did not ask for.
configure_without() {
  local tree=$1 dirs=$2
  shift 2
  rm -f "$work/hidden"
  # shellcheck disable=SC2016 # expanded by the inner shell
  configure "$tree" unshare --map-root-user --mount bash -c '
    set -e
    hidden=$1 dirs=$2
    shift 2
    for dir in $dirs; do mount -t tmpfs tmpfs "$dir"; done
    : >"$hidden"
    exec "$@"' hide "$work/hidden" "$dirs" -- "$@"
  if [[ ! -e $work/hidden ]]; then
    set_up_failed "could not hide '$dirs' (status $status):" "$work/err"
  fi
}

# search CASE TREE HIDDEN OUTCOME EXPECTED [CMAKE_OPTION...]: one row of the
# table below. Configures TREE (kept from row to row, so that a later row
# configures it again) with the directories HIDDEN hidden and the options
# given, and checks the OUTCOME:
#   takes HEADERS          the step succeeds and takes the Thrust whose
#                          headers lie in HEADERS
#   takes-saying HEADERS|MESSAGE   as takes, and it says MESSAGE
#   stops MESSAGE          the step fails with status 1 and says MESSAGE
#   prepares -             no check: the row only makes the tree
search() {
  local name=$1 tree=$2 hidden=$3 outcome=$4 expected=$5 found
  shift 5
  configure_without "$tree" "$hidden" "$@"
  case $outcome in
  prepares)
    claim_run "$name"
    return 0
    ;;
  stops)
    expect_message "$name" 1 "$expected"
    return 0
    ;;
  takes | takes-saying) ;;
  *) misused "search CASE TREE HIDDEN takes|takes-saying|stops|prepares ..." ;;
  esac
  claim_run "$name" || return 0
  # The headers that the step took, as the tree's build facts give them.
  local -A tree_facts=()
  read_build_facts "$work/$tree" tree_facts || true
  found=${tree_facts[SORTDEMO_THRUST_INCLUDE_DIR]:-}
  if ((status != 0)); then
    fail_case "$name" "the configure step exited with $status"
    cat "$work/err"
  elif [[ $found != "${expected%%|*}" ]]; then
    fail_case "$name" "Thrust was taken from '$found', not from \
${expected%%|*}"
  elif [[ $outcome == takes-saying ]] &&
    ! contains_text "$work/out" "${expected#*|}"; then
    fail_case "$name" "standard output does not say '${expected#*|}':"
    cat "$work/out"
  else
    echo "ok   $name"
  fi
}

no_thrust="no Thrust was found; scripts/install-deps.sh build installs \
Debian's libthrust-dev, or says what works where apt has none; or point \
Thrust_DIR at a directory that holds thrust-config.cmake"
toolkit_fallback="Debian's libthrust-dev is not installed, so the CUDA \
toolkit's Thrust is used; libthrust-dev's is cheaper at run time: where apt \
has it, scripts/install-deps.sh build installs it, and the next configure \
step takes it"
unusable_fallback="no usable package of the distribution's Thrust was \
found, so the CUDA toolkit's Thrust is used"
# Which Thrust the toolkit stands for when Debian's is hidden: its own, or,
# where it compiles Debian's (Debian's toolkit) or there is none, nothing.
if [[ -n $toolkit && $toolkit_headers != "$debian_headers" ]]; then
  without_debian=(takes-saying "$toolkit_headers|$toolkit_fallback")
  with_unusable_alone=(takes-saying "$toolkit_headers|$unusable_fallback")
else
  without_debian=(stops "$no_thrust")
  with_unusable_alone=(stops "$no_thrust")
fi

# A package that declares itself unusable, for the search to pass over.
broken=$work/broken-prefix/lib/cmake/thrust
mkdir -p "$broken"
printf '%s\n' 'set(Thrust_FOUND FALSE)' \
  'set(Thrust_NOT_FOUND_MESSAGE "unusable on purpose")' \
  >"$broken/thrust-config.cmake"

if [[ -n $debian_thrust ]]; then
  #      case                       tree       hidden          outcome EXPECTED     options
  search debian-by-default          default    ""              takes "$debian_headers"
  search debian-when-asked          asked      ""              takes "$debian_headers" \
    -DSORTDEMO_THRUST=system
  search thrust-dir-is-obeyed       user-dir   ""              takes "$debian_headers" \
    -DSORTDEMO_THRUST=cuda-toolkit -DThrust_DIR="$debian_thrust"
  # The same tree again with no option: a Thrust_DIR that the user set is
  # kept.
  search thrust-dir-is-kept         user-dir   ""              takes "$debian_headers"
  # A tree that fell back to another Thrust, or to none, takes Debian's once
  # it is installed.
  search debian-not-yet-installed   later      "$debian_thrust" prepares -
  search debian-installed-later     later      ""              takes "$debian_headers"
  # A Thrust_DIR given on the command line is the user's, even where it
  # names the Thrust that the tree's earlier search found.
  search same-dir-first-search      same-dir   ""              prepares -
  search thrust-dir-same-as-found-is-obeyed same-dir "" takes "$debian_headers" \
    -DThrust_DIR="$debian_thrust" -DSORTDEMO_THRUST=cuda-toolkit
  # An unusable package first on the search path does not hide Debian's,
  # whichever way Debian's is asked for; a search that met one keeps
  # nothing of it, so once the prefix is gone the same tree takes Debian's.
  search unusable-package-first     unusable   ""              takes-saying \
    "$debian_headers|the Thrust package $broken/thrust-config.cmake is \
unusable: unusable on purpose" -DCMAKE_PREFIX_PATH="$work/broken-prefix"
  search unusable-package-first-when-asked unusable-system "" takes "$debian_headers" \
    -DSORTDEMO_THRUST=system -DCMAKE_PREFIX_PATH="$work/broken-prefix"
  search unusable-package-gone      unusable   ""              takes "$debian_headers" \
    -UCMAKE_PREFIX_PATH
fi

# Whether this tree is the CUDA build's (whose nvcc is one of its facts).
cuda_tree=false
if [[ -n ${SORTDEMO_NVCC:-} ]]; then
  cuda_tree=true
fi

if [[ -n $debian_thrust && -n $toolkit ]] && $cuda_tree; then
  # The CUDA build compiles the Thrust that nvcc includes: it takes Debian's
  # where that is the one (Debian's toolkit) and refuses it, naming both,
  # where it is not (NVIDIA's).
  if [[ $toolkit_headers == "$debian_headers" ]]; then
    search cuda-with-debian-thrust-dir cuda-dir "" takes "$debian_headers" \
      -DSORTDEMO_CUDA=ON -DThrust_DIR="$debian_thrust"
    search cuda-with-system-thrust  cuda-system ""           takes "$debian_headers" \
      -DSORTDEMO_CUDA=ON -DSORTDEMO_THRUST=system
  else
    search cuda-with-debian-thrust-dir cuda-dir "" stops "the CUDA build \
compiles the Thrust that nvcc includes, from $toolkit_headers (Thrust \
$toolkit_version), but Thrust_DIR is '$debian_thrust', whose headers are in \
$debian_headers (Thrust $debian_version); unset Thrust_DIR, or set \
SORTDEMO_CUDA=OFF to build with that Thrust" \
      -DSORTDEMO_CUDA=ON -DThrust_DIR="$debian_thrust"
    search cuda-with-system-thrust  cuda-system ""           stops "the CUDA \
build compiles the Thrust that nvcc includes, from $toolkit_headers (Thrust \
$toolkit_version), but SORTDEMO_THRUST is system, whose headers are in \
$debian_headers (Thrust $debian_version); set SORTDEMO_THRUST to auto or \
cuda-toolkit, or set SORTDEMO_CUDA=OFF to build with that Thrust" \
      -DSORTDEMO_CUDA=ON -DSORTDEMO_THRUST=system
  fi
fi

if [[ -n $debian_thrust && -n $toolkit ]]; then
  search changed-choice-first       changed    ""              prepares - \
    -DSORTDEMO_THRUST=system
  search changed-choice-is-obeyed   changed    ""              takes "$toolkit_headers" \
    -DSORTDEMO_THRUST=cuda-toolkit
fi

search no-debian                    no-debian  "$debian_thrust" "${without_debian[@]}"
# An unusable package alone: the toolkit's Thrust, where it is another.
search unusable-package-alone       unusable-alone "$debian_thrust" \
  "${with_unusable_alone[@]}" -DCMAKE_PREFIX_PATH="$work/broken-prefix"
search no-thrust-at-all             no-thrust  "$debian_thrust $toolkit" stops "$no_thrust"
search system-without-debian        no-system  "$debian_thrust" stops "SORTDEMO_THRUST \
is system, but the distribution's Thrust was not found; \
scripts/install-deps.sh build installs Debian's libthrust-dev" \
  -DSORTDEMO_THRUST=system
search cuda-toolkit-without-toolkit no-toolkit "$toolkit"  stops "the CUDA \
toolkit's Thrust was not found" -DSORTDEMO_THRUST=cuda-toolkit

finish
