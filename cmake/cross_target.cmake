# SPDX-License-Identifier: MIT
# A cross build's target, as the compiler builds for it, and what runs its
# programs here. The compiler is asked, with its target and flags (clang++
# takes --target from CMAKE_CXX_COMPILER_TARGET or from a toolchain's
# flags), for the GNU type it builds for, which dpkg-architecture names
# the Debian way (aarch64-linux-gnu and arm64): the package's architecture
# and the target's binutils come from it, never from the host compiler's
# default. The emulator is CMAKE_CROSSCOMPILING_EMULATOR where it is given
# (empty for none), and otherwise qemu-user's for the target's processor,
# where it is installed, with the target's C library from Debian's cross
# packages (/usr/TYPE, where a program's loader is looked for first): so a
# distribution's cross build, which names its compilers and processor
# itself (debhelper does), runs its tests as a native one does.
#
# Reads: CMAKE_CROSSCOMPILING, CMAKE_SYSTEM_PROCESSOR, CMAKE_CXX_COMPILER,
# CMAKE_CXX_COMPILER_TARGET, CMAKE_CXX_FLAGS. Sets, in a cross build:
# SORTDEMO_TARGET_GNU_TYPE, SORTDEMO_TARGET_ARCH, and
# CMAKE_CROSSCOMPILING_EMULATOR where it finds one.

if(CMAKE_CROSSCOMPILING)
  set(target_arguments "")
  if(CMAKE_CXX_COMPILER_TARGET)
    list(APPEND target_arguments "--target=${CMAKE_CXX_COMPILER_TARGET}")
  endif()
  separate_arguments(flags UNIX_COMMAND "${CMAKE_CXX_FLAGS}")
  execute_process(
    COMMAND "${CMAKE_CXX_COMPILER}" ${target_arguments} ${flags} -dumpmachine
    OUTPUT_VARIABLE triplet
    OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  # The architecture first, then its own GNU type: clang names its target
  # with a vendor (aarch64-unknown-linux-gnu), which Debian's names lack.
  execute_process(
    COMMAND dpkg-architecture "--host-type=${triplet}" --query DEB_HOST_ARCH
    OUTPUT_VARIABLE SORTDEMO_TARGET_ARCH
    RESULT_VARIABLE result
    ERROR_QUIET OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT result EQUAL 0 OR SORTDEMO_TARGET_ARCH STREQUAL "")
    message(FATAL_ERROR "sortdemo: dpkg-architecture names no Debian "
                        "architecture for the compiler's target '${triplet}'")
  endif()
  execute_process(
    COMMAND dpkg-architecture "--host-arch=${SORTDEMO_TARGET_ARCH}" --query
            DEB_HOST_GNU_TYPE
    OUTPUT_VARIABLE SORTDEMO_TARGET_GNU_TYPE
    ERROR_QUIET OUTPUT_STRIP_TRAILING_WHITESPACE)

  if(NOT DEFINED CMAKE_CROSSCOMPILING_EMULATOR)
    # qemu names a few processors otherwise than GNU does.
    set(cpu "${CMAKE_SYSTEM_PROCESSOR}")
    set(qemu_i686 i386)
    set(qemu_powerpc64le ppc64le)
    set(qemu_armv7l arm)
    if(DEFINED qemu_${cpu})
      set(cpu "${qemu_${cpu}}")
    endif()
    find_program(
      qemu
      NAMES "qemu-${cpu}" "qemu-${cpu}-static"
      NO_CACHE NO_CMAKE_FIND_ROOT_PATH)
    if(qemu)
      set(CMAKE_CROSSCOMPILING_EMULATOR
          "${qemu};-L;/usr/${SORTDEMO_TARGET_GNU_TYPE}")
      message(STATUS "sortdemo: the cross build's programs run here under "
                     "${qemu} -L /usr/${SORTDEMO_TARGET_GNU_TYPE}")
    endif()
  endif()
endif()
