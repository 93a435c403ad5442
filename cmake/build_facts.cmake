# SPDX-License-Identifier: MIT
# The build's facts: what the configure step chose and where the build puts
# its programs, for the benchmark and the test scripts, which read them from
# build-facts.txt in the build tree (one NAME=VALUE a line) rather than from
# the cache or a tool's messages. Each concern declares its own facts with
# sortdemo_build_fact(), beside the code that decides them.
#
# Reads: nothing. Sets: sortdemo_build_fact() and
# sortdemo_write_build_facts(), which writes the file at generate time, so
# a VALUE may be a generator expression such as $<TARGET_FILE:...>.

# sortdemo_build_fact(NAME VALUE): NAME (SORTDEMO_..., the variable the
# scripts read) is VALUE in this build.
function(sortdemo_build_fact name value)
  if(NOT name MATCHES "^SORTDEMO_[A-Z0-9_]+$")
    message(FATAL_ERROR "sortdemo_build_fact: '${name}' is not a fact name")
  endif()
  string(REPLACE "\n" " " value "${value}")
  set_property(GLOBAL APPEND PROPERTY SORTDEMO_BUILD_FACTS "${name}=${value}")
endfunction()

# sortdemo_write_build_facts(): writes every fact declared so far.
function(sortdemo_write_build_facts)
  get_property(facts GLOBAL PROPERTY SORTDEMO_BUILD_FACTS)
  list(JOIN facts "\n" content)
  file(GENERATE OUTPUT "${PROJECT_BINARY_DIR}/build-facts.txt"
       CONTENT "${content}\n")
endfunction()
