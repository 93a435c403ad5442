# shellcheck shell=bash
# SPDX-License-Identifier: MIT
# Reads a build tree's facts (build-facts.txt, one NAME=VALUE a line, which
# cmake/build_facts.cmake writes), for the scripts that source this file:
# the test helpers and the benchmark. Sourced, not run.

# read_build_facts TREE|FILE ARRAY: fills the associative array named ARRAY
# with the facts of the build in TREE (of its default configuration, in a
# multi-configuration tree), or of the facts file FILE; returns 1 where
# there is no such file.
read_build_facts() {
  local -n facts_of_tree=$2
  local line file=$1
  if [[ -d $file ]]; then
    file=$file/build-facts.txt
  fi
  if [[ ! -f $file ]]; then
    return 1
  fi
  while IFS= read -r line; do
    if [[ $line == SORTDEMO_*=* ]]; then
      # shellcheck disable=SC2034 # a name reference to the caller's array
      facts_of_tree[${line%%=*}]=${line#*=}
    fi
  done <"$file"
}
