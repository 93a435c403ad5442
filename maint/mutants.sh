#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Plants each fault of a table of mutants (data/mutants.txt) in a
# scratch clone of HEAD, one at a time, builds the mutant's configuration
# there and runs the tests that should catch it, and lists each mutant as
# killed (by the build or by the tests that failed) or SURVIVED, and a
# mutant whose sed script changed nothing as NOT PLANTED. A survivor is a
# fault that no test catches: a test is missing, or the mutant does not
# change what the program does (say why in the table's comment). It counts
# nothing and gates nothing; HACKING.md says when to run it.
#
# usage: maint/mutants.sh [NAME...]
#   NAME  run only these mutants of the table

set -euo pipefail
{
cd "$(dirname "${BASH_SOURCE[0]}")/.."
table=$PWD/data/mutants.txt
# A name the table has not is refused before anything is built.
for wanted in "$@"; do
  if ! awk -v name="$wanted" '$1 == name { found = 1 } END { exit !found }' \
    "$table"; then
    echo "mutants: no mutant '$wanted' in data/mutants.txt" \
      "(usage: maint/mutants.sh [NAME...])" >&2
    exit 2
  fi
done
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
git clone --quiet . "$scratch/sortdemo"
cd "$scratch/sortdemo"
export CMAKE_BUILD_PARALLEL_LEVEL=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}
export LC_ALL=C
if command -v ccache >/dev/null; then
  export CMAKE_CXX_COMPILER_LAUNCHER=${CMAKE_CXX_COMPILER_LAUNCHER:-ccache}
fi

survivors=()
while read -r name configuration tests file script; do
  if [[ -z $name || $name == \#* ]]; then
    continue
  fi
  if (($# > 0)) && [[ " $* " != *" $name "* ]]; then
    continue
  fi
  git checkout --quiet -- .
  sed -i -e "$script" "$file"
  if git diff --quiet -- "$file"; then
    echo "NOT PLANTED: $name ($file is unchanged by: $script)"
    continue
  fi
  log=$scratch/$name.log
  tree=build/$configuration
  if ! cmake --preset "$configuration" >"$log" 2>&1 ||
    ! cmake --build "$tree" >>"$log" 2>&1; then
    echo "killed: $name (by the build)"
    continue
  fi
  if ctest --test-dir "$tree" -R "$tests" >>"$log" 2>&1; then
    echo "SURVIVED: $name ($tests passed)"
    survivors+=("$name")
  else
    failed=$(sed -n 's/^[ \t]*[0-9]* - \([^ ]*\) .*/\1/p' "$log" | tr '\n' ' ')
    echo "killed: $name (by ${failed% })"
  fi
done <"$table"
git checkout --quiet -- .
echo "survivors: ${survivors[*]:-none}"
}
