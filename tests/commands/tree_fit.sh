#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Time limit: 60 s (its longest run seen on 2 cores: 0.3 s)
# Build trees that no longer fit their preset: before it configures a
# preset's tree again, a script (lib/build-tree.sh's fit_tree) makes
# anew, saying why in one line, a tree with no build facts, one that
# another configure step made (a user's own cmake -S . -B build/cuda), one
# of another generator than CMAKE_GENERATOR names, one whose C++ compiler,
# Thrust headers or nvcc are gone, and a CUDA tree whose nvcc is not the
# toolkit found now; a tree that fits is kept. Each case is a tree made of
# its facts file alone, as the build writes it.

source "$(dirname "${BASH_SOURCE[0]}")/../lib/test-lib.sh"

# Stand-ins for what a tree's facts name: a compiler, Thrust's headers and
# two toolkits' nvcc, of which the test removes what a case says is gone.
mkdir -p "$work/tools/thrust" "$work/tools/nvidia/bin" "$work/tools/debian/bin"
for tool in c++ nvidia/bin/nvcc debian/bin/nvcc; do
  printf '#!/bin/sh\n' >"$work/tools/$tool"
  chmod +x "$work/tools/$tool"
done
cxx=$work/tools/c++
nvidia=$work/tools/nvidia/bin/nvcc
debian=$work/tools/debian/bin/nvcc

# fits CASE PRESET FACTS ENVIRONMENT WHY: makes a tree whose facts are
# FACTS (NAME=VALUE words; "none" for a tree with no facts file), runs
# fit_tree on it for PRESET with ENVIRONMENT (VAR=VALUE words), and checks
# that it was made anew with the line saying WHY, or, where WHY is empty,
# kept with nothing said.
fits() {
  local name=$1 preset=$2 facts=$3 environment=$4 why=$5 tree
  tree=$work/trees/$name
  mkdir -p "$tree"
  : >"$tree/CMakeCache.txt"
  if [[ $facts != none ]]; then
    tr ' ' '\n' <<<"$facts" >"$tree/build-facts.txt"
  fi
  # shellcheck disable=SC2086,SC2016 # the environment's words are split;
  # the inner shell expands its own arguments
  run env -u CMAKE_GENERATOR -u CUDACXX $environment bash -c \
    'source "$1/lib/build-tree.sh" && fit_tree "$2" "$3"' fit \
    "$source_dir" "$tree" "$preset"
  if [[ -z $why ]]; then
    : >"$work/want"
  else
    printf 'sortdemo: making %s anew: %s\n' "$tree" "$why" >"$work/want"
  fi
  expect "$name" 0 "$work/want" "$nothing"
  if [[ -n $why && -e $tree ]]; then
    fail_case "$name" "the tree is still there"
  elif [[ -z $why && ! -e $tree/CMakeCache.txt ]]; then
    fail_case "$name" "the tree that fits was removed"
  fi
}

ok="SORTDEMO_PRESET=cuda SORTDEMO_CXX_COMPILER=$cxx SORTDEMO_CUDA=1"
ok+=" SORTDEMO_NVCC=$nvidia SORTDEMO_THRUST_INCLUDE_DIR=$work/tools/thrust"
#    case                   preset  facts                        environment
fits fits                   cuda    "$ok"                        "CUDACXX=$nvidia" ""
fits fits-with-no-toolkit-named cuda "$ok"                       "" ""
fits no-facts               cuda    none                         "" \
  "it has no build facts (its last configure step did not finish)"
fits made-by-hand           cuda    "${ok/SORTDEMO_PRESET=cuda/SORTDEMO_PRESET=}" "" \
  "it was made by another configure step than the preset's (its preset: none)"
fits made-by-another-preset cuda    "${ok/=cuda/=default}"       "" \
  "it was made by another configure step than the preset's (its preset: default)"
fits another-generator      cuda    "$ok SORTDEMO_GENERATOR=Ninja" \
  "CMAKE_GENERATOR=Unix" \
  "it was made with Ninja, and CMAKE_GENERATOR asks for Unix"
fits compiler-gone          cuda    "${ok/$cxx/$work/gone/c++}" "" \
  "its C++ compiler $work/gone/c++ is gone"
fits thrust-gone            cuda    "${ok/$work\/tools\/thrust/$work/gone}" "" \
  "its Thrust headers $work/gone are gone"
fits nvcc-gone              cuda    "${ok/$nvidia/$work/gone/nvcc}" \
  "CUDACXX=$debian" \
  "its nvcc $work/gone/nvcc is gone; it is made with $debian now"
fits another-toolkit        cuda    "$ok"                        "CUDACXX=$debian" \
  "it was made with the nvcc $nvidia, and the toolkit found now is $debian"
fits host-code-keeps-its-tree default "${ok/=cuda/=default} SORTDEMO_CUDA=0" \
  "CUDACXX=$debian" ""

finish
