#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Time limit: 120 s (its longest run seen on 2 cores: 10.6 s)
# Generators: with a multi-configuration generator (Ninja Multi-Config), the
# project generates, builds its Release build type, passes that
# build type's report, install and package tests, and cpack -C Release
# packages a program that writes the report; the default build type
# that cmake --build builds is Release too. (Every other test runs in a
# single-configuration tree.) A tree made with one generator and asked for
# another by the scripts is made anew, and plain Ninja builds the program.

source "$(dirname "${BASH_SOURCE[0]}")/../lib/test-lib.sh"
require ninja dpkg-deb
cmake=${SORTDEMO_CMAKE:-cmake}
ctest=$(dirname "$cmake")/ctest
cpack=${SORTDEMO_CPACK:-cpack}
tree=$work/multi

set_up "configuring with Ninja Multi-Config" "$cmake" -S "$source_dir" \
  -B "$tree" -G "Ninja Multi-Config"
set_up "building its default build type" "$cmake" --build "$tree" \
  --target sortdemo
if [[ -x $tree/Release/sortdemo ]]; then
  echo "ok   default-build-type-is-release"
else
  fail_case default-build-type-is-release "cmake --build made no \
Release/sortdemo"
fi

set_up "building Release" "$cmake" --build "$tree" --config Release
run "$ctest" --test-dir "$tree" -C Release --output-on-failure \
  -R '^(report|install|package)$'
expect_message release-tests-pass 0 "100% tests passed, 0 tests failed out \
of 3"

mkdir -p "$work/package"
set_up "packaging Release" "$cpack" -G DEB -C Release -B "$work/package" \
  --config "$tree/CPackConfig.cmake"
packages=("$work"/package/sortdemo_*.deb)
if [[ ! -f ${packages[0]} ]]; then
  set_up_failed "cpack made no sortdemo_*.deb:" "$work/set-up.out"
fi
set_up "unpacking the package" dpkg-deb --extract "${packages[0]}" \
  "$work/root"
run "$work/root/usr/bin/sortdemo"
expect packaged-program-writes-the-report 0 "$expected_report" "$nothing"

# A tree that the scripts find made with another generator than the one
# CMAKE_GENERATOR asks for is removed, so that none of the old generator's
# files (its program, main.o) is left beside the new one's; then plain
# Ninja builds the program.
switch=$work/switch
set_up "configuring with Unix Makefiles" "$cmake" -S "$source_dir" \
  -B "$switch" -G "Unix Makefiles" -DBUILD_TESTING=OFF
set_up "building with Unix Makefiles" "$cmake" --build "$switch" \
  --target sortdemo
SORTDEMO_BUILD_PREFIX=$work/prefix
source "$source_dir/lib/build-tree.sh"
preset=$(sed -n 's/^SORTDEMO_PRESET=//p' "$switch/build-facts.txt")
CMAKE_GENERATOR=Ninja fit_tree "$switch" "$preset" >"$work/switch.out"
if [[ ! -e $switch ]] && grep -qx "sortdemo: making $switch anew: it was \
made with Unix Makefiles, and CMAKE_GENERATOR asks for Ninja" \
  "$work/switch.out"; then
  echo "ok   generator-change-makes-the-tree-anew"
else
  fail_case generator-change-makes-the-tree-anew "the tree made with Unix \
Makefiles was not removed for Ninja, saying so; it said:"
  cat "$work/switch.out"
fi
set_up "configuring with Ninja" "$cmake" -S "$source_dir" -B "$switch" \
  -G Ninja -DBUILD_TESTING=OFF
set_up "building with Ninja" "$cmake" --build "$switch" --target sortdemo
run "$switch/sortdemo"
expect ninja-program-writes-the-report 0 "$expected_report" "$nothing"

finish
