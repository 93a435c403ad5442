#!/usr/bin/env bash
# Benchmark: measures a whole run of sortdemo as the configurations build it
# (the default program, the dynamically linked one, and where the CUDA
# toolkit is present the build with its Thrust and the CUDA build) beside two
# comparison programs: the standard-library reference, in each linkage, and
# the floor, a static program that writes the report with one write(2). It
# checks that each writes the report, then prints one table: instructions
# for the whole run and inside main (valgrind's callgrind: the same count on
# a busy machine), the ratios to the floor and to the reference of the same
# linkage, peak resident memory (GNU time) and binary size.
#
# Every program runs in an empty environment (env -i): a program's start-up
# scans the environment, about 550 instructions a variable, so the caller's
# environment would otherwise move every figure.
#
# sortdemo is measured in the build trees of the configure presets, which
# the test command's workflows have made by then; the benchmark brings each
# up to date (nothing to do after those workflows) and configures a missing
# one itself. Only the comparison programs are its own, in build/bench.
#
# usage: bench/run.sh [--check]
#   --check  also fail when a figure exceeds its bound (below), naming the
#            figure, its value and its bound

set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
out="$root/build/bench"
report="$root/tests/expected_report.txt"

# ---- Bounds ----

# The default program: today 3.35 x the floor and 39,990 instructions inside
# main (Thrust 1.17's three radix sorts and the report's formatted writes);
# the bounds leave a little room and catch a regression.
max_default_ratio=3.40
max_default_in_main=40500
# The CUDA build: about 400,000 with the C++ runtime linked in (the dynamic
# loader binding the C library, the iostream set-up that Thrust's CUDA
# system brings in, Thrust 3's sorts); a shared C++ runtime costs over two
# million.
max_cuda_whole=450000

check=false
case ${1:-} in
"") ;;
--check) check=true ;;
*)
  echo "usage: bench/run.sh [--check]" >&2
  exit 2
  ;;
esac

no_cuda_reason=$(scripts/check-cuda-toolkit.sh || true)

mkdir -p "$out"
log="$out/build.log"
: >"$log"

# logged CMD...: runs CMD with its output in the build log, and ends the
# benchmark, saying so, when it fails (also from inside a command
# substitution, where errexit does not reach).
logged() {
  "$@" >>"$log" 2>&1 || {
    echo "bench: '$*' failed; see $log" >&2
    exit 1
  }
}

# preset_program PRESET: brings sortdemo in the build tree of the configure
# preset PRESET up to date, configuring the tree first if it is missing,
# and prints the program's path.
preset_program() {
  local preset=$1
  if [[ ! -f $root/build/$preset/CMakeCache.txt ]]; then
    logged cmake --preset "$preset"
  fi
  logged cmake --build --preset "$preset" --target sortdemo
  echo "$root/build/$preset/sortdemo"
}

valgrind=$(command -v valgrind)

# instructions SCOPE PROGRAM: instructions that callgrind counts in one run
# of PROGRAM in an empty environment: the whole run for SCOPE "run", only
# what runs inside main for "main".
instructions() {
  local scope=$1 program=$2
  local options=(--tool=callgrind --callgrind-out-file=/dev/null
    --log-file="$out/callgrind.log")
  if [[ $scope == main ]]; then
    options+=(--toggle-collect=main)
  fi
  env -i "$valgrind" "${options[@]}" "$program" >/dev/null
  sed -n 's/.*Collected : \([0-9]*\).*/\1/p' "$out/callgrind.log"
}

rows=()
declare -A whole=() in_main=()

# measure NAME LINKAGE PROGRAM: checks that PROGRAM writes the report, then
# measures it and keeps a table row.
measure() {
  local name=$1 linkage=$2 program=$3
  if ! env -i "$program" >"$out/report.txt" ||
    ! cmp -s "$out/report.txt" "$report"; then
    echo "bench: $name does not write the expected report" >&2
    exit 1
  fi
  local rss size
  whole[$name]=$(instructions run "$program")
  in_main[$name]=$(instructions main "$program")
  rss=$(env -i /usr/bin/time -f %M "$program" 2>&1 >/dev/null)
  size=$(stat -c %s "$program")
  rows+=("$name|$linkage|${whole[$name]}|${in_main[$name]}|$rss|$size")
}

# ratio A B: A / B with two decimals.
ratio() {
  awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'
}

# ---- Build and measure ----

comparison="$out/comparison"
if [[ ! -f $comparison/CMakeCache.txt ]]; then
  logged cmake -S "$root/bench" -B "$comparison"
fi
logged cmake --build "$comparison"
measure floor static "$comparison/floor"
for linkage in static dynamic static-cxx; do
  measure "std_sort_reference/$linkage" "$linkage" \
    "$comparison/std_sort_reference_$linkage"
done

# The memcheck configuration's program is the dynamically linked release
# build; its tests run under valgrind, the program itself is the same.
measure default static "$(preset_program default)"
measure dynamic dynamic "$(preset_program memcheck)"
if [[ -z $no_cuda_reason ]]; then
  measure thrust-cuda-toolkit static "$(preset_program gcc-thrust-cuda-toolkit)"
  measure cuda static-cxx "$(preset_program cuda)"
else
  echo "bench: the builds with the CUDA toolkit are not measured:" \
    "$no_cuda_reason"
fi

# ---- Table ----

floor=${whole[floor]}
echo "$(date -u +%Y-%m-%d), $(nproc) x $(grep -m1 'model name' /proc/cpuinfo |
  sed 's/.*: //'), every program in an empty environment"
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
    "$(ratio "$total" "${whole[std_sort_reference/$linkage]}")" \
    "$rss" "$((size / 1024))"
done
echo "x floor: whole-run instructions over the floor's; x std: over the"
echo "standard-library reference's of the same linkage. static-cxx: the C++"
echo "runtime linked in, the C library shared."

# ---- Check ----

if ! $check; then
  exit 0
fi
failed=0

# within FIGURE VALUE BOUND: says whether VALUE is at most BOUND.
within() {
  local figure=$1 value=$2 bound=$3
  if awk -v v="$value" -v b="$bound" 'BEGIN { exit !(v <= b) }'; then
    echo "bench: ok: $figure is $value, within $bound"
  else
    echo "bench: $figure is $value, over its bound of $bound" >&2
    failed=1
  fi
}

within "the default program's whole run (x floor)" \
  "$(ratio "${whole[default]}" "$floor")" "$max_default_ratio"
within "the default program's instructions inside main" \
  "${in_main[default]}" "$max_default_in_main"
if [[ -z $no_cuda_reason ]]; then
  within "the CUDA build's whole run (instructions)" "${whole[cuda]}" \
    "$max_cuda_whole"
else
  echo "bench: the CUDA build's bound is not checked: $no_cuda_reason"
fi
exit "$failed"
