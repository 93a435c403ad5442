#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Time limit: 60 s (its longest run seen on 2 cores: 0.1 s)
# Presets: a configuration is four presets of one name in CMakePresets.json
# (configure, build, test and workflow), so every configure preset that
# cmake offers has the other three, and no build, test or workflow preset
# stands without its configure preset. The test command's own list of the
# configurations, which it reads from the file before cmake is installed,
# is cmake's list of workflow presets, in the same order. BUILDING.md names
# every package that a configuration needs (data/configuration-packages.txt)
# on each supported release, a cross toolchain by its name or by the
# example's (cross-arm64's).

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

source "$source_dir/lib/configuration-packages.sh"
run true
claim_run building-names-each-configurations-packages
while read -r configuration; do
  for release in $(debian_releases supported name); do
    for package in $(configuration_packages "$configuration" "$release"); do
      # A cross toolchain by its own name, or by the example's (arm64).
      arch=${configuration#cross-}
      example=$package
      if [[ $configuration == cross-* ]]; then
        example=${package//$arch/arm64}
      fi
      if ! grep -F -e "\`$package\`" -e "\`$example\`" \
        "$source_dir/BUILDING.md" >/dev/null; then
        fail_case building-names-each-configurations-packages "BUILDING.md \
does not name $package, which $configuration needs on Debian $release"
      fi
    done
  done
done <"$work/workflow"
((failures > 0)) || echo "ok   building-names-each-configurations-packages"

finish
