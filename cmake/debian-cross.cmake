# SPDX-License-Identifier: MIT
# A toolchain file for cross-building with Debian's cross toolchains
# (crossbuild-essential-ARCH), for any architecture that Debian releases:
#
#   cmake --toolchain cmake/debian-cross.cmake -DSORTDEMO_CROSS_ARCH=arm64 ...
#
# The architecture is Debian's name for it: SORTDEMO_CROSS_ARCH, else
# DEB_HOST_ARCH from the environment, which dpkg-buildpackage -aARCH sets,
# so that a distribution's cross build takes it as it is. dpkg-architecture
# gives its GNU type (aarch64-linux-gnu) and processor; the compilers are
# that type's g++ and gcc (or those named with -D), and the libraries and
# packages are found as on a Debian system of that architecture (multiarch:
# /usr/lib/TYPE), with the architecture-independent ones, such as
# libthrust-dev's Thrust, where they are. A program built so runs on the
# build machine only through an emulator, CMAKE_CROSSCOMPILING_EMULATOR,
# such as "qemu-aarch64;-L;/usr/aarch64-linux-gnu" (qemu-user), which the
# build finds where it is installed (cmake/cross_target.cmake) and every
# probe and test then runs it through; without one, what would run a program
# is decided without it, as the configure step says.
#
# Reads: SORTDEMO_CROSS_ARCH, the environment's DEB_HOST_ARCH. Sets:
# CMAKE_SYSTEM_NAME, CMAKE_SYSTEM_PROCESSOR, CMAKE_LIBRARY_ARCHITECTURE,
# CMAKE_C_COMPILER, CMAKE_CXX_COMPILER, and SORTDEMO_CROSS_ARCH (cached, so
# that a configure step again builds for the same architecture).

set(SORTDEMO_CROSS_ARCH
    "$ENV{DEB_HOST_ARCH}"
    CACHE STRING "The Debian architecture to build for, such as arm64")
if(SORTDEMO_CROSS_ARCH STREQUAL "")
  message(FATAL_ERROR "sortdemo: cmake/debian-cross.cmake builds for the "
                      "Debian architecture that SORTDEMO_CROSS_ARCH (or "
                      "DEB_HOST_ARCH) names, and none is named")
endif()
# Try-compile projects load this file too: they are given the architecture.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES SORTDEMO_CROSS_ARCH)

# dpkg-architecture prints every variable of the architecture, one
# NAME=VALUE a line.
execute_process(
  COMMAND dpkg-architecture "--host-arch=${SORTDEMO_CROSS_ARCH}"
  OUTPUT_VARIABLE variables
  ERROR_VARIABLE error
  RESULT_VARIABLE result)
if(NOT result EQUAL 0
   OR NOT variables MATCHES "(^|\n)DEB_HOST_MULTIARCH=([^\n]+)")
  string(STRIP "${error}" error)
  message(FATAL_ERROR "sortdemo: dpkg-architecture knows no architecture "
                      "'${SORTDEMO_CROSS_ARCH}': ${result} ${error}")
endif()
set(multiarch "${CMAKE_MATCH_2}")
string(REGEX MATCH "(^|\n)DEB_HOST_GNU_CPU=([^\n]+)" processor
             "${variables}")
set(processor "${CMAKE_MATCH_2}")
# Debian names its cross compilers after the GNU type, which is the
# multiarch name but for i386 (i686-linux-gnu against i386-linux-gnu).
string(REGEX MATCH "(^|\n)DEB_HOST_GNU_TYPE=([^\n]+)" gnu_type "${variables}")
set(gnu_type "${CMAKE_MATCH_2}")

set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR "${processor}")
set(CMAKE_LIBRARY_ARCHITECTURE "${multiarch}")
# A compiler named with -D (such as clang++ with --target) is kept.
if(NOT CMAKE_C_COMPILER)
  set(CMAKE_C_COMPILER "${gnu_type}-gcc")
endif()
if(NOT CMAKE_CXX_COMPILER)
  set(CMAKE_CXX_COMPILER "${gnu_type}-g++")
endif()

