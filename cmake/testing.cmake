# SPDX-License-Identifier: MIT
# Testing: CTest, with its results named after the configuration, and what
# the tests need to know of the build beyond its own facts.
#
# Reads: SORTDEMO_PRESET (the configuration's name: each preset sets it to
# its own), SORTDEMO_TEST_TIME_SCALE, and the compiler launchers
# (CMAKE_<LANG>_COMPILER_LAUNCHER, from the cache or, as CMake reads them
# itself, the environment), CMAKE_CROSSCOMPILING and
# CMAKE_CROSSCOMPILING_EMULATOR, CMAKE_TOOLCHAIN_FILE, SORTDEMO_CROSS_ARCH,
# CMAKE_CXX_COMPILER_TARGET and CMAKE_SYSROOT. Sets: BUILD_TESTING and the
# CTest settings
# (include(CTest)), BUILDNAME, SORTDEMO_TEST_TIME_SCALE, and the facts
# SORTDEMO_PRESET (which preset made the tree, empty for a tree made
# otherwise: the scripts remake a preset's tree that another configure step
# made), SORTDEMO_CXX_COMPILER_LAUNCHER, SORTDEMO_CUDA_COMPILER_LAUNCHER,
# SORTDEMO_CROSSCOMPILING, SORTDEMO_CROSSCOMPILING_EMULATOR,
# SORTDEMO_TOOLCHAIN_FILE, SORTDEMO_CROSS_ARCH, SORTDEMO_CXX_COMPILER_TARGET
# and SORTDEMO_SYSROOT.

# The name that CTest gives the tree's results, a JUnit file's test suite
# among them: the configuration's, where a preset names it, rather than
# CTest's own "Linux-c++" for every tree.
set(SORTDEMO_PRESET
    ""
    CACHE STRING "The preset's name, which names its test results")
if(SORTDEMO_PRESET)
  set(BUILDNAME "${SORTDEMO_PRESET}")
endif()
sortdemo_build_fact(SORTDEMO_PRESET "${SORTDEMO_PRESET}")

# How many times a native 2-core machine's time the tests may take here.
# Empty, as it is unless set, the tests measure it
# (tests/timeouts/timeouts.cmake).
set(SORTDEMO_TEST_TIME_SCALE
    ""
    CACHE STRING "How many times a native 2-core machine's time the tests \
may take here; empty: measured when CTest reads the tests")
if(NOT SORTDEMO_TEST_TIME_SCALE MATCHES "^([1-9][0-9]*)?$")
  message(FATAL_ERROR "sortdemo: SORTDEMO_TEST_TIME_SCALE is "
                      "'${SORTDEMO_TEST_TIME_SCALE}'; expected a whole "
                      "number from 1 up, or nothing")
endif()

# The compiler launchers of this tree (such as ccache), which the tests
# give every build they make, so that a compiler cache serves those too.
foreach(language CXX CUDA)
  set(launcher "${CMAKE_${language}_COMPILER_LAUNCHER}")
  if(NOT launcher)
    set(launcher "$ENV{CMAKE_${language}_COMPILER_LAUNCHER}")
  endif()
  sortdemo_build_fact(SORTDEMO_${language}_COMPILER_LAUNCHER "${launcher}")
endforeach()

# A cross build's programs run here only through its emulator, which the
# tests start them with, as CMake's own try_run does.
sortdemo_build_fact(SORTDEMO_CROSSCOMPILING "$<BOOL:${CMAKE_CROSSCOMPILING}>")
sortdemo_build_fact(SORTDEMO_CROSSCOMPILING_EMULATOR
                    "${CMAKE_CROSSCOMPILING_EMULATOR}")
# What makes another tree build for the same target, which the tests give
# the builds they make: the toolchain file, its Debian architecture, and
# the compiler's target and root path (clang++ as a cross compiler).
sortdemo_build_fact(SORTDEMO_TOOLCHAIN_FILE "${CMAKE_TOOLCHAIN_FILE}")
sortdemo_build_fact(SORTDEMO_CROSS_ARCH "${SORTDEMO_CROSS_ARCH}")
sortdemo_build_fact(SORTDEMO_CXX_COMPILER_TARGET
                    "${CMAKE_CXX_COMPILER_TARGET}")
sortdemo_build_fact(SORTDEMO_SYSROOT "${CMAKE_SYSROOT}")

include(CTest)
