#!/usr/bin/env bash
# Finding Thrust: with no option, configuring takes Debian's Thrust where it
# is installed and the CUDA toolkit's otherwise, saying so; with neither it
# stops with one message that expect_said what to install. An explicit choice is
# obeyed, and refused with a message that expect_said why when it cannot be met.
# The machines without one or the other are made by hiding its directory
# under an empty tmpfs in a private mount namespace, for one command.

source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
require unshare

if ! unshare --map-root-user --mount true 2>/dev/null; then
  echo "skipped: this machine cannot make a private mount namespace"
  exit 77
fi

# Where each Thrust lives on this machine; empty where it is not installed.
debian_thrust=""
if config=$(dpkg-query --listfiles libthrust-dev 2>/dev/null |
  grep -m1 '/thrust-config\.cmake$'); then
  debian_thrust=$(dirname "$config")
fi
# nvcc expect_said where it lives, whatever links or wrappers lead to it.
toolkit=""
if "$source_dir/scripts/check-cuda-toolkit.sh" >/dev/null; then
  nvcc=$(command -v nvcc || echo /usr/local/cuda/bin/nvcc)
  toolkit=$("$nvcc" --dryrun -x cu -c /dev/null -o /dev/null 2>&1 |
    sed -n 's|^#\$ _HERE_=\(.*\)/bin$|\1|p')
fi

# hidden DIRS CMD...: runs CMD with the directories in DIRS (a
# space-separated list, possibly empty) hidden under an empty tmpfs, in a
# private mount namespace.
hidden() {
  local dirs=$1
  shift
  # shellcheck disable=SC2016 # expanded by the inner shell
  unshare --map-root-user --mount bash -c '
    for dir in $1; do mount -t tmpfs tmpfs "$dir"; done
    shift
    exec "$@"' hide "$dirs" "$@"
}

# found_in CASE DIR: checks that the last configure step took the Thrust in
# DIR (the two paths may reach it through different links).
found_in() {
  local name=$1 want found
  want=$(readlink -f "$2")
  found=$(sed -n 's/^-- sortdemo: Thrust .* from //p' "$work/out")
  if ((status != 0)); then
    fail_case "$name" "the configure step exited with $status"
    cat "$work/err"
  elif [[ -z $found || $(readlink -f "$found") != "$want" ]]; then
    fail_case "$name" "Thrust was taken from '$found', not from $want"
  else
    echo "ok   $name"
  fi
}

no_thrust="no Thrust was found; install Debian's libthrust-dev \
(scripts/install-deps.sh build does) or point Thrust_DIR at a directory that \
holds thrust-config.cmake"

if [[ -n $debian_thrust ]]; then
  configure debian-by-default hidden "" --
  found_in debian-by-default "$debian_thrust"

  configure debian-when-asked hidden "" -- -DSORTDEMO_THRUST=system
  found_in debian-when-asked "$debian_thrust"

  configure thrust-dir-is-obeyed hidden "" -- -DSORTDEMO_THRUST=cuda-toolkit \
    -DThrust_DIR="$debian_thrust"
  found_in thrust-dir-is-obeyed "$debian_thrust"
fi

configure no-debian hidden "$debian_thrust" --
if [[ -n $toolkit ]]; then
  expect_said no-debian 0 "Debian's libthrust-dev is not installed, so the CUDA \
toolkit's Thrust is used; libthrust-dev's is cheaper at run time"
  found_in no-debian-uses-toolkit "$toolkit/lib/cmake/thrust"
else
  expect_said no-debian 1 "$no_thrust"
fi

configure no-thrust-at-all hidden "$debian_thrust $toolkit" --
expect_said no-thrust-at-all 1 "$no_thrust"

configure system-without-debian hidden "$debian_thrust" -- \
  -DSORTDEMO_THRUST=system
expect_said system-without-debian 1 "SORTDEMO_THRUST is system, but the \
distribution's Thrust was not found; install Debian's libthrust-dev"

configure cuda-toolkit-without-toolkit hidden "$toolkit" -- \
  -DSORTDEMO_THRUST=cuda-toolkit
expect_said cuda-toolkit-without-toolkit 1 \
  "the CUDA toolkit's Thrust was not found"

finish
