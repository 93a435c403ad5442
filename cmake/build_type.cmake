# SPDX-License-Identifier: MIT
# The build type: a single-configuration build is optimised unless a build
# type is chosen. Included by the project and by the benchmark's comparison
# programs (bench/CMakeLists.txt), so that both are measured alike.
#
# Reads: CMAKE_BUILD_TYPE, the generator. Sets: CMAKE_BUILD_TYPE in the
# cache where a single-configuration generator has none.

get_property(sortdemo_multi_config GLOBAL PROPERTY GENERATOR_IS_MULTI_CONFIG)
if(NOT sortdemo_multi_config AND NOT CMAKE_BUILD_TYPE)
  set(CMAKE_BUILD_TYPE
      Release
      CACHE STRING "Build type" FORCE)
endif()
