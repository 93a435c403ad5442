# SPDX-License-Identifier: MIT
# Build targets that check the repository's sources rather than a build.
#
# Reads: CMAKE_CXX_CLANG_TIDY and CMAKE_CXX_CPPCHECK. Sets: the facts
# SORTDEMO_CLANG_FORMAT and SORTDEMO_SHELLCHECK (the checkers found, which
# the tests use too), the targets format-check, format-fix and shellcheck
# where those checkers are installed, and where the compile-time checkers
# are on, the target that puts the configure step's probe through them.

# format-check lists the C and C++ sources that differ from what
# clang-format writes, format-fix rewrites them, and shellcheck judges the
# shell scripts. The same scripts are the tests format and shellcheck.
find_program(SORTDEMO_CLANG_FORMAT clang-format)
find_program(SORTDEMO_SHELLCHECK shellcheck)
if(SORTDEMO_CLANG_FORMAT)
  set(SORTDEMO_FORMAT_SCRIPT
      "${CMAKE_COMMAND}" -E env
      "SORTDEMO_CLANG_FORMAT=${SORTDEMO_CLANG_FORMAT}" bash
      "${PROJECT_SOURCE_DIR}/tests/repository/format.sh")
  add_custom_target(format-check COMMAND ${SORTDEMO_FORMAT_SCRIPT} VERBATIM)
  add_custom_target(format-fix COMMAND ${SORTDEMO_FORMAT_SCRIPT} --fix
                                       VERBATIM)
endif()
if(SORTDEMO_SHELLCHECK)
  add_custom_target(
    shellcheck
    COMMAND "${CMAKE_COMMAND}" -E env
            "SORTDEMO_SHELLCHECK=${SORTDEMO_SHELLCHECK}" bash
            "${PROJECT_SOURCE_DIR}/tests/repository/shellcheck.sh"
    VERBATIM)
endif()
# A checker not found is no fact, so that the tests name the tool they lack
# rather than CMake's NOTFOUND value.
foreach(checker IN ITEMS SORTDEMO_CLANG_FORMAT SORTDEMO_SHELLCHECK)
  if(${checker})
    sortdemo_build_fact(${checker} "${${checker}}")
  endif()
endforeach()

# The configure step builds and runs the frame registration probe on its own
# (cmake/linkage.cmake); where the checkers run on every compile, it is
# compiled here too, so that they judge it like the rest of the code.
if(CMAKE_CXX_CLANG_TIDY OR CMAKE_CXX_CPPCHECK)
  add_library(sortdemo_frame_registration_probe OBJECT
              cmake/frame_registration_probe.cpp)
  target_compile_features(sortdemo_frame_registration_probe PRIVATE cxx_std_17)
  target_link_libraries(sortdemo_frame_registration_probe
                        PRIVATE sortdemo_warnings)
endif()
