# SPDX-License-Identifier: MIT
# How the program is linked. sortdemo_link_as() links a target in one of the
# project's linkages (used for the program and for the benchmark's
# comparison programs, bench/CMakeLists.txt); sortdemo_choose_linkage()
# decides the program's.
#
# Reads: SORTDEMO_STATIC, SORTDEMO_STATIC_LINKAGE, SORTDEMO_CUDA, the C++
# toolchain. Sets: SORTDEMO_LINKAGE (static, static-pie, static-cxx or
# dynamic) and its fact, and for a self-contained program the fact
# SORTDEMO_LINKAGE_REASON (why that one), through sortdemo_choose_linkage().
#
# A static program starts with far less work: no dynamic loader, no symbol
# relocation. sortdemo uses no name service and no dlopen, so nothing it
# needs is lost. The CUDA runtime loads the GPU driver with dlopen, which
# needs the shared C library, so the CUDA build links all but the C library
# statically (static-cxx): the C++ runtime, whose relocation by the dynamic
# loader would otherwise cost far more than the program's own work, and the
# CUDA runtime.
#
# Both -static and -static-pie make a program that needs no shared library;
# they differ in what start-up does. A -static-pie program relocates itself
# first, work that -static does not need. A -static program's start files
# register its frames with the unwinder (libgcc) before main; a -static-pie
# start registers nothing and lets the unwinder find the frames through the
# PT_GNU_EH_FRAME header when something unwinds. Where registration only
# records where the frames are (as Debian 12's GCC 12 does), -static starts
# cheaper. Where registration reads every frame description entry at once
# (as GCC 13 and later do, Debian 13's among them), that reading costs far
# more than the self-relocation, and -static-pie starts cheaper. auto runs a
# probe (cmake/frame_registration_probe.cpp) that tells which the toolchain
# does, and links accordingly (a cross build runs it through its emulator,
# and without one takes -static); the configure step says which it took.

# sortdemo_link_as(TARGET LINKAGE): links TARGET as LINKAGE says. A
# static-pie target's code is compiled position-independent (the object
# module main's is too where the program is, cmake/object_module.cmake).
function(sortdemo_link_as target linkage)
  if(linkage STREQUAL "static-cxx")
    # --gc-sections leaves out the parts of the static C++ runtime that
    # nothing calls, and with them their relocations at start-up;
    # --as-needed, the shared libraries that nothing uses, such as the libm
    # that clang++ (unlike Debian's g++, which passes it by default) links
    # for the C++ runtime.
    target_link_options("${target}" PRIVATE -static-libstdc++ -static-libgcc
                        LINKER:--gc-sections LINKER:--as-needed)
  elseif(linkage STREQUAL "static-pie")
    set_target_properties("${target}" PROPERTIES POSITION_INDEPENDENT_CODE ON)
    target_link_options("${target}" PRIVATE -static-pie)
  elseif(linkage STREQUAL "static")
    target_link_options("${target}" PRIVATE -static)
  elseif(NOT linkage STREQUAL "dynamic")
    message(FATAL_ERROR "sortdemo_link_as: no linkage '${linkage}'")
  endif()
  # A position-independent program's start relocates the addresses in its
  # data, one relocation entry each; packed (DT_RELR: binutils 2.38 and
  # glibc 2.36 on), a few words cover them all. Where the program carries
  # the C++ runtime, whose data hold many addresses, that pays: -6,900
  # instructions of the default program's -static-pie start and -9,600 of
  # the CUDA build's (static-cxx), on Debian 12 x86-64, and 40 to 60 KiB.
  # A dynamically linked program's relocations are mostly of symbols, and
  # its start took 300 more with them packed, so it is left as it is, as is
  # every program where the linker lacks it.
  if(linkage MATCHES "^static-(pie|cxx)$")
    include(CheckLinkerFlag)
    check_linker_flag(CXX LINKER:-z,pack-relative-relocs
                      SORTDEMO_LINKS_PACKED_RELOCATIONS)
    if(SORTDEMO_LINKS_PACKED_RELOCATIONS)
      target_link_options("${target}" PRIVATE LINKER:-z,pack-relative-relocs)
    endif()
  endif()
endfunction()

