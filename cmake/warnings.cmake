# SPDX-License-Identifier: MIT
# Warnings for the project's own code: the INTERFACE target
# sortdemo_warnings, which every target of the project's own sources links
# (the program, the test programs, the probe, the benchmark's comparison
# programs). Thrust's headers come in as system headers and are not judged.
#
# Reads: SORTDEMO_NVCC_HOST_COMPILER (cmake/cuda_toolkit.cmake). Sets: the
# target sortdemo_warnings, and CMAKE_EXPORT_COMPILE_COMMANDS for the
# targets made after it.

# Every target's compile commands go to compile_commands.json, from which
# the test warnings reads the flags that the program's code is compiled
# with (and an editor's language server the rest).
set(CMAKE_EXPORT_COMPILE_COMMANDS ON)

# The flags for C and C++ alike (C: the benchmark's floor).
set(sortdemo_warning_flags
    -Wall # the common set of likely mistakes
    -Wextra # unused parameters, signed/unsigned comparisons and more
    -Wpedantic # anything outside the ISO language
    -Wconversion # implicit conversions that can change a value
    -Wsign-conversion # implicit signed/unsigned conversions
    -Wshadow # a name hiding another one
    -Wformat=2 # printf formats that do not match their arguments
    -Wmissing-declarations # an external function without a declaration
)

# nvcc hands the host code to the host compiler after its own rewrite, so
# only the flags that judge the project's code, not that rewrite, go along:
# the rewrite uses GCC line markers (-Wpedantic) and renames the anonymous
# namespace (-Wmissing-declarations), and the CUDA runtime headers it
# includes use C casts (so -Wold-style-cast, below, stays with C++ alone).
set(sortdemo_nvcc_host_flags ${sortdemo_warning_flags})
list(REMOVE_ITEM sortdemo_nvcc_host_flags -Wpedantic -Wmissing-declarations)
# A clang host compiler (CUDAHOSTCXX=clang++) also reads the CUDA runtime's
# math headers, which nvcc includes as code of the unit rather than as
# system headers, under -Wshadow, and finds their parameters shadowing
# global functions (crt/math_functions.hpp); clang++ judges the project's
# own names in the clang configurations.
if(SORTDEMO_NVCC_HOST_COMPILER MATCHES "^clang ")
  list(REMOVE_ITEM sortdemo_nvcc_host_flags -Wshadow)
endif()
list(JOIN sortdemo_nvcc_host_flags "," sortdemo_nvcc_host_flags)

add_library(sortdemo_warnings INTERFACE)
target_compile_options(
  sortdemo_warnings
  INTERFACE
    $<$<COMPILE_LANG_AND_ID:C,GNU,Clang>:${sortdemo_warning_flags}>
    $<$<COMPILE_LANG_AND_ID:CXX,GNU,Clang>:${sortdemo_warning_flags}>
    # C casts hide what kind of conversion is meant (C++ only).
    $<$<COMPILE_LANG_AND_ID:CXX,GNU,Clang>:-Wold-style-cast>
    $<$<COMPILE_LANG_AND_ID:CUDA,NVIDIA>:-Xcompiler=${sortdemo_nvcc_host_flags}>)
