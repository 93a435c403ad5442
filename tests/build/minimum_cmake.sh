#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Time limit: 60 s (its longest run seen on 2 cores: 0.1 s)
# The minimum CMake: it is set once, by cmake_minimum_required() in the top
# CMakeLists.txt, and each other place that depends on it says the same:
# the benchmark's own CMakeLists.txt, CMakePresets.json's
# cmakeMinimumRequired and its schema version (no newer than that CMake
# reads), the install code's cmake_policy(VERSION), and the build
# dependency of BUILDING.md's debian/control. Every supported release of
# data/debian-releases.txt has at least that CMake. A failure names the
# file that says otherwise.

source "$(dirname "${BASH_SOURCE[0]}")/../lib/test-lib.sh"
source "$(dirname "${BASH_SOURCE[0]}")/../lib/lib-sources.sh"
source "$source_dir/lib/debian-releases.sh"

minimum=$(sed -n 's/^cmake_minimum_required(VERSION \([0-9.]*\))$/\1/p' \
  "$source_dir/CMakeLists.txt")
if [[ ! $minimum =~ ^[0-9]+\.[0-9]+$ ]]; then
  set_up_failed "CMakeLists.txt has no cmake_minimum_required(VERSION X.Y)"
fi

# says CASE FILE VALUE: FILE gives VALUE where the minimum is asked.
says() {
  if [[ $3 == "$minimum" ]]; then
    echo "ok   $1"
  else
    fail_case "$1" "$2 says '${3:-nothing}', not the minimum CMake $minimum"
  fi
}
says bench-minimum bench/CMakeLists.txt "$(sed -n \
  's/^cmake_minimum_required(VERSION \([0-9.]*\))$/\1/p' \
  "$source_dir/bench/CMakeLists.txt")"
says presets-minimum CMakePresets.json "$(sed -n \
  's/.*"cmakeMinimumRequired": {"major": \([0-9]*\), "minor": \([0-9]*\).*/\1.\2/p' \
  "$source_dir/CMakePresets.json")"
says install-policy cmake/install.cmake "$(sed -n \
  's/^ *cmake_policy(VERSION \([0-9.]*\))$/\1/p' \
  "$source_dir/cmake/install.cmake")"
document_block debian/control BUILDING.md
says packagers-build-depends "BUILDING.md's debian/control" "$(sed -n \
  's/.*[ ,]cmake (>= \([0-9.]*\)).*/\1/p' "$work/block-debian-control")"

# The presets' schema: each CMake release reads the versions up to its
# own (CMake's cmake-presets manual).
schema=$(sed -n 's/^  "version": \([0-9]*\),$/\1/p' \
  "$source_dir/CMakePresets.json")
readable=$(awk -v minimum="$minimum" 'BEGIN {
    n = split("3.19:1 3.20:2 3.21:3 3.23:4 3.24:5 3.25:6 3.27:7 3.28:8 \
3.30:9 3.31:10", table, " ")
    split(minimum, m, ".")
    for (i = 1; i <= n; i++) {
      split(table[i], entry, ":"); split(entry[1], v, ".")
      if (v[1] < m[1] || (v[1] == m[1] && v[2] <= m[2])) best = entry[2]
    }
    print best + 0 }')
if [[ -n $schema ]] && ((schema <= readable)); then
  echo "ok   presets-schema"
else
  fail_case presets-schema "CMakePresets.json's version ${schema:-(none)} is \
newer than CMake $minimum reads ($readable)"
fi

# Every supported release's CMake (data/debian-releases.txt, which the
# README's table shows) is the minimum or newer, so none of them lacks it.
set_up "reading the releases' CMake" debian_releases supported name cmake
older=$(awk -F'\t' -v minimum="$minimum" '{
    split($2, c, "."); split(minimum, m, ".")
    if (c[1] < m[1] || (c[1] == m[1] && c[2] < m[2])) print $1 "(" $2 ")"
  }' "$work/set-up.out")
if [[ ! -s $work/set-up.out ]]; then
  set_up_failed "data/debian-releases.txt has no supported release"
elif [[ -n $older ]]; then
  fail_case releases-have-the-minimum "data/debian-releases.txt lists \
releases whose CMake is older than $minimum: $older"
else
  echo "ok   releases-have-the-minimum"
fi

finish
