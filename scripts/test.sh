#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs what is missing, then builds and tests every configuration this
# machine can build (the workflow presets of CMakePresets.json), one after
# another, each in its preset's tree (build/<configuration>, or below
# SORTDEMO_BUILD_PREFIX: lib/build-tree.sh), runs the benchmark in its
# checking mode on the programs those builds made, and ends with a summary
# line. A configuration is skipped only when the machine lacks what it is
# built with, and the reason is printed; the summary also names each test
# that skipped itself inside a configuration, with its reason, and for each
# configuration that failed, the step that failed (configure, build, test)
# and the tests that failed. Each configuration's tests leave a JUnit file,
# junit.xml in its tree, whose test suite is the configuration's name and
# whose failures and skips carry the test's own first lines. The exit
# status is 0 where nothing failed.
#
# A test that hangs is ended by its timeout, which follows this machine's
# measured speed (tests/timeouts/timeouts.cmake), and the summary names it
# as timed out. SIGINT (Ctrl-C) or SIGTERM ends the run within seconds: every
# process it started is ended, nothing further runs, one line says what had
# finished, and the status is 130 or 143. A second run on the same trees
# waits for the first, naming its pid. The tests run in the C locale.
#
# usage: scripts/test.sh [--no-install | --yes] [CONFIGURATION...]
#        scripts/test.sh --list | --help | -h
#   CONFIGURATION       run only these configurations (and the benchmark
#                       of their programs); an unknown one is refused with
#                       the list of them, before anything is installed
#   --no-install        install nothing (a CI image that has what it
#                       wants): a missing package that the build needs
#                       fails, and what needs a missing test tool skips,
#                       naming it
#   --yes               install without asking first (at a terminal it
#                       says what it will install and asks once, as apt
#                       does; CI=true or no terminal go on too)
#   --list              print the configurations, one a line
#   --help              print this usage
#   SORTDEMO_LEAVE_OUT  configurations to skip, separated by spaces
#   SORTDEMO_TEST_TIME_SCALE
#                       how many times a native machine's time the tests
#                       may take here, in place of the measured figure
#                       (tests/timeouts/timeouts.cmake)

# Under sh (dash), say how to run it, before any line of bash's own.
if [ -z "${BASH_VERSION:-}" ]; then
  echo "sortdemo: scripts/test.sh is a bash script: run it as" \
    "scripts/test.sh or bash scripts/test.sh" >&2
  exit 2
