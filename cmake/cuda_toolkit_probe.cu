// SPDX-License-Identifier: MIT
// The CUDA toolkit probe (cmake/cuda_toolkit.cmake). nvcc preprocessing it
// as CUDA code proves that nvcc runs with its host compiler, and tells
// which Thrust headers nvcc includes (the line markers name
// thrust/version.h), their release and the host compiler, each fact in a
// declaration of its own that the search reads back.

#include <thrust/version.h>

#if defined(__clang__)
#define SORTDEMO_HOST_COMPILER "clang " __clang_version__
#elif defined(__GNUC__)
#define SORTDEMO_HOST_COMPILER "GCC " __VERSION__
#else
#define SORTDEMO_HOST_COMPILER "an unknown compiler"
#endif

extern const int sortdemo_probe_thrust_version = THRUST_VERSION;
extern const char* const sortdemo_probe_host_compiler = SORTDEMO_HOST_COMPILER;
