# SPDX-License-Identifier: MIT
# The build type: a build is optimised unless a build type is chosen: a
# single-configuration generator's CMAKE_BUILD_TYPE, and the build type
# that a multi-configuration generator (CMake's name for one that builds
# several in one tree) builds where none is named. Included by the project
# and by the benchmark's comparison programs (bench/CMakeLists.txt), so
# that both are measured alike. ("Configuration" elsewhere in this project
# means one of the test command's presets, never a build type.)
#
# Reads: CMAKE_BUILD_TYPE, CMAKE_DEFAULT_BUILD_TYPE, the generator. Sets
# CMAKE_BUILD_TYPE in the cache where a single-configuration generator has
# none, CMAKE_DEFAULT_BUILD_TYPE where a multi-configuration one has none,
# sortdemo_multi_config (whether the generator is one), and
# SORTDEMO_BUILD_TYPE_DIR, where a build type's own files go (its build
# facts and main.o): the tree's top, or in a multi-configuration tree, the
# build type's directory.

get_property(sortdemo_multi_config GLOBAL PROPERTY GENERATOR_IS_MULTI_CONFIG)
if(sortdemo_multi_config AND NOT CMAKE_DEFAULT_BUILD_TYPE)
  # A preset's build type (CMAKE_BUILD_TYPE, which such a generator does not
  # read) is the build type it builds by default.
  set(default_type Release)
  if(CMAKE_BUILD_TYPE IN_LIST CMAKE_CONFIGURATION_TYPES)
    set(default_type "${CMAKE_BUILD_TYPE}")
  endif()
  set(CMAKE_DEFAULT_BUILD_TYPE
      "${default_type}"
      CACHE STRING "The build type built where none is named" FORCE)
elseif(NOT sortdemo_multi_config AND NOT CMAKE_BUILD_TYPE)
  set(CMAKE_BUILD_TYPE
      Release
      CACHE STRING "Build type" FORCE)
endif()
if(sortdemo_multi_config)
  set(SORTDEMO_BUILD_TYPE_DIR "${PROJECT_BINARY_DIR}/$<CONFIG>")
else()
  set(SORTDEMO_BUILD_TYPE_DIR "${PROJECT_BINARY_DIR}")
endif()