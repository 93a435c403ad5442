#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Time limit: 60 s (its longest run seen on 2 cores: 4.4 s)
# Documents: the README names the project's version, its two commands
# answer --help with their usage, and the report that
# it shows, in the code block under its
# "Output" heading, is byte for byte the expected report, which the test
# report holds the program to. (The manual page is held to it by the test
# man_page, the benchmark's comparison programs by the benchmark.) The
# configure step's lines that BUILDING.md quotes, the Thrust and linkage
# lines of a default configure step and the CUDA build's toolkit line, are
# the lines a configure step prints, but for the versions, paths and the
# linkage's reason, which differ by machine.

source "$(dirname "${BASH_SOURCE[0]}")/../lib/test-lib.sh"
source "$(dirname "${BASH_SOURCE[0]}")/../lib/lib-sources.sh"

# The README's block of the report, under its "Output" heading.
document_block report README.md
cp "$work/block-report" "$work/readme-report"
if cmp -s "$expected_report" "$work/readme-report"; then
  echo "ok   readme-shows-the-report"
else
  fail_case readme-shows-the-report "README.md's Output block differs:"
  show_difference "report" "$expected_report" "$work/readme-report"
fi

# The README's version line names the project's version, and names the
# changelog's Unreleased section exactly where the changelog has one (as
# its reader gives the tree's version).
version=$(sed -n 's/^  VERSION \([0-9.]*\)$/\1/p' "$source_dir/CMakeLists.txt")
set_up "reading CHANGELOG.md" awk -v mode=facts -f \
  "$source_dir/lib/changelog.awk" "$source_dir/CHANGELOG.md"
if grep -q '^version=.*+unreleased$' "$work/set-up.out"; then
  version_line="This is sortdemo $version, with the changes since listed \
under \"Unreleased\" in"
else
  version_line="This is sortdemo $version; [CHANGELOG.md](CHANGELOG.md) says \
what"
fi
if [[ -n $version ]] && grep -qxF "$version_line" "$source_dir/README.md"
then
  echo "ok   readme-names-the-version"
else
  fail_case readme-names-the-version "README.md's first paragraph does not \
begin '$version_line'"
fi

# The trees that the documents' commands make by hand (cmake -B build/NAME)
# are none of the presets' trees (build/PRESET), which the test command
# would make anew, so that a user's own tree is never taken for one.
# shellcheck disable=SC2016 # the inner shell expands its own arguments
set_up "listing the configure presets" bash -c 'cd "$1" && "$2" \
  --list-presets' list "$source_dir" "${SORTDEMO_CMAKE:-cmake}"
presets=" $(sed -n 's/^ *"\([^"]*\)".*/\1/p' "$work/set-up.out" | tr '\n' ' ')"
if [[ $presets == " " ]]; then
  set_up_failed "cmake --list-presets named no preset:" "$work/set-up.out"
fi
hand_made=$(cat "$source_dir/README.md" "$source_dir/BUILDING.md" |
  grep -o -e '-B build/[A-Za-z0-9_.-]*' | sed 's|^-B build/||' | sort -u)
taken=""
for tree in $hand_made; do
  if [[ $presets == *" $tree "* ]]; then
    taken+=" build/$tree"
  fi
done
if [[ -z $hand_made ]]; then
  fail_case hand-made-trees-are-no-presets "README.md and BUILDING.md make \
no tree with -B build/NAME"
elif [[ -n $taken ]]; then
  fail_case hand-made-trees-are-no-presets "the documents make a preset's \
tree by hand:$taken"
else
  echo "ok   hand-made-trees-are-no-presets"
fi

# The README's two commands say their usage when asked, as it stands in
# their heads, and succeed.
for command in run test; do
  run "$source_dir/scripts/$command.sh" --help
  if ((status == 0)) &&
    [[ $(sed -n 1p "$work/out") == "usage: scripts/$command.sh "* ]]; then
    echo "ok   $command-help"
  else
    fail_case "$command-help" "scripts/$command.sh --help exited $status \
and wrote:"
    cat "$work/out" "$work/err"
  fi
done

# shape LINE: LINE with each word that holds a digit or a slash (versions,
# paths) as X, and a linkage's name as L.
shape() {
  # shellcheck disable=SC2016 # the backquotes are the documents', not commands
  sed -E -e 's#[^ ()`]*[0-9/][^ ()`]*#X#g' \
    -e 's#^(-- sortdemo: linked) -[a-z-]+$#\1 L#' <<<"$1"
}

# expect_quoted CASE QUOTED OUTPUT_FILE: some line of OUTPUT_FILE has the
# shape of the line QUOTED.
expect_quoted() {
  local name=$1 want line
  want=$(shape "$2")
  while IFS= read -r line; do
    if [[ $(shape "$line") == "$want" ]]; then
      echo "ok   $name"
      return
    fi
  done <"$3"
  fail_case "$name" "no line of the configure step has the shape of \
BUILDING.md's '$2' ($want); it printed:"
  grep 'sortdemo:' "$3" || true
}

cmake=${SORTDEMO_CMAKE:-cmake}
# BUILDING's blocks of what a configure step says: a default one's two
# lines, and the CUDA build's toolkit line.
document_block configure-lines BUILDING.md
cp "$work/block-configure-lines" "$work/quoted-1"
document_block cuda-configure-line BUILDING.md
cp "$work/block-cuda-configure-line" "$work/quoted-2"
mapfile -t quoted <"$work/quoted-1"
if ((${#quoted[@]} != 2)); then
  set_up_failed "BUILDING.md quotes not two configure lines:" "$work/quoted-1"
fi
set_up "configuring the default configuration" "$cmake" -S "$source_dir" \
  -B "$work/default" -DBUILD_TESTING=OFF
cp "$work/set-up.out" "$work/default.out"
expect_quoted building-quotes-the-thrust-line "${quoted[0]}" \
  "$work/default.out"
expect_quoted building-quotes-the-linkage-line "${quoted[1]}" \
  "$work/default.out"

cuda_line=$(cat "$work/quoted-2" 2>/dev/null || true)
if [[ $cuda_line != "-- sortdemo: CUDA toolkit in "* ]]; then
  set_up_failed "BUILDING.md quotes no CUDA toolkit line in a code block"
fi
source "$source_dir/lib/find-cuda-toolkit.sh"
if [[ -n $no_cuda_reason ]]; then
  skip_cases building-quotes-the-cuda-line "$no_cuda_reason"
else
  set_up "configuring the CUDA build" "$cmake" -S "$source_dir" \
    -B "$work/cuda" -DBUILD_TESTING=OFF -DSORTDEMO_CUDA=ON
  expect_quoted building-quotes-the-cuda-line "$cuda_line" "$work/set-up.out"
fi

finish
