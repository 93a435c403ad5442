# shellcheck shell=bash disable=SC2034 # the variables are for the sourcing script
# SPDX-License-Identifier: MIT
# Finds the CUDA toolkit with the build's own search
# (cmake/cuda_toolkit.cmake, which says where it looks and what makes an
# nvcc a toolkit), for the scripts that source this file, so that the test
# command, the benchmark and the tests take the toolkit that a configure
# step takes. Sourced, not run; sets:
#   cuda_nvcc         the toolkit's nvcc, empty where there is none
#   cuda_toolkit_dir  the directory that nvcc runs from, less bin
#   no_cuda_reason    why there is no toolkit, empty where there is one
# and exports CUDACXX as that nvcc, so that every configure step that the
# script starts takes the same one.

cuda_nvcc="" cuda_toolkit_dir="" no_cuda_reason=""
if cuda_facts=$(cmake -P "$(dirname "${BASH_SOURCE[0]}")/../cmake/cuda_toolkit.cmake" 2>&1); then
  while IFS= read -r cuda_fact; do
    case $cuda_fact in
    nvcc=*) cuda_nvcc=${cuda_fact#nvcc=} ;;
    toolkit=*) cuda_toolkit_dir=${cuda_fact#toolkit=} ;;
    no_toolkit=*) no_cuda_reason="no CUDA toolkit (${cuda_fact#no_toolkit=})" ;;
    esac
  done <<<"$cuda_facts"
fi
if [[ -z $cuda_nvcc && -z $no_cuda_reason ]]; then
  no_cuda_reason="no CUDA toolkit (the search failed: $cuda_facts)"
fi
if [[ -n $cuda_nvcc ]]; then
  export CUDACXX=$cuda_nvcc
fi
unset cuda_facts cuda_fact
