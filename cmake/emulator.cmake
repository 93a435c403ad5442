# SPDX-License-Identifier: MIT
# What runs a cross build's programs on the build machine, for the linkage
# probe and the tests, unless CMAKE_CROSSCOMPILING_EMULATOR names one
# (empty for none): qemu-user's emulator of the target's processor, where
# it is installed, with the target's C library from Debian's cross
# packages (/usr/TYPE, where a program's loader is looked for first). So a
# distribution's cross build, which names its compilers and processor
# itself (debhelper does), runs its tests as a native one does.
#
# Reads: CMAKE_CROSSCOMPILING, CMAKE_SYSTEM_PROCESSOR, CMAKE_CXX_COMPILER,
# CMAKE_CXX_COMPILER_TARGET. Sets: CMAKE_CROSSCOMPILING_EMULATOR, where it
# finds one.

if(CMAKE_CROSSCOMPILING AND NOT DEFINED CMAKE_CROSSCOMPILING_EMULATOR)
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
    # The target's GNU type, as the compiler names it (i686-linux-gnu).
    set(gnu_type "${CMAKE_CXX_COMPILER_TARGET}")
    if(NOT gnu_type)
      execute_process(
        COMMAND "${CMAKE_CXX_COMPILER}" -dumpmachine
        OUTPUT_VARIABLE gnu_type
        OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    endif()
    set(CMAKE_CROSSCOMPILING_EMULATOR "${qemu};-L;/usr/${gnu_type}")
    message(STATUS "sortdemo: the cross build's programs run here under "
                   "${qemu} -L /usr/${gnu_type}")
  endif()
endif()
