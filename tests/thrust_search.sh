#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Finding Thrust: with no option, configuring takes Debian's Thrust where it
# is installed and the CUDA toolkit's otherwise, saying so; with neither it
# stops with one message that says what to install. An explicit choice is
# obeyed, and refused with a message that says why when it cannot be met.
# The machines without one or the other are made by hiding its directory
# under an empty tmpfs in a private mount namespace, for one command.

source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
require unshare

if ! unshare --map-root-user --mount true 2>/dev/null; then
  skip "this machine cannot make a private mount namespace"
fi

# Where each Thrust's headers lie on this machine, as a real path: Debian's
# as its package lists them, the CUDA toolkit's as its nvcc includes them
# (the build's search finds that nvcc, but what it compiles is nvcc's own
# answer); empty where there is none. With Debian's own toolkit the two are
# one Thrust.
debian_thrust="" debian_headers=""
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
fi
toolkit="" toolkit_headers=""
if nvcc=$("$source_dir/scripts/find-cuda-toolkit.sh" 2>/dev/null); then
  set_up "asking the toolkit search where the toolkit lives" \
    "$source_dir/scripts/find-cuda-toolkit.sh" toolkit
  toolkit=$(<"$work/set-up.out")
  printf '#include <thrust/version.h>\n' >"$work/includes-thrust.cu"
  set_up "asking nvcc which Thrust it includes" \
    "$nvcc" -x cu -M "$work/includes-thrust.cu"
  version_header=$(grep -o '[^ ]*/thrust/version\.h' "$work/set-up.out" ||
    true)
  version_header=${version_header%%$'\n'*}
  if [[ -z $version_header ]]; then
    set_up_failed "'$nvcc -M' names no thrust/version.h:" "$work/set-up.out"
  fi
  toolkit_headers=$(readlink -f "$(dirname "$(dirname "$version_header")")")
fi

# configure_without CASE DIRS [CMAKE_OPTION...]: configures as configure
# does, with the directories in DIRS (a space-separated list, possibly
# empty) hidden under an empty tmpfs in a private mount namespace. When they
# cannot be hidden, fails CASE with the error of the step that failed and
# returns 1, so that the case is not judged on a machine it did not ask for.
configure_without() {
  local name=$1 dirs=$2
  shift 2
  rm -f "$work/hidden"
  # shellcheck disable=SC2016 # expanded by the inner shell
  configure "$name" unshare --map-root-user --mount bash -c '
    set -e
    hidden=$1 dirs=$2
    shift 2
    for dir in $dirs; do mount -t tmpfs tmpfs "$dir"; done
    : >"$hidden"
    exec "$@"' hide "$work/hidden" "$dirs" -- "$@"
  if [[ ! -e $work/hidden ]]; then
    checked_run "$name"
    fail_case "$name" "set-up: could not hide '$dirs' (status $status):"
    cat "$work/err"
    return 1
  fi
}