fi
set -euo pipefail
# The whole script is read before any of it runs (one brace group), so
# that a checkout changed while it runs, by git or an editor, changes
# nothing of this run.
{
cd "$(dirname "${BASH_SOURCE[0]}")/.."

# The configurations are the workflow presets, in the order that
# CMakePresets.json gives them: the name of each entry of its
# "workflowPresets", read from the file itself so that a name is refused
# before cmake is installed (a step's name stands on its line beside its
# "type"; the test presets holds this list to cmake's list).
mapfile -t configurations < <(awk '/"workflowPresets"/ { inside = 1 }
  inside && /"name"/ && !/"type"/ {
    sub(/.*"name": *"/, ""); sub(/".*/, ""); print }' CMakePresets.json)
if ((${#configurations[@]} == 0)); then
  echo "sortdemo: CMakePresets.json names no workflow preset" >&2
  exit 1
fi
usage="usage: scripts/test.sh [--no-install | --yes] [CONFIGURATION...] | \
--list | --help"
# misused WHAT: ends the run on words it does not take, naming them.
misused() {
  echo "sortdemo: $*; $usage" >&2
  exit 2
}
case ${1:-} in
--help | -h)
  (($# == 1)) || misused "$1 takes nothing after it"
  # The usage that this file's head gives, as it stands there.
  sed -n '/^# usage:/,/^$/s/^# \{0,1\}//p' "${BASH_SOURCE[0]}"
  exit 0
  ;;
--list)
  (($# == 1)) || misused "--list takes no configuration"
  printf '%s\n' "${configurations[@]}"
  exit 0
  ;;
esac
install=(scripts/install-deps.sh)
case ${1:-} in
--no-install | --yes)
  install+=("$1")
  shift
  ;;
esac
for argument in "$@"; do
  if [[ $argument == -* ]]; then
    misused "unknown option '$argument'"
  fi
  if [[ " ${configurations[*]} " != *" $argument "* ]]; then
    echo "sortdemo: no configuration '$argument'; the configurations are:" \
      "${configurations[*]}" >&2
    exit 2
  fi
done
named=false
if (($# > 0)); then
  configurations=("$@")
  named=true
else
  # The cross configurations that run unless others are named: a 64-bit
  # ARM, a 32-bit and a big-endian target, made on amd64, the one machine
  # for which Debian builds every cross toolchain. The others run when
  # named (scripts/test.sh cross-riscv64).
  by_default=()
  for configuration in "${configurations[@]}"; do
    if [[ $configuration != cross-* ||
      " cross-arm64 cross-armhf cross-s390x " == *" $configuration "* ]]; then
      by_default+=("$configuration")
    fi
  done
  configurations=("${by_default[@]}")
fi
# A cross build is made where it builds for another architecture than
# this machine's, and unless it is named, on amd64 alone, the one machine
# for which Debian builds every cross toolchain; why_not_made_here prints
# why a cross configuration is not made on this machine, or nothing.
build_architecture=$(dpkg --print-architecture)
why_not_made_here() {
  if [[ $1 == "$build_architecture" ]]; then
    echo "this machine is $1: the native configurations build for it"
  elif [[ $build_architecture != amd64 ]] && ! $named; then
    echo "the cross builds are made on amd64 unless named, not" \
      "$build_architecture"
  fi
}
# What is installed: what the tests need, and what each configuration
# that runs here needs (data/configuration-packages.txt).
install+=(test)
for configuration in "${configurations[@]}"; do
  if [[ " ${SORTDEMO_LEAVE_OUT:-} " != *" $configuration "* ]] &&
    { [[ $configuration != cross-* ]] ||
      [[ -z $(why_not_made_here "${configuration#cross-}") ]]; }; then
    install+=("$configuration")
  fi
done
export CMAKE_BUILD_PARALLEL_LEVEL=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}
export CTEST_PARALLEL_LEVEL=${CTEST_PARALLEL_LEVEL:-$(nproc)}
# What the run reads from its tools and tests is the same under any
# locale, generated or not.
export LC_ALL=C

# Every command that may take long runs through run_child: in the
# background and waited for, so that a signal runs this script's trap at
# once rather than when the command ends, with SIGINT's default action
# given back (bash ignores it in a background command, and make would then
# too) and this script's standard input (for sudo's prompt).
# Once the trees' lock is held, its descriptor is closed for the command,
# so that nothing the run starts keeps the lock after it.
exec {stdin_fd}<&0
run_child() {
  if [[ -n ${build_lock_fd:-} ]]; then
    env --default-signal=INT,QUIT "$@" <&"$stdin_fd" {build_lock_fd}>&- &
  else
    env --default-signal=INT,QUIT "$@" <&"$stdin_fd" &
  fi
  wait "$!"
}

# below PID: sets the array below to every process under PID, read from
# /proc, so that a signal ends a build's compilers and a test's programs as
# well as the cmake or ctest that started them.
below() {
  local -A children=()
  local stat line pid ppid rest
  for stat in /proc/[0-9]*/stat; do
    { read -r line <"$stat"; } 2>/dev/null || continue
    pid=${stat#/proc/}
    pid=${pid%/stat}
    rest=${line##*) }
    read -r _ ppid _ <<<"$rest"
    children[$ppid]+=" $pid"
  done
  below=()
  local queue=("$1")
  while ((${#queue[@]} > 0)); do
    for pid in ${children[${queue[0]}]:-}; do
      below+=("$pid")
      queue+=("$pid")
    done
    queue=("${queue[@]:1}")
  done
}

# On SIGINT or SIGTERM: SIGTERM to every process under this script (make
# then removes what it was writing), SIGKILL to any left after five
# seconds, one line of what had finished, and the status a shell gives for
# that signal. A terminal's Ctrl-C has sent SIGINT to every process of the
# run already: they get two seconds to end by it first, as a make that is
# sent both says that its children are gone ("wait: No child processes").
running="installing what the tests need"
on_signal() {
  trap '' INT TERM
  local pid _
  if [[ $1 == INT ]]; then
    for _ in 1 2 3 4 5 6 7 8 9 10; do
      below $$
      ((${#below[@]} > 0)) || break
      sleep 0.2
    done
  fi
  below $$
  for pid in "${below[@]}"; do kill -TERM "$pid" 2>/dev/null || true; done
  for _ in 1 2 3 4 5 6 7 8 9 10; do
    below $$
    ((${#below[@]} > 0)) || break
    sleep 0.5
  done
  below $$
  for pid in "${below[@]}"; do kill -KILL "$pid" 2>/dev/null || true; done
  local finished=("${passed[@]}" "${failed[@]}") list=""
  if ((${#finished[@]} > 0)); then
    list=$(printf ', %s' "${finished[@]}")
    list=${list#, }
  fi
  echo "sortdemo: interrupted by SIG$1 while $running; finished:" \
    "${list:-nothing}" >&2
  exit $((128 + $2))
}
passed=()
failed=()
trap 'on_signal INT 2' INT
trap 'on_signal TERM 15' TERM

run_child "${install[@]}"
source lib/build-tree.sh
lock_build_root
# A tree is configured again, not anew, so that a second run rebuilds
# nothing that has not changed: what the run sets is set every time (the
# presets' settings, and the scale, or its removal where none is given).
configure_settings=(-USORTDEMO_TEST_TIME_SCALE)
if [[ -n ${SORTDEMO_TEST_TIME_SCALE:-} ]]; then
  configure_settings=(-DSORTDEMO_TEST_TIME_SCALE="$SORTDEMO_TEST_TIME_SCALE")
fi
# A compiler cache, where installed and safe, serves every build of the
# run, the tests' own copies too (tests/lib/test-lib.sh), unless a launcher is
# named (lib/build-tree.sh).
use_compiler_cache

# Why a configuration is not built here; empty when it is. A preset
# with cuda in its name is built with the CUDA toolkit, whose nvcc every
# configure step and the benchmark are given as CUDACXX.
source lib/find-cuda-toolkit.sh
if [[ -n $cuda_nvcc ]]; then
  refuse_unsafe_path "the CUDA toolkit's nvcc" "$cuda_nvcc"
fi
work_dir=$(mktemp -d)
trap 'rm -rf "$work_dir"' EXIT
skip_reason() {
  if [[ " ${SORTDEMO_LEAVE_OUT:-} " == *" $1 "* ]]; then
    echo "left out by SORTDEMO_LEAVE_OUT"
    return
  fi
  local tools=() tool
  read -ra tools <<<"$(configuration_needs commands "$1")"
  for tool in "${tools[@]}"; do
    if ! command -v "$tool" >/dev/null; then
      echo "$tool is not installed"
      return
    fi
  done
  case $1 in
  cross-*) why_no_cross "${1#cross-}" ;;
  cuda-clang-host) echo "${no_cuda_reason:-$no_clang_host_reason}" ;;
  *cuda*) echo "$no_cuda_reason" ;;
  memcheck) echo "$no_valgrind_reason" ;;
  asan-ubsan) echo "$no_sanitizers_reason" ;;
  esac
}

# What valgrind and the sanitizers need, which some machines lack: apt has
# no valgrind for every architecture, and under some emulators it cannot
# run a program; GCC has no sanitizer runtime for every architecture
# (Debian 12's mips64el and armel), and under qemu's emulator
# LeakSanitizer cannot start. Each is probed once, as the configurations
# and the benchmark use it.

# why_failed STATUS FILE: the signal that ended a failed probe, or the
# first line it wrote in FILE, or where it wrote nothing, its exit status.
# (For a probe that a signal ended, FILE's first line is bash's own notice
# of that, which names this script's line and not the probe.)
why_failed() {
  local line
  if (($1 > 128)) && line=$(kill -l "$(($1 - 128))" 2>/dev/null); then
    echo "it was ended by SIG$line"
    return
  fi
  line=$(sed -n 1p "$2")
  echo "${line:-exit status $1}"
}

no_valgrind_reason=""
if ! command -v valgrind >/dev/null; then
  no_valgrind_reason="valgrind is not installed"
else
  probe_status=0
  run_child timeout 300 valgrind --tool=none --quiet true \
    >"$work_dir/valgrind.out" 2>&1 || probe_status=$?
  if ((probe_status != 0)); then
    no_valgrind_reason="valgrind cannot run a program here: \
$(why_failed "$probe_status" "$work_dir/valgrind.out")"
  fi
fi
# Whether the toolkit takes clang++ as its host compiler: each CUDA
# release accepts clang up to a version of its own, as the toolkit's
# search finds by preprocessing its probe with that host compiler.
no_clang_host_reason=""
if [[ -z $no_cuda_reason ]] && command -v clang++ >/dev/null; then
  probe_status=0
  CUDAHOSTCXX=clang++ run_child cmake -P cmake/cuda_toolkit.cmake \
    >"$work_dir/clang-host.out" 2>&1 || probe_status=$?
  if ((probe_status != 0)); then
    no_clang_host_reason="the CUDA toolkit's search with clang++ failed: \
$(why_failed "$probe_status" "$work_dir/clang-host.out")"
  elif reason=$(sed -n 's/^no_toolkit=//p' "$work_dir/clang-host.out") &&
    [[ -n $reason ]]; then
    no_clang_host_reason="nvcc does not take clang++ as its host compiler: \
$reason"
  fi
fi
# A cross build needs Debian's cross compiler for its architecture, which
# is named after the architecture's GNU type; its programs run under
# qemu-user, where the tree finds it (cmake/cross_target.cmake), and its
# tests skip, saying so, where it does not.
source lib/configuration-packages.sh
why_no_cross() {
  local gnu_type packages why
  why=$(why_not_made_here "$1")
  if [[ -n $why ]]; then
    echo "$why"
  elif ! gnu_type=$(dpkg-architecture "--host-arch=$1" \
    --query DEB_HOST_GNU_TYPE 2>/dev/null); then
    echo "dpkg-architecture knows no architecture $1"
  elif ! command -v "$gnu_type-g++" >/dev/null; then
    packages=$(configuration_packages "cross-$1")
    echo "$gnu_type-g++ is not installed${packages:+ (apt-get install \
$packages)}"
  fi
}
no_sanitizers_reason=""
printf 'int main() { return 0; }\n' >"$work_dir/sanitized.cpp"
probe_status=0
run_child g++ -fsanitize=address,undefined -o "$work_dir/sanitized" \
  "$work_dir/sanitized.cpp" >"$work_dir/sanitized.out" 2>&1 ||
  probe_status=$?
if ((probe_status != 0)); then
  no_sanitizers_reason="g++ cannot link a program with AddressSanitizer \
and UndefinedBehaviorSanitizer here: \
$(why_failed "$probe_status" "$work_dir/sanitized.out")"
else
  run_child timeout 120 "$work_dir/sanitized" >"$work_dir/sanitized.out" \
    2>&1 || probe_status=$?
  if ((probe_status != 0)); then
    no_sanitizers_reason="a program with AddressSanitizer and \
UndefinedBehaviorSanitizer cannot run here: \
$(why_failed "$probe_status" "$work_dir/sanitized.out")"
  fi
fi

# not_the_presets_build CONFIGURATION TREE: prints why the build in TREE is
# not what CONFIGURATION's preset asks for, or nothing where it is. A
# preset that sets SORTDEMO_CUDA asks for a CUDA build: the tree's facts
# say so, and its program carries the device-code module (.nv_fatbin)
# that the CUDA runtime registers.
not_the_presets_build() {
  local -A facts=()
  if ! run_child cmake --preset "$1" -N >"$work_dir/preset.out" 2>&1; then
    echo "cmake cannot read its preset: $(sed -n 1p "$work_dir/preset.out")"
    return
  fi
  if ! grep -q '^ *SORTDEMO_CUDA="ON"$' "$work_dir/preset.out"; then
    return
  fi
  if ! read_build_facts "$2" facts; then
    echo "its tree $2 has no build facts"
  elif [[ ${facts[SORTDEMO_CUDA]:-} != 1 ]]; then
    echo "its preset asks for the CUDA build, and the tree's facts say" \
      "SORTDEMO_CUDA=${facts[SORTDEMO_CUDA]:-(none)}"
  elif ! readelf -SW "${facts[SORTDEMO_PROGRAM]:-}" >"$work_dir/sections" \
    2>&1 || ! grep -q ' \.nv_fatbin ' "$work_dir/sections"; then
    echo "its preset asks for the CUDA build, and its program" \
      "${facts[SORTDEMO_PROGRAM]:-(none named)} carries no device code" \
      "(.nv_fatbin)"
  fi
}
source lib/build-facts.sh

skipped=()
measured=() # the configurations whose programs the benchmark measures
skipped_tests=() # tests skipped inside a configuration that ran
junit_files=()
# Each step's heading carries its place among the steps: the
# configurations, then the benchmark.
steps=$((${#configurations[@]} + 1))
step=0
tested=false # whether any configuration ran, rather than being skipped
for configuration in "${configurations[@]}"; do
  step=$((step + 1))
  reason=$(skip_reason "$configuration")
  if [[ -n $reason ]]; then
    echo "==== [$step/$steps] $configuration: skipped: $reason"
    skipped+=("$configuration ($reason)")
    continue
  fi
  echo "==== [$step/$steps] $configuration"
  tested=true
  tree=$build_root/$configuration
  junit=$tree/junit.xml
  # A test that skips itself leaves its reason in the tree's skipped-tests
  # directory (tests/lib/test-lib.sh).
  rm -rf "$tree/skipped-tests" "$junit"
  started=$SECONDS
  # The steps of the configuration's workflow preset, one by one, so that
  # the one that fails is known.
  failed_step=""
  not_the_build=""
  running="configuring $configuration"
  fit_tree "$tree" "$configuration"
  # shellcheck disable=SC2016 # the test step's words are the inner shell's
  if ! run_child cmake --preset "$configuration" \
    "${configure_settings[@]}"; then
    failed_step=configure
  elif running="building $configuration" &&
    ! run_child cmake --build --preset "$configuration"; then
    failed_step=build
  elif not_the_build=$(not_the_presets_build "$configuration" "$tree") &&
    [[ -n $not_the_build ]]; then
    failed_step="build"
    echo "sortdemo: $configuration: $not_the_build" >&2
  elif running="testing $configuration" &&
    ! run_child bash -c 'set -o pipefail; ctest "$@" | tee "$0"' \
      "$work_dir/ctest.out" --preset "$configuration" --output-junit "$junit"
  then
    failed_step="test"
  fi
  took="$((SECONDS - started)) s"
  # The timeouts' scale, as the tests measured it for this tree.
  scale=$(sed -n 's/^\([0-9]*\) .*/\1/p' "$tree/test-time-scale.txt" \
    2>/dev/null || true)
  if [[ -n ${SORTDEMO_TEST_TIME_SCALE:-} ]]; then
    scale=$SORTDEMO_TEST_TIME_SCALE
  fi
  if [[ -n $scale ]]; then
    took+=", time limits x$scale"
  fi
  if [[ -f $junit ]]; then
    awk -v skipped_dir="$tree/skipped-tests" -f lib/junit-messages.awk \
      "$junit" >"$work_dir/junit.xml"
    cp "$work_dir/junit.xml" "$junit"
    junit_files+=("$junit")
  fi
  if [[ $failed_step != configure && $failed_step != build ]]; then
    measured+=("$configuration")
  fi
  if [[ -z $failed_step ]]; then
    passed+=("$configuration ($took)")
  else
    what="$failed_step failed${not_the_build:+: $not_the_build}"
    if [[ $failed_step == test ]]; then
      # CTest's closing list: each failed test with how it failed, such as
      # "(Failed)" or "(Timeout)", and after it, from CTest 3.31, its labels.
      failed_tests=$(awk '/^The following tests FAILED:/ { list = 1; next }
        list && /^[ \t]*[0-9]+ - / {
          sub(/^[ \t]*[0-9]+ - /, ""); sub(/\)[ \t].*$/, ")")
          sub(/\(Timeout\)$/, "(timed out)")
          printf "%s%s", sep, $0; sep = " " }' "$work_dir/ctest.out")
      what+=": ${failed_tests:-no test named as failed}"
    fi
    failed+=("$configuration: $what ($took)")
  fi
  for record in "$tree/skipped-tests"/*; do
    if [[ -f $record ]]; then
      test_name=$(basename "$record")
      while IFS= read -r line; do
        skipped_tests+=("$configuration: $test_name: $line")
      done <"$record"
    fi
  done
done

started=$SECONDS
if [[ -n $no_valgrind_reason ]]; then
  echo "==== [$steps/$steps] benchmark: skipped: $no_valgrind_reason"
  skipped+=("benchmark ($no_valgrind_reason)")
elif ((${#measured[@]} == 0)); then
  echo "==== [$steps/$steps] benchmark: skipped: no configuration was built"
  skipped+=("benchmark (no configuration was built)")
else
  echo "==== [$steps/$steps] benchmark"
  # Its output is kept too, for the reason of a run that checked nothing.
  running="running the benchmark"
  bench_status=0
  # shellcheck disable=SC2016 # expanded by the inner shell
  run_child bash -c 'set -o pipefail; bench/run.sh --check "$@" | tee "$0"' \
    "$work_dir/bench.out" "${measured[@]}" || bench_status=$?
  took="$((SECONDS - started)) s"
  if ((bench_status == 0)); then
    passed+=("benchmark ($took)")
  elif ((bench_status == 77)); then
    skipped+=("benchmark ($(sed -n 's/^bench: //p' "$work_dir/bench.out" |
      tail -n 1))")
  else
    failed+=("benchmark: its check failed ($took)")
  fi
fi

echo
echo "==== summary"
if [[ " ${passed[*]} ${failed[*]} " == *", time limits x"* ]]; then
  echo "(time limits xN: each test of that tree may take N times as long as" \
    "on a native machine, as the tree measured this machine)"
fi
for configuration in "${passed[@]}"; do echo "passed:  $configuration"; done
for configuration in "${failed[@]}"; do echo "FAILED:  $configuration"; done
for configuration in "${skipped[@]}"; do echo "skipped: $configuration"; done
for test in "${skipped_tests[@]}"; do echo "test skipped in $test"; done
for junit in "${junit_files[@]}"; do echo "JUnit:   $junit"; done
# A run in which every configuration was skipped tested nothing, and says
# so in its closing line and its status, whatever the benchmark did.
if ! $tested; then
  echo "checks: ${#passed[@]} passed, ${#failed[@]} failed," \
    "${#skipped[@]} skipped: nothing was tested, as every configuration" \
    "was skipped"
  exit 1
fi
echo "checks: ${#passed[@]} passed, ${#failed[@]} failed, ${#skipped[@]} skipped"
((${#failed[@]} == 0))
}
