#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installing the dependencies: scripts/install-deps.sh installs what is
# missing and apt can install; where apt has no candidate for a package it
# installs nothing, names the package and fails, and for Thrust says what
# works instead, unless the environment names another Thrust. apt and dpkg
# are stand-ins here that record what they are asked: every package is
# missing, and the packages in NO_CANDIDATE have no candidate.

source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

fakes=$work/bin
mkdir -p "$fakes"
# shellcheck disable=SC2016 # the stand-ins expand their own arguments
{
  printf '%s\n' '#!/bin/sh' 'echo not-installed' >"$fakes/dpkg-query"
  printf '%s\n' '#!/bin/sh' 'echo "apt-get $*" >>"$APT_LOG"' >"$fakes/apt-get"
  printf '%s\n' '#!/bin/sh' 'exec "$@"' >"$fakes/sudo"
  printf '%s\n' '#!/bin/sh' 'echo "$2:"' 'case " $NO_CANDIDATE " in' \
    '*" $2 "*) echo "  Candidate: (none)" ;;' \
    '*) echo "  Candidate: 1.0-1" ;;' 'esac' >"$fakes/apt-cache"
}
chmod +x "$fakes"/*
build_packages="cmake make g++ libthrust-dev file dpkg-dev"

# installs CASE NO_CANDIDATE SETTING STATUS APT_CALLS MESSAGE...: runs
# install-deps.sh build with the packages NO_CANDIDATE lacking a candidate
# and SETTING (VAR=VALUE, or empty) in the environment; checks its status,
# that it wrote every MESSAGE (on standard error when it fails), and the
# apt-get calls it made, one a line.
installs() {
  local name=$1 no_candidate=$2 setting=$3 want_status=$4 want_calls=$5
  shift 5
  : >"$work/apt.log"
  run env -u Thrust_DIR -u CUDACXX PATH="$fakes:$PATH" \
    APT_LOG="$work/apt.log" NO_CANDIDATE="$no_candidate" ${setting:+"$setting"} \
    "$source_dir/scripts/install-deps.sh" build
  expect_message "$name" "$want_status" "$@"
  printf '%s' "$want_calls" >"$work/want-calls"
  if ! cmp -s "$work/want-calls" "$work/apt.log"; then
    fail_case "$name-apt-calls" "apt-get was called otherwise:"
    show_difference "apt-get calls" "$work/want-calls" "$work/apt.log"
  fi
}

update=$'apt-get update\n'
install="apt-get install --yes --no-install-recommends"
without_thrust="${update}$install cmake make g++ file dpkg-dev"$'\n'
#        case                    no candidate          setting          status apt-get calls, messages
installs every-package-can-come  ""                    ""                     0 \
  "${update}$install $build_packages"$'\n' \
  "sortdemo: installing $build_packages"
installs thrust-has-no-candidate libthrust-dev         ""                     1 "$update" \
  "sortdemo: apt has no candidate for libthrust-dev on this machine, so \
nothing was installed" "unstable's libthrust-dev" "Pin: release a=unstable" \
  "a CUDA toolkit's Thrust: CUDACXX set to the toolkit's nvcc" \
  "Thrust_DIR set to the directory that holds its thrust-config.cmake"
installs thrust-dir-stands-in    libthrust-dev         Thrust_DIR=/opt/thrust 0 \
  "$without_thrust" "sortdemo: apt has no candidate for libthrust-dev; the \
Thrust of Thrust_DIR (/opt/thrust) is used instead"
installs toolkit-stands-in       libthrust-dev         CUDACXX=/opt/nvcc      0 \
  "$without_thrust" "the Thrust of CUDACXX (/opt/nvcc) is used instead"
installs names-each-missing      "cmake libthrust-dev" ""                     1 "$update" \
  "sortdemo: apt has no candidate for cmake libthrust-dev on this machine" \
  "unstable's libthrust-dev"
installs thrust-dir-leaves-cmake "cmake libthrust-dev" Thrust_DIR=/opt/thrust 1 "$update" \
  "sortdemo: apt has no candidate for cmake on this machine, so nothing was \
installed"

finish