# found_in CASE HEADERS [MESSAGE]: checks that the last configure step took
# the Thrust whose headers lie in HEADERS (a real path) and, where given,
# said MESSAGE.
found_in() {
  local name=$1 want=$2 found
  checked_run "$name" || return 0
  found=$(sed -n 's/^-- sortdemo: Thrust .* (headers in \(.*\))$/\1/p' \
    "$work/out")
  if ((status != 0)); then
    fail_case "$name" "the configure step exited with $status"
    cat "$work/err"
  elif [[ $found != "$want" ]]; then
    fail_case "$name" "Thrust was taken from '$found', not from $want"
  elif (($# > 2)) && ! says "$work/out" "$3"; then
    fail_case "$name" "standard output does not say '$3':"
    cat "$work/out"
  else
    echo "ok   $name"
  fi
}

no_thrust="no Thrust was found; install Debian's libthrust-dev \
(scripts/install-deps.sh build does) or point Thrust_DIR at a directory that \
holds thrust-config.cmake"

if [[ -n $debian_thrust ]]; then
  if configure_without debian-by-default ""; then
    found_in debian-by-default "$debian_headers"
  fi
  if configure_without debian-when-asked "" -DSORTDEMO_THRUST=system; then
    found_in debian-when-asked "$debian_headers"
  fi
  if configure_without thrust-dir-is-obeyed "" \
    -DSORTDEMO_THRUST=cuda-toolkit -DThrust_DIR="$debian_thrust"; then
    found_in thrust-dir-is-obeyed "$debian_headers"
  fi
  # The same trees configured again, with no option: a Thrust_DIR that the
  # user set is kept, and a tree that fell back to another Thrust, or none,
  # takes Debian's once it is installed.
  if configure_without thrust-dir-is-obeyed ""; then
    found_in thrust-dir-is-kept "$debian_headers"
  fi
  if configure_without debian-installed-later "$debian_thrust" &&
    configure_without debian-installed-later ""; then
    found_in debian-installed-later "$debian_headers"
  fi
  # A Thrust_DIR given on the command line is the user's, even where it
  # names the Thrust that the tree's earlier search found.
  if configure_without same-dir-as-found "" &&
    configure_without same-dir-as-found "" -DThrust_DIR="$debian_thrust" \
      -DSORTDEMO_THRUST=cuda-toolkit; then
    found_in thrust-dir-same-as-found-is-obeyed "$debian_headers"
  fi
  # A package that declares itself unusable, first on CMAKE_PREFIX_PATH,
  # hides Debian's from the search: the configure step falls back to the
  # toolkit's Thrust, or says that none was found, and keeps nothing of that
  # search, so that once the prefix is gone the same tree takes Debian's.
  broken=$work/broken-prefix/lib/cmake/thrust
  mkdir -p "$broken"
  printf '%s\n' 'set(Thrust_FOUND FALSE)' \
    'set(Thrust_NOT_FOUND_MESSAGE "unusable on purpose")' \
    >"$broken/thrust-config.cmake"
  if configure_without unusable-package-first "" \
    -DCMAKE_PREFIX_PATH="$work/broken-prefix"; then
    if [[ -n $toolkit ]]; then
      found_in unusable-package-first "$toolkit_headers"
    else
      expect_said unusable-package-first 1 "$no_thrust"
    fi
  fi
  if configure_without unusable-package-first "" -UCMAKE_PREFIX_PATH; then
    found_in unusable-package-gone "$debian_headers"
  fi
  # The CUDA build compiles the Thrust that nvcc includes: it takes Debian's
  # where that is the one (Debian's own toolkit) and refuses it, naming
  # both, where it is not (NVIDIA's).
  if [[ -n $toolkit && $toolkit_headers == "$debian_headers" ]]; then
    if configure_without cuda-with-debian-thrust-dir "" \
      -DSORTDEMO_CUDA=ON -DThrust_DIR="$debian_thrust"; then
      found_in cuda-with-debian-thrust-dir "$debian_headers"
    fi
    if configure_without cuda-with-system-thrust "" \
      -DSORTDEMO_CUDA=ON -DSORTDEMO_THRUST=system; then
      found_in cuda-with-system-thrust "$debian_headers"
    fi
  elif [[ -n $toolkit ]]; then
    if configure_without cuda-with-debian-thrust-dir "" \
      -DSORTDEMO_CUDA=ON -DThrust_DIR="$debian_thrust"; then
      expect_said cuda-with-debian-thrust-dir 1 "the CUDA build compiles \
the Thrust that nvcc includes, from $toolkit_headers (Thrust" "but \
Thrust_DIR is '$debian_thrust', whose headers are in $debian_headers \
(Thrust" "unset Thrust_DIR, or set SORTDEMO_CUDA=OFF to build with that \
Thrust"
    fi
    if configure_without cuda-with-system-thrust "" \
      -DSORTDEMO_CUDA=ON -DSORTDEMO_THRUST=system; then
      expect_said cuda-with-system-thrust 1 "the CUDA build compiles the \
Thrust that nvcc includes, from $toolkit_headers (Thrust" "but \
SORTDEMO_THRUST is system, whose headers are in $debian_headers (Thrust" \
        "set SORTDEMO_THRUST to auto or cuda-toolkit, or set \
SORTDEMO_CUDA=OFF"
    fi
  fi
  if [[ -n $toolkit ]] &&
    configure_without changed-choice "" -DSORTDEMO_THRUST=system &&
    configure_without changed-choice "" -DSORTDEMO_THRUST=cuda-toolkit; then
    found_in changed-choice-is-obeyed "$toolkit_headers"
  fi
fi

if [[ -n $toolkit ]]; then
  # The CUDA build's own choice, and the host compiler that nvcc hands the
  # host code to.
  if configure_without cuda-takes-what-nvcc-includes "" -DSORTDEMO_CUDA=ON
  then
    found_in cuda-takes-what-nvcc-includes "$toolkit_headers" \
      "sortdemo: CUDA toolkit in $toolkit: $nvcc compiles host code with"
  fi
fi

if configure_without no-debian "$debian_thrust"; then
  if [[ -n $toolkit && $toolkit_headers != "$debian_headers" ]]; then
    found_in no-debian-uses-toolkit "$toolkit_headers" \
      "Debian's libthrust-dev is not installed, so the CUDA toolkit's \
Thrust is used; libthrust-dev's is cheaper at run time: install it \
(scripts/install-deps.sh build does) and configure again to use it"
  else
    # Without a toolkit, or with Debian's, whose Thrust is the one hidden.
    expect_said no-debian 1 "$no_thrust"
  fi
fi

if configure_without no-thrust-at-all "$debian_thrust $toolkit"; then
  expect_said no-thrust-at-all 1 "$no_thrust"
fi

if configure_without system-without-debian "$debian_thrust" \
  -DSORTDEMO_THRUST=system; then
  expect_said system-without-debian 1 "SORTDEMO_THRUST is system, but the \
distribution's Thrust was not found; install Debian's libthrust-dev"
fi

if configure_without cuda-toolkit-without-toolkit "$toolkit" \
  -DSORTDEMO_THRUST=cuda-toolkit; then
  expect_said cuda-toolkit-without-toolkit 1 \
    "the CUDA toolkit's Thrust was not found"
fi

finish
