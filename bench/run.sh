#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Benchmark: counts, with valgrind's callgrind, the instructions of a
# whole run of sortdemo and of its main, as the configurations build it
# (the default program, also in the self-contained linkage that the build
# did not choose, so that the choice shows; memcheck's dynamically linked
# one; and where there is a CUDA toolkit, the build with its Thrust and the
# CUDA build), beside comparison programs in each linkage: a floor
# (bench/floor.c, one write(2) of the report from a C program, the least a
# program can do; the cheaper of its -static and -static-pie builds is
# "the floor") and a reference (bench/std_sort_reference.cpp, the report
# made with the standard library's sorts). Each program must write the
# report; each runs in an empty environment (env -i), as start-up scans
# the environment, and instruction counts repeat exactly, whatever else
# the machine does, where wall time would not. It prints one table (the
# ratios to the floor and to the reference of the same linkage, the peak
# resident memory, the size), then names each program that it could not
# build or run, with the reason, and then fails. What it builds itself
# goes into a directory of the run's own below the trees' build/bench,
# removed when the run succeeds and kept, with its build log, when it
# fails. With --check it also holds the figures to the bounds below, each
# check naming the bound it used. bench/README.md says what it found.
#
# usage: bench/run.sh [--check] [CONFIGURATION...]
#   --check        also fail when a figure exceeds its bound, naming the
#                  figure, its value, its bound, and the compiler, Thrust
#                  release and C library of the program measured
#   CONFIGURATION  measure only the programs of these configurations (the
#                  test command names those it built); without one, every
#                  configuration that the benchmark measures
# With --check, where no bound was checked (none of the configurations
# named has one), it exits with status 77 after saying so: it checked
# nothing. The trees are where lib/build-tree.sh says.

set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
report="$root/tests/program/expected_report.txt"

# ---- Bounds ----

# The default program's whole run less the floor's (its own work: main, and
# the C++ runtime's start and exit), by the architecture (dpkg's name) and
# the linkage that the build chose (cmake/linkage.cmake says why each
# starts as it does). The difference, not the ratio, is bounded: the floor
# is the C library's start, which differs by processor family (on x86-64
# it probes the caches, which arm64 does not), while the program's own
# work differs less. Its instructions inside main (the three sorts and the
# report's formatted writes), with Debian's Thrust, by architecture. The
# CUDA build's whole run less the dynamically linked floor's (the C start
# it is built on), by architecture and the CUDA release that compiled it,
# as each toolkit's build costs its own. Measured on fresh machines on
# 2027-01-02 (over the floor, inside main):
#   amd64    -static 40,344 (12), -static-pie 44,187 (13) and 41,675
#            (unstable); inside main 40,137 (12), 39,885 (13), 37,747
#   arm64    -static-pie 41,642 (13); inside main 37,741 (13) (its
#            -static and inside-main bounds are amd64's)
#   i386     -static-pie 48,947, inside main 43,017 (13)
#   armhf    -static 38,457, inside main 38,401 (13)
#   ppc64el  -static 38,436, inside main 38,350 (12)
#   s390x    -static 63,269, inside main 63,620 (12, big-endian)
#   CUDA     on amd64, 11.8 (Debian's) 152,916 on 12; 12.4 (Debian's)
#            154,176 on 13 and 159,849 on unstable; 13.0 (NVIDIA's)
#            240,557 on 12 and 236,648 on 13; on ppc64el, 11.8 241,415
#            on 12 (of 2026-12-25, before the report's close was added)
# armel, riscv64 and mips64el have no valgrind that runs, so no figures.
# Each bound leaves about 2% above the largest figure measured when it was
# set, so that a regression fails. A figure that has no bound here, on an
# architecture or with a toolkit not measured, is shown and not checked,
# and the run says so.
# shellcheck disable=SC2034 # read through bounded's name reference
declare -A max_default_over_floor=(
  [amd64/static]=41200 [amd64/static-pie]=45100
  [arm64/static]=41200 [arm64/static-pie]=42500
  [i386/static-pie]=50000 [armhf/static]=39300 [ppc64el/static]=39300
  [s390x/static]=64600
)
# shellcheck disable=SC2034
declare -A max_default_in_main=([amd64]=41000 [arm64]=41000 [i386]=43900
  [armhf]=39200 [ppc64el]=39200 [s390x]=64900)
