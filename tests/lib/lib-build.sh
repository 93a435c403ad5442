# shellcheck shell=bash
# SPDX-License-Identifier: MIT
# Builds of the tests' own for the tests that make them: a configure step
# with the tree under test's compiler and target, the Thrust headers that
# an nvcc includes, and an install held to the documents. Sourced after
# test-lib.sh.
# The framework's variables ($work, $source_dir and the rest) are set by
# test-lib.sh, which is sourced first.
# shellcheck disable=SC2154

# configure TREE [CMD...] -- [CMAKE_OPTION...]: configures the project, as
# run does, in the build tree $work/TREE (new at its first configure step,
# kept for the next) with the build's C++ compiler and no host compiler for
# nvcc but one that CMD names (the tree under test may have one, through
# CUDAHOSTCXX). CMD, where given, starts cmake (such as env VAR=VALUE).
configure() {
  local usage="configure TREE [CMD...] -- [CMAKE_OPTION...]"
  (($# > 1)) || misused "$usage"
  local tree=$1 starter=()
  shift
  while (($# > 0)) && [[ $1 != -- ]]; do
    starter+=("$1")
    shift
  done
  (($# > 0)) || misused "$usage"
  shift
  run env -u CUDAHOSTCXX "${starter[@]}" "$SORTDEMO_CMAKE" -S "$source_dir" \
    -B "$work/$tree" -DCMAKE_CXX_COMPILER="$SORTDEMO_CXX_COMPILER" \
    "${same_target[@]}" "$@"
}

# nvcc_thrust_headers NVCC: sets $nvcc_headers to the real path of the
# directory whose thrust/ headers NVCC includes, as its own dependency list
# (nvcc -M) names them; ends the test as failed where it names none.
nvcc_thrust_headers() {
  (($# == 1)) || misused "nvcc_thrust_headers NVCC"
  local header
  printf '#include <thrust/version.h>\n' >"$work/includes-thrust.cu"
  set_up "asking nvcc which Thrust it includes" \
    "$1" -x cu -M "$work/includes-thrust.cu"
  header=$(grep -o '[^ ]*/thrust/version\.h' "$work/set-up.out" || true)
  header=${header%%$'\n'*}
  if [[ -z $header ]]; then
    set_up_failed "'$1 -M' names no thrust/version.h:" "$work/set-up.out"
  fi
  # shellcheck disable=SC2034 # read by the scripts that call this
  nvcc_headers=$(readlink -f "$(dirname "$(dirname "$header")")")
}

# documented_object_dir: sets $object_dir to where the README and
# BUILDING.md say that an install puts main.o below its prefix, for the
# tree under test: lib/sortdemo, or with the prefix /usr the target's
# multiarch library directory, lib/<multiarch>/sortdemo, as the compiler
# names that directory. Held to that, not to the build's own record of it.
documented_object_dir() {
  object_dir=lib/sortdemo
  if [[ ${SORTDEMO_INSTALL_PREFIX:-} == /usr ]]; then
    set_up "asking the compiler for its multiarch name" \
      "$SORTDEMO_CXX_COMPILER" "${target_arguments[@]}" -print-multiarch
    object_dir=lib/$(<"$work/set-up.out")/sortdemo
  fi
}

# expect_installed CASE ROOT: checks that the prefix ROOT holds, where the
# documents say and with Debian's modes, the program (0755), the object
# module, the compressed manual page, the copyright file and the
# changelog (0644), and that the program there writes the report.
expect_installed() {
  (($# == 2)) || misused "expect_installed CASE ROOT"
  local name=$1 root=$2 file mode want
  documented_object_dir
  for file in bin/sortdemo "$object_dir/main.o" \
    share/man/man1/sortdemo.1.gz share/doc/sortdemo/copyright \
    share/doc/sortdemo/changelog.gz; do
    want=0644
    if [[ $file == bin/* ]]; then
      want=0755
    fi
    if [[ ! -f $root/$file ]]; then
      fail_case "$name" "$file is missing"
    elif mode=$(stat --format=%04a -- "$root/$file") && [[ $mode != "$want" ]]
    then
      fail_case "$name" "$file has the mode $mode, expected $want"
    fi
  done
  if [[ -x $root/bin/sortdemo ]]; then
    run "${launcher[@]}" "$root/bin/sortdemo"
    expect "$name" 0 "$expected_report" "$nothing"
  fi
}
