# SPDX-License-Identifier: MIT
# The project's options: what a user chooses at the configure step, each
# with its values checked, and the combinations that cannot build refused.
# BUILDING.md lists them for users; each is used in the concern it names.
#
# Reads: the cache. Sets: SORTDEMO_CUDA, SORTDEMO_THRUST (cmake/thrust.cmake),
# SORTDEMO_STATIC and SORTDEMO_STATIC_LINKAGE (cmake/linkage.cmake),
# SORTDEMO_MEMCHECK and SORTDEMO_VALGRIND (tests/lib/test-lib.sh),
# SORTDEMO_STATIC_ANALYSIS (cmake/static_analysis.cmake) and
# SORTDEMO_BENCH_PROGRAMS (bench/), and the facts SORTDEMO_CUDA (whether
# this is the CUDA build, which the test command holds a CUDA preset's tree
# to), SORTDEMO_STATIC and SORTDEMO_STATIC_LINKAGE (what the test linkage
# holds the linkage chosen to).

# sortdemo_choice(NAME DEFAULT DOC VALUE...): a cache string that takes one
# of the VALUEs, DEFAULT unless set; any other value stops the configure
# step.
function(sortdemo_choice name default doc)
  set(${name}
      "${default}"
      CACHE STRING "${doc}")
  set_property(CACHE ${name} PROPERTY STRINGS ${ARGN})
  if(NOT ${name} IN_LIST ARGN)
    set(values ${ARGN})
    list(POP_BACK values last)
    list(JOIN values ", " values)
    message(FATAL_ERROR "sortdemo: ${name} is '${${name}}'; expected "
                        "${values} or ${last}")
  endif()
endfunction()

option(SORTDEMO_CUDA
       "Compile main.cpp with nvcc as CUDA code and link the CUDA runtime" OFF)
sortdemo_build_fact(SORTDEMO_CUDA "$<BOOL:${SORTDEMO_CUDA}>")
sortdemo_choice(
  SORTDEMO_THRUST auto
  "Thrust release to use unless Thrust_DIR names one (cmake/thrust.cmake)"
  auto system cuda-toolkit)
option(SORTDEMO_STATIC
       "Link sortdemo statically (the CUDA build: all but the C library)" ON)
sortdemo_choice(
  SORTDEMO_STATIC_LINKAGE auto
  "How a static program is linked (cmake/linkage.cmake)" auto static
  static-pie)
sortdemo_build_fact(SORTDEMO_STATIC "$<BOOL:${SORTDEMO_STATIC}>")
sortdemo_build_fact(SORTDEMO_STATIC_LINKAGE "${SORTDEMO_STATIC_LINKAGE}")
option(SORTDEMO_MEMCHECK "Run every test's programs under valgrind memcheck"
       OFF)
# valgrind replaces the allocator of a dynamically linked program only; a
# configuration whose point is valgrind stops where there is none, rather
# than pass with every test skipped.
if(SORTDEMO_MEMCHECK AND SORTDEMO_STATIC)
  message(FATAL_ERROR "sortdemo: memcheck cannot watch the allocator of a "
                      "static program; set SORTDEMO_STATIC=OFF")
endif()
if(SORTDEMO_MEMCHECK)
  find_program(SORTDEMO_VALGRIND valgrind)
  if(NOT SORTDEMO_VALGRIND)
    message(FATAL_ERROR "sortdemo: SORTDEMO_MEMCHECK is ON but valgrind is "
                        "not installed (apt-get install valgrind)")
  endif()
endif()
option(SORTDEMO_STATIC_ANALYSIS
       "Run clang-tidy and cppcheck on every compile of the project's code" OFF)
option(SORTDEMO_BENCH_PROGRAMS
       "Also build the benchmark's comparison programs (for the checkers)" OFF)