# shellcheck disable=SC2034
declare -A max_cuda_over_dynamic_floor=([amd64/11.8]=156000
  [amd64/12.4]=163100 [amd64/13.0]=245400 [ppc64el/11.8]=246300)

architecture=$(dpkg --print-architecture 2>/dev/null || uname -m)

check=false
if [[ ${1:-} == --check ]]; then
  check=true
  shift
fi
for argument in "$@"; do
  if [[ $argument == -* ]]; then
    echo "usage: bench/run.sh [--check] [CONFIGURATION...]" >&2
    exit 2
  fi
done
# is_measured PRESET: whether the preset's program is measured: every one
# where no configuration is named.
named=" $* "
is_measured() {
  [[ -z ${named// /} || $named == *" $1 "* ]]
}

# The measuring tools: valgrind for the instruction counts, GNU time for
# the peak memory.
for tool in valgrind /usr/bin/time; do
  if ! "$tool" --version >/dev/null 2>&1; then
    echo "bench: $tool is missing (no $tool that runs);" \
      "scripts/install-deps.sh test installs it" >&2
    exit 1
  fi
done
valgrind=$(command -v valgrind)

# The CUDA toolkit, found as the test command and the build find it; and
# where the configurations' trees are.
source lib/find-cuda-toolkit.sh
source lib/build-tree.sh

# Everything of this run's own, its comparison programs' trees included,
# goes into a directory of its own, so that two runs at once share nothing;
# it is removed when the run succeeds and kept, with its build log, when it
# fails.
mkdir -p "$build_root/bench"
out=$(mktemp -d "$build_root/bench/run-XXXXXX")
log="$out/build.log"
: >"$log"
trap 'if (($? == 0)); then rm -rf "$out"; else
  echo "bench: the files of this run are in $out" >&2; fi' EXIT

# What could not be measured, one line each: "name: reason". The benchmark
# measures everything else, prints its table, then names these and fails.
unmeasured=()

# logged CMD...: runs CMD with its output in the build log; on failure
# says on standard error which command failed, and returns its status.
logged() {
  local command_status=0
  "$@" >>"$log" 2>&1 || command_status=$?
  if ((command_status != 0)); then
    echo "'$*' failed with status $command_status (see $log)" >&2
  fi
  return "$command_status"
}

# build_target TREE TARGET CONFIGURE_ARG...: brings TARGET in the build
# tree TREE up to date, configuring the tree with cmake CONFIGURE_ARG...
# first if it is not configured; on failure says why on standard error.
build_target() {
  local tree=$1 target=$2
  shift 2
  if [[ ! -f $tree/CMakeCache.txt ]]; then
    logged cmake "$@" || return 1
  fi
  logged cmake --build "$tree" --target "$target"
}

# instructions SCOPE PROGRAM [VAR=VALUE...]: instructions that callgrind
# counts in one run of PROGRAM in an environment of those settings alone:
# the whole run for SCOPE "run", only what runs inside main for "main", on
# standard output; on failure says why on standard error.
instructions() {
  local scope=$1 program=$2 count
  shift 2
  local options=(--tool=callgrind --callgrind-out-file=/dev/null
    --log-file="$out/callgrind.log")
  if [[ $scope == main ]]; then
    options+=(--toggle-collect=main)
  fi
  if ! env -i "$@" "$valgrind" "${options[@]}" "$program" >/dev/null; then
    echo "callgrind could not measure it (see $out/callgrind.log)" >&2
    return 1
  fi
  count=$(sed -n 's/.*Collected : \([0-9]*\).*/\1/p' "$out/callgrind.log")
  if [[ -z $count ]]; then
    echo "callgrind gave no count (see $out/callgrind.log)" >&2
    return 1
  fi
  echo "$count"
}

# What every measured run finds in its environment, which is otherwise
# empty. callgrind counts a string instruction once for each element it
# stores, so a memset that glibc's x86-64 code does with "rep stosb" (from
# 2 KiB up, by default) counts once a byte: an 8 KiB memset, such as GCC
# 16's zeroing of the radix sort's histogram, adds over 8,000 instructions
# that a processor runs in a few hundred cycles. Past this threshold glibc
# stays on its vector loop, which callgrind counts as it runs; other
# architectures ignore the tunable. Every program, the floors too, runs
# with it, so its parsing (about 3,000 instructions of a start) cancels
# out of every figure over a floor.
measured_environment=(GLIBC_TUNABLES=glibc.cpu.x86_rep_stosb_threshold=1048576)

rows=()
declare -A whole=() in_main=()

# measure NAME LINKAGE PROGRAM: checks that PROGRAM writes the report, then
# measures it once, its whole run and its main, and keeps a table row; what
# goes wrong goes to $unmeasured.
measure() {
  local name=$1 linkage=$2 program=$3 rss size run_count main_count
  if [[ ! -x $program ]]; then
    unmeasured+=("$name: $program was not built")
    return
  fi
  if ! env -i "$program" >"$out/report.txt" ||
    ! cmp -s "$out/report.txt" "$report"; then
    unmeasured+=("$name: $program does not write the expected report")
    return
  fi
  if ! run_count=$(instructions run "$program" \
    "${measured_environment[@]}" 2>"$out/why") ||
    ! main_count=$(instructions main "$program" \
      "${measured_environment[@]}" 2>"$out/why"); then
    unmeasured+=("$name: $(<"$out/why")")
    return
  fi
  whole[$name]=$run_count
  in_main[$name]=$main_count
  rss=$(env -i /usr/bin/time -f %M "$program" 2>&1 >/dev/null)
  size=$(stat -c %s "$program")
  rows+=("$name|$linkage|$run_count|$main_count|$rss|$size")
}

# tree_fact TREE NAME: what the build in TREE says of NAME in its facts
# (lib/build-facts.sh), such as SORTDEMO_LINKAGE; fails where it says
# nothing.
source lib/build-facts.sh
tree_fact() {
  local -A facts=()
  read_build_facts "$1" facts && [[ -v facts[$2] ]] && echo "${facts[$2]}"
}

# measure_tree NAME TREE CONFIGURE_ARG...: builds sortdemo in TREE as
# build_target does, then measures it as measure does, with the linkage its
# build chose.
measure_tree() {
  local name=$1 tree=$2
  shift 2
  if ! build_target "$tree" sortdemo "$@" 2>"$out/why"; then
    unmeasured+=("$name: building $tree: $(<"$out/why")")
    return
  fi
  measure "$name" "$(tree_fact "$tree" SORTDEMO_LINKAGE)" \
    "$(tree_fact "$tree" SORTDEMO_PROGRAM)"
}

# measure_preset NAME PRESET: measure_tree on the configure preset's tree.
measure_preset() {
  measure_tree "$1" "$build_root/$2" --preset "$2"
}

# measure_linked NAME LINKAGE: measure_tree on a tree of the benchmark's own
# that links the default program with SORTDEMO_STATIC_LINKAGE=LINKAGE, a
# release build as the default preset's, whatever CMAKE_BUILD_TYPE the
# environment gives new trees.
measure_linked() {
  local tree=$out/default-$2
  measure_tree "$1" "$tree" -S "$root" -B "$tree" -DBUILD_TESTING=OFF \
    -DCMAKE_BUILD_TYPE=Release -DSORTDEMO_STATIC_LINKAGE="$2"
}

# ratio A B: A / B with two decimals, or "-" where either is missing.
ratio() {
  if [[ -z $1 || -z $2 ]]; then
    echo "-"
    return
  fi
  awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'
}

# ---- Build and measure ----

# The linkages that this toolchain links (bench/CMakeLists.txt lists them):
# a program of another one is not measured, which the run says.
comparison="$out/comparison"
linkages=""
if build_target "$comparison" all -S "$root/bench" -B "$comparison" \
  -DCMAKE_BUILD_TYPE=Release 2>"$out/why"; then
  linkages=" $(tr '\n' ' ' <"$comparison/linkages.txt") "
  for linkage in static static-pie dynamic static-cxx; do
    if [[ $linkages != *" $linkage "* ]]; then
      echo "bench: this toolchain cannot link -$linkage, so no program" \
        "of that linkage is measured"
      continue
    fi
    if [[ $linkage != static-cxx ]]; then
      measure "floor/$linkage" "$linkage" "$comparison/floor_$linkage"
    fi
    measure "std_sort_reference/$linkage" "$linkage" \
      "$comparison/std_sort_reference_$linkage"
  done
else
  unmeasured+=("the comparison programs: $(<"$out/why")")
fi

# The default program, and in the self-contained linkage that the build did
# not choose, so that the choice can be seen.
default_linkage=""
if is_measured default; then
  measure_preset default default
  default_linkage=$(tree_fact "$build_root/default" SORTDEMO_LINKAGE \
    2>/dev/null || true)
  case $default_linkage in
  static)
    if [[ $linkages == *" static-pie "* ]]; then
      measure_linked default/static-pie static-pie
    fi
    ;;
  static-pie) measure_linked default/static static ;;
  esac
fi
# The memcheck configuration's program is the dynamically linked release
# build; its tests run under valgrind, the program itself is the same.
if is_measured memcheck; then
  measure_preset dynamic memcheck
fi
if [[ -n $no_cuda_reason ]]; then
  echo "bench: the builds with the CUDA toolkit are not measured:" \
    "$no_cuda_reason"
else
  if is_measured gcc-thrust-cuda-toolkit; then
    measure_preset thrust-cuda-toolkit gcc-thrust-cuda-toolkit
  fi
  if is_measured cuda; then
    measure_preset cuda cuda
  fi
fi

# ---- Table ----

# The floor is the cheaper of the two self-contained starts.
floor=""
for linkage in static static-pie; do
  count=${whole[floor/$linkage]:-}
  if [[ -n $count ]] && { [[ -z $floor ]] || ((count < floor)); }; then
    floor=$count
  fi
done
# The processor: its model name where the kernel gives one (x86-64), else
# the architecture.
processor=$(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo)
processor=${processor%%$'\n'*}
echo "$(date -u +%Y-%m-%d), $(nproc) x ${processor:-$(uname -m)}, every" \
  "program in an empty environment"
format='| %-29s | %-10s | %12s | %9s | %7s | %7s | %8s | %8s |\n'
# shellcheck disable=SC2059 # the format is this script's own
printf "$format" program linkage instructions "in main" "x floor" "x std" \
  "peak KiB" "size KiB"
echo "|-------------------------------|------------|-------------:|----------:|--------:|--------:|---------:|---------:|"
for row in "${rows[@]}"; do
  IFS='|' read -r name linkage total main rss size <<<"$row"
  # shellcheck disable=SC2059
  printf "$format" "$name" "$linkage" "$total" "$main" \
    "$(ratio "$total" "$floor")" \
    "$(ratio "$total" "${whole[std_sort_reference/$linkage]:-}")" \
    "$rss" "$((size / 1024))"
done
echo "x floor: whole-run instructions over the floor's (the cheaper floor); x std:"
echo "over the standard-library reference's of the same linkage. static-cxx: the C++"
echo "runtime linked in, the C library shared. bench/README.md says what each"
echo "program and column is, and what the bounds are."

failed=0
for line in "${unmeasured[@]}"; do
  echo "bench: not measured: $line" >&2
  failed=1
done

# ---- Check ----

if ! $check; then
  exit "$failed"
fi

# built_with PRESET: what the preset's program was built with, since a
# figure depends on the compiler, the C library and the Thrust release as
# well as on the program; and its build type where it is not Release, the
# one that the bounds hold for.
built_with() {
  local -A facts=()
  local libc build_type=""
  read_build_facts "$build_root/$1" facts || true
  libc=$(getconf GNU_LIBC_VERSION 2>/dev/null || true)
  if [[ ${facts[SORTDEMO_BUILD_TYPE]:-} != Release ]]; then
    build_type=", a ${facts[SORTDEMO_BUILD_TYPE]:-an unknown} build, not the \
Release build that the bounds hold for"
  fi
  echo "$1 is compiled by" \
    "${facts[SORTDEMO_MAIN_COMPILER]:-an unknown compiler} with Thrust" \
    "${facts[SORTDEMO_THRUST_VERSION]:-of an unknown release} from" \
    "${facts[SORTDEMO_THRUST_DIR]:-?}, against ${libc:-an unknown C" \
    "library}$build_type"
}

# within PRESET FIGURE VALUE BOUND: says whether VALUE, measured on the
# preset's program, is at most BOUND, and counts the check.
checked=0
within() {
  local preset=$1 figure=$2 value=$3 bound=$4
  if [[ -z $value || $value == - ]]; then
    echo "bench: $figure is not checked, as it was not measured" >&2
    return
  fi
  checked=$((checked + 1))
  if awk -v v="$value" -v b="$bound" 'BEGIN { exit !(v <= b) }'; then
    echo "bench: ok: $figure is $value, within $bound"
  else
    echo "bench: $figure is $value, over its bound of $bound" \
      "($(built_with "$preset"))" >&2
    failed=1
  fi
}

# bounded FIGURE VALUE KEY BOUNDS_ARRAY PRESET: holds VALUE to the bound of
# KEY in the named array, or says that there is none.
bounded() {
  local figure=$1 value=$2 key=$3 preset=$5
  local -n bounds=$4
  if [[ -n ${bounds[$key]:-} ]]; then
    within "$preset" "$figure (the bound for $key)" "$value" "${bounds[$key]}"
  else
    echo "bench: $figure is ${value:-not measured}; there is no bound for" \
      "$key, so it is not checked"
  fi
}

if ! is_measured default; then
  echo "bench: the default program's bounds are not checked: its" \
    "configuration was not named"
elif [[ -z $default_linkage ]]; then
  echo "bench: the default program's whole run over the floor is not" \
    "checked, as its build gave no linkage" >&2
  failed=1
else
  over_floor=""
  if [[ -n ${whole[default]:-} && -n $floor ]]; then
    over_floor=$((whole[default] - floor))
  fi
  bounded "the default program's whole run over the floor" "$over_floor" \
    "$architecture/$default_linkage" max_default_over_floor default
  bounded "the default program's instructions inside main" \
    "${in_main[default]:-}" "$architecture" max_default_in_main default
fi
if ! is_measured cuda; then
  echo "bench: the CUDA build's bound is not checked: its configuration" \
    "was not named"
elif [[ -n $no_cuda_reason ]]; then
  echo "bench: the CUDA build's bound is not checked: $no_cuda_reason"
else
  # The toolkit's release, from what compiled main.o ("nvcc 13.0.88 with
  # ..."): its major and minor numbers.
  cuda_release=$(tree_fact "$build_root/cuda" SORTDEMO_MAIN_COMPILER || true)
  cuda_release=$(sed -n 's/^nvcc \([0-9]*\.[0-9]*\).*/\1/p' <<<"$cuda_release")
  over_floor=""
  if [[ -n ${whole[cuda]:-} && -n ${whole[floor/dynamic]:-} ]]; then
    over_floor=$((whole[cuda] - whole[floor/dynamic]))
  fi
  bounded "the CUDA build's whole run over the dynamic floor" \
    "$over_floor" "$architecture/${cuda_release:-an unknown CUDA release}" \
    max_cuda_over_dynamic_floor cuda
fi
if ((failed == 0 && checked == 0)); then
  echo "bench: no bound was checked: only the default and cuda" \
    "configurations' programs have bounds, and none of them was measured" \
    "with a bound for this machine"
  exit 77
fi
exit "$failed"
