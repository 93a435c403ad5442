#!/usr/bin/env bash
# Benchmark: counts the instructions of a whole run of sortdemo, and of its
# main, as the configurations build it, beside a floor (one write(2) of the
# report) and a standard-library reference, each in an empty environment,
# and prints one table. With --check it also holds the figures to the
# bounds below. HACKING.md says what it measures, why, and how to read it.
#
# usage: bench/run.sh [--check]
#   --check  also fail when a figure exceeds its bound, naming the figure,
#            its value, its bound and the Thrust release measured

set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
out="$root/build/bench"
report="$root/tests/expected_report.txt"

# ---- Bounds ----

# The default program, with Debian's Thrust 1.17: its whole run over the
# floor's and its instructions inside main (the three sorts and the report's
# formatted writes). The CUDA build's whole run, with the C++ runtime linked
# in. Each leaves a little room above the figure measured when it was set,
# so that a regression fails.
max_default_ratio=3.40
max_default_in_main=40500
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
  if ! env -i "$valgrind" "${options[@]}" "$program" >/dev/null; then
    echo "bench: callgrind could not measure $program; see" \
      "$out/callgrind.log" >&2
    exit 1
  fi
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

# thrust_of PRESET: which Thrust the preset's build tree was configured
# with, since the bounds hold for one release each.
thrust_of() {
  local cache=$root/build/$1/CMakeCache.txt release dir
  release=$(sed -n 's/^THRUST_VERSION:INTERNAL=//p' "$cache")
  dir=$(sed -n 's/^Thrust_DIR:PATH=//p' "$cache")
  echo "build/$1 uses Thrust ${release:-of an unknown release} from ${dir:-?}"
}

# within PRESET FIGURE VALUE BOUND: says whether VALUE, measured on the
# preset's program, is at most BOUND.
within() {
  local preset=$1 figure=$2 value=$3 bound=$4
  if awk -v v="$value" -v b="$bound" 'BEGIN { exit !(v <= b) }'; then
    echo "bench: ok: $figure is $value, within $bound"
  else
    echo "bench: $figure is $value, over its bound of $bound" \
      "($(thrust_of "$preset"))" >&2
    failed=1
  fi
}

within default "the default program's whole run (x floor)" \
  "$(ratio "${whole[default]}" "$floor")" "$max_default_ratio"
within default "the default program's instructions inside main" \
  "${in_main[default]}" "$max_default_in_main"
if [[ -z $no_cuda_reason ]]; then
  within cuda "the CUDA build's whole run (instructions)" "${whole[cuda]}" \
    "$max_cuda_whole"
else
  echo "bench: the CUDA build's bound is not checked: $no_cuda_reason"
fi
exit "$failed"
