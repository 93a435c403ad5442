# SPDX-License-Identifier: MIT
# The build's facts: what the configure step chose and where the build puts
# its programs, for the benchmark and the test scripts, which read them from
# build-facts.txt in the build tree (one NAME=VALUE a line) rather than from
# the cache or a tool's messages. Each concern declares its own facts with
# sortdemo_build_fact(), beside the code that decides them. A
# multi-configuration generator's tree has a file for each build type,
# BUILD_TYPE/build-facts.txt, and build-facts.txt at its top is its default
# build type's (CMAKE_DEFAULT_BUILD_TYPE, cmake/build_type.cmake).
#
# Reads: SORTDEMO_BUILD_TYPE_DIR and sortdemo_multi_config
# (cmake/build_type.cmake). Sets: sortdemo_build_fact(),
# sortdemo_write_build_facts(), which writes the files at generate time, so
# a VALUE may be a generator expression such as $<TARGET_FILE:...>, the
# facts SORTDEMO_BUILD_TYPE (the build type built, $<CONFIG>) and
# SORTDEMO_GENERATOR (the tree's generator, which the scripts compare with
# the one CMAKE_GENERATOR asks for), SORTDEMO_CXX_COMPILER (the tree's C++
# compiler, which the scripts look for before they configure the tree
# again), and
# SORTDEMO_BUILD_FACTS (the file of the build type being built, for the
# tests' environment).

# sortdemo_build_fact(NAME VALUE): NAME (SORTDEMO_..., the variable the
# scripts read) is VALUE in this build.
function(sortdemo_build_fact name value)
  if(NOT name MATCHES "^SORTDEMO_[A-Z0-9_]+$")
    message(FATAL_ERROR "sortdemo_build_fact: '${name}' is not a fact name")
  endif()
  string(REPLACE "\n" " " value "${value}")
  # A list's semicolons stay in the value (the file is written through
  # file(GENERATE), which reads $<SEMICOLON>), not splitting the fact.
  string(REPLACE ";" "$<SEMICOLON>" value "${value}")
  set_property(GLOBAL APPEND PROPERTY SORTDEMO_BUILD_FACTS "${name}=${value}")
endfunction()

sortdemo_build_fact(SORTDEMO_BUILD_TYPE "$<CONFIG>")
sortdemo_build_fact(SORTDEMO_GENERATOR "${CMAKE_GENERATOR}")
sortdemo_build_fact(SORTDEMO_CXX_COMPILER "${CMAKE_CXX_COMPILER}")
set(SORTDEMO_BUILD_FACTS "${SORTDEMO_BUILD_TYPE_DIR}/build-facts.txt")

# sortdemo_write_build_facts(): writes every fact declared so far.
function(sortdemo_write_build_facts)
  get_property(facts GLOBAL PROPERTY SORTDEMO_BUILD_FACTS)
  list(JOIN facts "\n" content)
  file(GENERATE OUTPUT "${SORTDEMO_BUILD_FACTS}" CONTENT "${content}\n")
  if(sortdemo_multi_config)
    file(
      GENERATE
      OUTPUT "${PROJECT_BINARY_DIR}/build-facts.txt"
      CONTENT "${content}\n"
      CONDITION "$<CONFIG:${CMAKE_DEFAULT_BUILD_TYPE}>")
  endif()
endfunction()
