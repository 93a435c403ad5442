#!/usr/bin/env bash
# Configure errors: option combinations that cannot build stop the configure
# step with a message that says why, before anything is built.

source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

# refused CASE MESSAGE [VAR=VALUE...] -- CMAKE_OPTION...: configures a fresh
# build directory with the given environment and options, and expects it to
# fail with MESSAGE among CMake's error output.
refused() {
  local name=$1 message=$2
  shift 2
  local environment=()
  while [[ $1 != -- ]]; do
    environment+=("$1")
    shift
  done
  shift
  run env "${environment[@]}" "$SORTDEMO_CMAKE" -S "$source_dir" \
    -B "$work/$name" -DCMAKE_CXX_COMPILER="$SORTDEMO_CXX_COMPILER" "$@"
  # CMake wraps long messages; join the lines before looking.
  if ((status == 0)); then
    fail_case "$name" "the configure step succeeded"
  elif ! tr -s ' \n' ' ' <"$work/err" | grep -qF -- "$message"; then
    fail_case "$name" "the error does not say '$message':"
    cat "$work/err"
  else
    echo "ok   $name"
  fi
}

refused cuda-without-compiler \
  "SORTDEMO_CUDA is ON but no CUDA compiler was found" \
  CUDACXX=/nonexistent/nvcc -- -DSORTDEMO_CUDA=ON
refused memcheck-static "memcheck cannot watch the allocator of a static program" \
  -- -DSORTDEMO_MEMCHECK=ON -DSORTDEMO_STATIC=ON
refused unknown-thrust \
  "SORTDEMO_THRUST is 'bogus'; expected auto, system or cuda-toolkit" \
  -- -DSORTDEMO_THRUST=bogus
refused thrust-dir-without-thrust \
  "Thrust_DIR is '$work', which holds no usable thrust-config.cmake" \
  -- -DThrust_DIR="$work"

finish