# sortdemo_choose_linkage(): sets SORTDEMO_LINKAGE and its fact, and for a
# self-contained program says which linkage it took and why.
function(sortdemo_choose_linkage)
  if(NOT SORTDEMO_STATIC OR SORTDEMO_CUDA)
    if(NOT SORTDEMO_STATIC)
      set(linkage dynamic)
      set(why "SORTDEMO_STATIC is OFF")
    else()
      set(linkage static-cxx)
      set(why "the CUDA build keeps the C library shared")
    endif()
    if(NOT SORTDEMO_STATIC_LINKAGE STREQUAL "auto")
      message(WARNING "sortdemo: SORTDEMO_STATIC_LINKAGE is "
                      "${SORTDEMO_STATIC_LINKAGE}, which does not apply: "
                      "${why}")
    endif()
    set(SORTDEMO_LINKAGE
        "${linkage}"
        PARENT_SCOPE)
    sortdemo_build_fact(SORTDEMO_LINKAGE "${linkage}")
    return()
  endif()
  include(CheckLinkerFlag)
  if(NOT SORTDEMO_STATIC_LINKAGE STREQUAL "auto")
    set(linkage "${SORTDEMO_STATIC_LINKAGE}")
    set(reason "SORTDEMO_STATIC_LINKAGE chooses it")
    if(linkage STREQUAL "static-pie")
      check_linker_flag(CXX -static-pie SORTDEMO_LINKS_STATIC_PIE)
    endif()
    if(linkage STREQUAL "static-pie" AND NOT SORTDEMO_LINKS_STATIC_PIE)
      message(FATAL_ERROR "sortdemo: SORTDEMO_STATIC_LINKAGE is static-pie, "
                          "but this toolchain cannot link -static-pie; set "
                          "it to auto or static")
    endif()
  elseif(CMAKE_CROSSCOMPILING AND NOT CMAKE_CROSSCOMPILING_EMULATOR)
    # A cross build without an emulator cannot run the probe: it links
    # -static, which every toolchain links and which starts cheaper on
    # all but the toolchains whose start reads every frame entry.
    set(linkage static)
    set(reason "a cross build without an emulator \
(CMAKE_CROSSCOMPILING_EMULATOR) cannot run the frame registration probe, \
so the usual one is taken")
  else()
    # In a cross build, try_run runs the probe through the emulator. It
    # prints two flags (its head says how it tells them): "1 1" where the
    # -static start registers the frames and that reads every frame entry
    # at once, "1 0" where it only records where they are, "0 0" where it
    # registers none.
    try_run(
      probe_status probe_built
      SOURCES "${PROJECT_SOURCE_DIR}/cmake/frame_registration_probe.cpp"
      NO_CACHE
      LINK_OPTIONS -static LINKER:--wrap=__register_frame_info
                   LINKER:--wrap=__register_frame_info_bases
      RUN_OUTPUT_VARIABLE probe_output)
    if(NOT probe_built OR NOT probe_status EQUAL 0)
      set(outcome unknown)
    elseif(probe_output MATCHES "^1 1")
      set(outcome reads)
    elseif(probe_output MATCHES "^1")
      set(outcome records)
    else()
      set(outcome none)
    endif()
    # Whether -static-pie links matters where the probe would take it and
    # where it could not tell (without .eh_frame registration, as with
    # ARM's own unwinding tables, the probe does not link).
    if(outcome MATCHES "^(unknown|reads)$")
      check_linker_flag(CXX -static-pie SORTDEMO_LINKS_STATIC_PIE)
      if(NOT SORTDEMO_LINKS_STATIC_PIE)
        string(APPEND outcome "-without-static-pie")
      endif()
    endif()
    # Each outcome, its linkage and its reason.
    set(linkage static)
    if(outcome STREQUAL "reads")
      set(linkage static-pie)
      set(reason "this toolchain's -static start registers the frames with \
an unwinder that reads every frame entry at once, which a -static-pie start \
does without")
    elseif(outcome STREQUAL "reads-without-static-pie")
      set(reason "this toolchain's -static start reads every frame entry, \
but the toolchain cannot link -static-pie")
    elseif(outcome STREQUAL "records")
      set(reason "this toolchain's -static start registers the frames \
without reading them, so -static, which needs no self-relocation, starts \
cheaper")
    elseif(outcome STREQUAL "none")
      set(reason "this toolchain's -static start registers no frames, so \
-static, which needs no self-relocation, starts cheaper")
    elseif(outcome STREQUAL "unknown")
      set(reason "the frame registration probe could not be built or run, \
so the usual one is taken")
    else() # unknown-without-static-pie
      set(reason "this toolchain cannot link -static-pie")
    endif()
  endif()
  # The choice is a user's to see; its reason a maintainer's, at
  # --log-level=VERBOSE and in the build's facts.
  message(STATUS "sortdemo: linked -${linkage}")
  message(VERBOSE "sortdemo: linked -${linkage} as ${reason}")
  set(SORTDEMO_LINKAGE
      "${linkage}"
      PARENT_SCOPE)
  sortdemo_build_fact(SORTDEMO_LINKAGE "${linkage}")
  sortdemo_build_fact(SORTDEMO_LINKAGE_REASON "${reason}")
endfunction()
