# SPDX-License-Identifier: MIT
# Static analysis: with SORTDEMO_STATIC_ANALYSIS, clang-tidy (with the checks
# that .clang-tidy chooses, each one left out with its reason there) and
# cppcheck judge every compile of the project's own C and C++ code, and a
# finding fails the build. Thrust's headers are system headers and are not
# judged. They judge C and C++ compiles only: nvcc's compile of main.cpp as
# CUDA they do not read. The lint configuration judges main.cpp as C++ and
# the CUDA build's test program too, compiled alone (tests/CMakeLists.txt).
#
# Reads: SORTDEMO_STATIC_ANALYSIS. Sets: CMAKE_C_CLANG_TIDY,
# CMAKE_CXX_CLANG_TIDY, CMAKE_C_CPPCHECK and CMAKE_CXX_CPPCHECK, which every
# target defined after this file takes.

if(NOT SORTDEMO_STATIC_ANALYSIS)
  return()
endif()
find_program(SORTDEMO_CLANG_TIDY clang-tidy REQUIRED)
find_program(SORTDEMO_CPPCHECK cppcheck REQUIRED)
# A clang-tidy that cannot read .clang-tidy says so on every compile and
# goes on with its default checks alone, which would pass code that the
# file's checks refuse: the configure step stops instead.
execute_process(
  COMMAND "${SORTDEMO_CLANG_TIDY}" --dump-config
  WORKING_DIRECTORY "${PROJECT_SOURCE_DIR}"
  OUTPUT_QUIET
  ERROR_VARIABLE clang_tidy_errors
  RESULT_VARIABLE clang_tidy_result)
if(NOT clang_tidy_result EQUAL 0 OR clang_tidy_errors MATCHES "[^ \n]")
  string(STRIP "${clang_tidy_errors}" clang_tidy_errors)
  message(FATAL_ERROR "sortdemo: ${SORTDEMO_CLANG_TIDY} cannot read "
                      ".clang-tidy: ${clang_tidy_errors}")
endif()
set(sortdemo_cppcheck
    "${SORTDEMO_CPPCHECK}"
    --enable=warning,style,performance,portability
    # A finding that the code must keep is suppressed where it stands, with
    # the reason beside it.
    --inline-suppr
    # cppcheck 2.11 and later (Debian 13's) add a note when their normal
    # check level stops following branches, and count it as a finding; it
    # says how far the analysis went, not what is wrong with the code, and
    # Debian 12's 2.10 analyses at that level silently.
    --suppress=normalCheckLevelMaxBranches
    --error-exitcode=1)
foreach(language IN ITEMS C CXX)
  set(CMAKE_${language}_CLANG_TIDY "${SORTDEMO_CLANG_TIDY}")
  set(CMAKE_${language}_CPPCHECK ${sortdemo_cppcheck})
endforeach()
