# SPDX-License-Identifier: MIT
# Every test's timeout, set when CTest reads the tests (a TEST_INCLUDE_FILES
# script of tests/timeouts/CMakeLists.txt): the SECONDS that the line
# "# Time limit: SECONDS s" of the test script's head declares (the one
# place it is written, read here alone; tests/README.md says how it is
# chosen), times this machine's slowness. A
# timeout is there to end a hang, never to judge speed, so the slowness is
# measured here rather than assumed: the time the tree's C++ compiler takes
# to check time_reference.cpp beside this file, against the time a native
# amd64 machine takes (0.5 s, a little over what a loaded one took),
# rounded up, and never less than 1. An emulated or slow machine, where the
# tests' compiles, cmake and programs are all that much slower, so gets
# timeouts that much longer; on a native machine a hang ends within
# SECONDS, four minutes at the most, or twice that under a load that
# halves the measured speed. SORTDEMO_TEST_TIME_SCALE, where it is
# set, is taken instead of a measurement.
#
# Reads, from the file tests/timeouts/CMakeLists.txt writes beside its
# CTest file: sortdemo_test_scripts (NAME SCRIPT pairs),
# sortdemo_time_scale (the setting, or empty), sortdemo_cxx_compiler,
# sortdemo_time_reference and sortdemo_time_scale_file. Sets: each test's
# TIMEOUT, and sortdemo_time_scale_file's contents (the scale and how it
# was found), which the test command's summary shows.

set(native_microseconds 500000)
set(scale "${sortdemo_time_scale}")
if(NOT scale AND EXISTS "${sortdemo_time_scale_file}")
  # Measured once for the tree, by the first CTest run that read it.
  file(READ "${sortdemo_time_scale_file}" recorded)
  string(REGEX MATCH "^[1-9][0-9]*" scale "${recorded}")
endif()
if(NOT scale)
  # No launcher: a compiler cache would answer from the cache and say
  # nothing of the machine.
  string(TIMESTAMP started "%s%f" UTC)
  execute_process(
    COMMAND "${sortdemo_cxx_compiler}" -std=c++17 -fsyntax-only
            "${sortdemo_time_reference}"
    RESULT_VARIABLE result
    OUTPUT_QUIET ERROR_QUIET)
  string(TIMESTAMP ended "%s%f" UTC)
  math(EXPR took "${ended} - ${started}")
  if(result EQUAL 0)
    math(EXPR scale
         "(${took} + ${native_microseconds} - 1) / ${native_microseconds}")
    if(scale LESS 1) # a clock set back while it ran
      set(scale 1)
    endif()
    math(EXPR milliseconds "${took} / 1000")
    set(how "measured: the reference compile took ${milliseconds} ms")
  else()
    # A compiler that cannot check the reference here (a cross compiler
    # without the host's headers) says nothing of the speed: the timeouts
    # stay as SECONDS gives them, and the file says why.
    set(scale 1)
    set(how "not measured: ${sortdemo_cxx_compiler} could not check \
${sortdemo_time_reference} (${result})")
  endif()
  # Written whole under another name first, as two CTest runs may read the
  # tree at once.
  string(RANDOM LENGTH 8 suffix)
  file(WRITE "${sortdemo_time_scale_file}.${suffix}" "${scale} ${how}\n")
  file(RENAME "${sortdemo_time_scale_file}.${suffix}"
       "${sortdemo_time_scale_file}")
endif()

while(sortdemo_test_scripts)
  list(POP_FRONT sortdemo_test_scripts name script)
  file(STRINGS "${script}" limit REGEX "^# Time limit: [1-9][0-9]* s"
       LIMIT_COUNT 1)
  if(NOT limit MATCHES "^# Time limit: ([1-9][0-9]*) s")
    message(FATAL_ERROR "sortdemo: ${script} declares no time limit: its "
                        "head needs a line '# Time limit: SECONDS s'")
  endif()
  math(EXPR timeout "${CMAKE_MATCH_1} * ${scale}")
  set_tests_properties("${name}" PROPERTIES TIMEOUT "${timeout}")
endwhile()
