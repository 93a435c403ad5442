#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Presets: a configuration is four presets of one name in CMakePresets.json
# (configure, build, test and workflow), so every configure preset that
# cmake offers has the other three, and no build, test or workflow preset
# stands without its configure preset. The test command's own list of the
# configurations, which it reads from the file before cmake is installed,
# is cmake's list of workflow presets, in the same order.

source "$(dirname "${BASH_SOURCE[0]}")/../lib/test-lib.sh"
cmake=${SORTDEMO_CMAKE:-cmake}

# presets KIND: the names of the presets of that kind that cmake lists, one
# a line, in $work/KIND: of CMakePresets.json alone, in a directory of its
# own, as a maintainer's CMakeUserPresets.json beside it is no part of the
# project's configurations.
mkdir -p "$work/presets"
cp "$source_dir/CMakePresets.json" "$work/presets/"
presets() {
  set_up "listing the $1 presets" "$cmake" -S "$work/presets" \
    --list-presets="$1"
  sed -n 's/^  "\([^"]*\)".*/\1/p' "$work/set-up.out" >"$work/$1"
  if [[ ! -s $work/$1 ]]; then
    set_up_failed "cmake lists no $1 preset:" "$work/set-up.out"
  fi
}
for kind in configure build test workflow; do
  presets "$kind"
done
sort "$work/configure" >"$work/configure.sorted"
for kind in build test workflow; do
  sort "$work/$kind" >"$work/$kind.sorted"
  if cmp -s "$work/configure.sorted" "$work/$kind.sorted"; then
    echo "ok   each-configuration-has-a-$kind-preset"
  else
    fail_case "each-configuration-has-a-$kind-preset" "the $kind presets \
are not the configure presets:"
    show_difference "preset names" "$work/configure.sorted" \
      "$work/$kind.sorted"
  fi
done

run "$source_dir/scripts/test.sh" --list
expect test-command-lists-the-workflows 0 "$work/workflow" ""

finish
