#!/usr/bin/env bash
# Benchmark: builds sortdemo in its default configuration and in the
# alternatives (dynamic linking, each Thrust release, the CUDA build where
# the toolkit is present), with two comparison programs (the standard-library
# reference and the floor, a static program that writes the report with one
# write(2)), and measures a whole run of each. It prints one table:
# instructions for the whole run and inside main (valgrind's callgrind, which
# counts the same on a busy machine), the ratios to the floor and to the
# reference of the same linkage, peak resident memory (GNU time), binary
# size and the build time of the program.
#
# Every program runs with the same environment, this script's own: start-up
# work in the C library grows with the environment, so the table says how
# many variables it had.
#
# usage: bench/run.sh [--check]
#   --check  also fail when the default program runs more than 2.0 times the
#            floor's instructions, and say by how much

set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
out="$root/build/bench"
report="$root/tests/expected_report.txt"
limit=2.0

check=false
case ${1:-} in
"") ;;
--check) check=true ;;
*)
  echo "usage: bench/run.sh [--check]" >&2
  exit 2
  ;;
esac

have_cuda=true
if ! "$root/scripts/check-cuda-toolkit.sh" >/dev/null; then
  have_cuda=false
fi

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

# seconds_of CMD...: runs CMD as logged does and prints how many seconds it
# took.
seconds_of() {
  local start end
  start=$(date +%s.%N)
  logged "$@"
  end=$(date +%s.%N)
  awk -v s="$start" -v e="$end" 'BEGIN { printf "%.1f", e - s }'
}

# build_sortdemo NAME CMAKE_OPTION...: configures sortdemo in build/bench/NAME
# and builds the program; prints the build time.
build_sortdemo() {
  local name=$1
  shift
  logged cmake -S "$root" -B "$out/$name" --fresh -DBUILD_TESTING=OFF "$@"
  seconds_of cmake --build "$out/$name" --target sortdemo
}

valgrind=$(command -v valgrind)

# instructions SCOPE PROGRAM [LAUNCHER...]: instructions that callgrind
# counts in one run of PROGRAM: the whole run for SCOPE "run", only what runs
# inside main for "main". LAUNCHER (such as env -i) starts the run if given.
instructions() {
  local scope=$1 program=$2
  shift 2
  local options=(--tool=callgrind --callgrind-out-file=/dev/null
    --log-file="$out/callgrind.log")
  if [[ $scope == main ]]; then
    options+=(--toggle-collect=main)
  fi
  "$@" "$valgrind" "${options[@]}" "$program" >/dev/null
  sed -n 's/.*Collected : \([0-9]*\).*/\1/p' "$out/callgrind.log"
}

rows=()
declare -A whole=()

# measure NAME LINKAGE PROGRAM BUILD_SECONDS: checks that PROGRAM writes the
# report, then measures it and keeps a table row.
measure() {
  local name=$1 linkage=$2 program=$3 build_seconds=$4
  if ! "$program" | cmp -s - "$report"; then
    echo "bench: $name does not write the expected report" >&2
    exit 1
  fi
  local total in_main rss size
  total=$(instructions run "$program")
  in_main=$(instructions main "$program")
  rss=$(/usr/bin/time -f %M "$program" 2>&1 >/dev/null)
  size=$(stat -c %s "$program")
  whole[$name/$linkage]=$total
  rows+=("$name|$linkage|$total|$in_main|$rss|$size|$build_seconds")
}

# ratio A B: A / B with two decimals.
ratio() {
  awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'
}

# ---- Build and measure ----

comparison="$out/comparison"
logged cmake -S "$root/bench" -B "$comparison" --fresh
seconds=$(seconds_of cmake --build "$comparison" --target floor)
measure floor static "$comparison/floor" "$seconds"
for linkage in static dynamic; do
  program=std_sort_reference_$linkage
  seconds=$(seconds_of cmake --build "$comparison" --target "$program")
  measure std_sort_reference "$linkage" "$comparison/$program" "$seconds"
done

seconds=$(build_sortdemo default)
measure default static "$out/default/sortdemo" "$seconds"
seconds=$(build_sortdemo dynamic -DSORTDEMO_STATIC=OFF)
measure dynamic dynamic "$out/dynamic/sortdemo" "$seconds"
if $have_cuda; then
  seconds=$(build_sortdemo thrust3 -DSORTDEMO_THRUST=cuda-toolkit)
  measure thrust3 static "$out/thrust3/sortdemo" "$seconds"
  seconds=$(build_sortdemo thrust3-dynamic -DSORTDEMO_THRUST=cuda-toolkit \
    -DSORTDEMO_STATIC=OFF)
  measure thrust3 dynamic "$out/thrust3-dynamic/sortdemo" "$seconds"
  seconds=$(build_sortdemo cuda -DSORTDEMO_CUDA=ON)
  measure cuda dynamic "$out/cuda/sortdemo" "$seconds"
else
  echo "bench: no CUDA toolkit; the Thrust 3 and CUDA builds are not measured"
fi

# ---- Table ----

floor=${whole[floor/static]}
echo "$(date -u +%Y-%m-%d), $(nproc) x $(grep -m1 'model name' /proc/cpuinfo |
  sed 's/.*: //'), $(env | wc -l) environment variables"
format='| %-18s | %-7s | %12s | %9s | %7s | %7s | %8s | %9s | %7s |\n'
# shellcheck disable=SC2059 # the format is this script's own
printf "$format" program linkage instructions "in main" "x floor" "x std" \
  "peak KiB" "size KiB" "build s"
echo "|--------------------|---------|-------------:|----------:|--------:|--------:|---------:|----------:|--------:|"
for row in "${rows[@]}"; do
  IFS='|' read -r name linkage total in_main rss size build_seconds <<<"$row"
  # shellcheck disable=SC2059
  printf "$format" "$name" "$linkage" "$total" "$in_main" \
    "$(ratio "$total" "$floor")" \
    "$(ratio "$total" "${whole[std_sort_reference/$linkage]}")" \
    "$rss" "$((size / 1024))" "$build_seconds"
done
echo "x floor: whole-run instructions over the floor's; x std: over the"
echo "standard-library reference's of the same linkage."

# The same two runs with an empty environment show how much of the start-up
# the environment accounts for.
empty_floor=$(instructions run "$comparison/floor" env -i)
empty_default=$(instructions run "$out/default/sortdemo" env -i)
echo "With an empty environment: the floor runs $empty_floor instructions," \
  "the default program $empty_default ($(ratio "$empty_default" "$empty_floor") x floor)."

# ---- Check ----

if $check; then
  default=${whole[default/static]}
  allowed=$(awk -v f="$floor" -v l="$limit" 'BEGIN { printf "%d", f * l }')
  if ((default > allowed)); then
    echo "bench: the default program runs $default instructions," \
      "$(ratio "$default" "$floor") times the floor's $floor; the limit," \
      "${limit} times, is exceeded by $((default - allowed)) instructions" >&2
    exit 1
  fi
  echo "bench: the default program runs $(ratio "$default" "$floor") times" \
    "the floor's instructions, within the limit of $limit"
fi
