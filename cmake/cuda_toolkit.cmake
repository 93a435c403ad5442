# SPDX-License-Identifier: MIT
# The CUDA toolkit: which nvcc, whether it works, and which Thrust it
# compiles. This is the one search for the toolkit: the build includes this
# file, and the scripts run it (lib/find-cuda-toolkit.sh, through
# cmake -P), so the skip decision of the test command, the benchmark, the
# tests and a configure step by hand all take the same toolkit.
#
# Reads: CMAKE_CUDA_COMPILER, CMAKE_CUDA_HOST_COMPILER, the environment's
# CUDACXX, CUDAHOSTCXX and PATH.
# Defines sortdemo_enable_cuda() (below), SORTDEMO_NO_CUDA_TOOLKIT_HINT
# (what to do where no toolkit works, set anew by the search), and
# sortdemo_find_cuda_toolkit(), which sets, once a configure step however
# often it is called:
#   SORTDEMO_NVCC                     the toolkit's nvcc
#   SORTDEMO_CUDA_TOOLKIT_DIR         the directory nvcc runs from, less bin
#   SORTDEMO_NVCC_HOST_COMPILER       the host compiler nvcc hands host
#                                     code to, such as "GCC 11.3.0"
#   SORTDEMO_NVCC_HOST_COMPILER_PATH  that compiler, where
#                                     CMAKE_CUDA_HOST_COMPILER or
#                                     CUDAHOSTCXX names it
#   SORTDEMO_NVCC_THRUST_INCLUDE_DIR  where the thrust/ headers that nvcc
#                                     includes lie (a real path)
#   SORTDEMO_NVCC_THRUST_VERSION      their release, such as 1.17.2
# or, where there is no toolkit that works, SORTDEMO_NO_CUDA_TOOLKIT to the
# reason. Run as a script (cmake [-DCMAKE_CUDA_COMPILER=NVCC] -P this file)
# it prints the lines nvcc=SORTDEMO_NVCC and toolkit=SORTDEMO_CUDA_TOOLKIT_DIR,
# or the line no_toolkit=REASON.
#
# Which nvcc: the one that CMAKE_CUDA_COMPILER or CUDACXX names, otherwise
# nvcc on PATH, otherwise /usr/local/cuda/bin/nvcc, where NVIDIA's packages
# put it without adding it to PATH. Its host compiler is the one that
# CMAKE_CUDA_HOST_COMPILER or CUDAHOSTCXX names, CMake's own ways of
# choosing it (given to nvcc as -ccbin), otherwise nvcc's own choice. It is
# a toolkit only if it preprocesses a probe as CUDA C++17, as the build
# compiles (cmake/cuda_toolkit_probe.cu): a wrapper left behind by a removed
# toolkit, or Debian's nvcc before a host compiler is installed, answers
# --version but compiles nothing. The toolkit's Thrust is the one its nvcc
# includes, read from the probe's preprocessed form, whatever the layout:
# NVIDIA's packages put it inside the toolkit, Debian's nvcc compiles
# Debian's libthrust-dev in /usr/include. CMake's own toolkit search
# (FindCUDAToolkit) is not used: it looks elsewhere and differs between
# CMake releases.

set(SORTDEMO_CUDA_TOOLKIT_PROBE
    "${CMAKE_CURRENT_LIST_DIR}/cuda_toolkit_probe.cu")

# What to do where there is no toolkit, and where its nvcc runs but
# compiles nothing: then the toolkit is there and its host compiler is not
# (Debian's toolkit installed beside a clang that met its dependency).
set(SORTDEMO_NO_CUDA_TOOLKIT_HINT
    "install the CUDA toolkit or set CMAKE_CUDA_COMPILER to its nvcc")
set(sortdemo_no_host_compiler_hint
    "install a host compiler that this nvcc takes, or name one with \
CUDAHOSTCXX (for Debian's toolkit, scripts/install-deps.sh build installs \
the g++ that it names)")

# sortdemo_cuda_toolkit_fail(REASON [HINT]): no toolkit, for REASON, and
# HINT (the install hint by default) as what to do.
macro(sortdemo_cuda_toolkit_fail reason)
  set(SORTDEMO_NO_CUDA_TOOLKIT
      "${reason}"
      PARENT_SCOPE)
  if(NOT "${ARGN}" STREQUAL "")
    set(SORTDEMO_NO_CUDA_TOOLKIT_HINT
        "${ARGN}"
        PARENT_SCOPE)
  endif()
  return()
endmacro()

function(sortdemo_find_cuda_toolkit)
  if(SORTDEMO_NVCC OR SORTDEMO_NO_CUDA_TOOLKIT)
    return()
  endif()
  if(CMAKE_CUDA_COMPILER)
    set(nvcc "${CMAKE_CUDA_COMPILER}")
    set(origin "the CUDA compiler '${nvcc}' (CMAKE_CUDA_COMPILER)")
  elseif(NOT "$ENV{CUDACXX}" STREQUAL "")
    set(nvcc "$ENV{CUDACXX}")
    set(origin "the CUDA compiler '${nvcc}' (CUDACXX)")
  else()
    # The same places in a configure step and in script mode, which knows
    # no system prefixes.
    find_program(
      nvcc nvcc
      PATHS ENV PATH /usr/local/cuda/bin
      NO_DEFAULT_PATH NO_CACHE)
    if(NOT nvcc)
      sortdemo_cuda_toolkit_fail(
        "there is no nvcc on PATH or in /usr/local/cuda/bin")
    endif()
    set(origin "'${nvcc}'")
  endif()

  set(host_compiler_path "")
  set(ccbin "")
  if(CMAKE_CUDA_HOST_COMPILER)
    set(host_compiler_path "${CMAKE_CUDA_HOST_COMPILER}")
    set(host_compiler_origin CMAKE_CUDA_HOST_COMPILER)
  elseif(NOT "$ENV{CUDAHOSTCXX}" STREQUAL "")
    set(host_compiler_path "$ENV{CUDAHOSTCXX}")
    set(host_compiler_origin CUDAHOSTCXX)
  endif()
  if(host_compiler_path)
    set(ccbin -ccbin "${host_compiler_path}")
    string(APPEND origin " with the host compiler '${host_compiler_path}' "
           "(${host_compiler_origin})")
  endif()

  # Preprocessing the probe as CUDA code proves that nvcc runs with its host
  # compiler and finds the CUDA headers; --verbose adds the directory nvcc
  # runs from (_HERE_) to what it says on standard error. In the
  # preprocessed probe, line markers name each header that nvcc includes,
  # and the facts stand in the probe's own declarations, which line markers
  # may break across lines where a macro expands. (Compiling it as well
  # would take ten times as long, at every configure step that looks for
  # the toolkit; the CUDA build compiles CUDA code as CMake enables the
  # language, and says there what fails.)
  execute_process(
    COMMAND "${nvcc}" ${ccbin} --verbose -std=c++17 -x cu -E
            "${SORTDEMO_CUDA_TOOLKIT_PROBE}"
    RESULT_VARIABLE result
    OUTPUT_VARIABLE preprocessed
    ERROR_VARIABLE said)
  if(NOT result EQUAL 0)
    # nvcc's own words, less the commands that --verbose lists.
    string(REGEX REPLACE "(^|\n)#\\$ [^\n]*" "" error "${said}")
    string(STRIP "${error}" error)
    string(REGEX REPLACE "[ \t\r\n]+" " " error "${error}")
    if(NOT result MATCHES "^[0-9]+$")
      sortdemo_cuda_toolkit_fail("${origin} cannot be run: ${result}")
    elseif(error STREQUAL "")
      set(error "exit status ${result}")
    endif()
    sortdemo_cuda_toolkit_fail("${origin} cannot compile: ${error}"
                               "${sortdemo_no_host_compiler_hint}")
  endif()
  if(NOT said MATCHES "#\\$ _HERE_=([^\n]*)")
    sortdemo_cuda_toolkit_fail("${origin} does not say where it runs from")
  endif()
  file(REAL_PATH "${CMAKE_MATCH_1}/.." toolkit_dir)

  if(NOT preprocessed MATCHES "\n# [0-9]+ \"([^\"\n]*)/thrust/version\\.h\"")
    sortdemo_cuda_toolkit_fail(
      "${origin} compiles no thrust/version.h that it names")
  endif()
  file(REAL_PATH "${CMAKE_MATCH_1}" thrust_include_dir)
  string(REGEX REPLACE "\n#[^\n]*" "" declarations "${preprocessed}")
  string(REGEX REPLACE "[ \t\r\n]+" " " declarations "${declarations}")
  if(NOT declarations MATCHES "sortdemo_probe_thrust_version = ([0-9]+) ?;")
    sortdemo_cuda_toolkit_fail("${origin} gives no THRUST_VERSION")
  endif()
  # THRUST_VERSION is major * 100000 + minor * 100 + patch.
  math(EXPR major "${CMAKE_MATCH_1} / 100000")
  math(EXPR minor "${CMAKE_MATCH_1} / 100 % 1000")
  math(EXPR patch "${CMAKE_MATCH_1} % 100")
  set(host_compiler "an unknown compiler")
  if(declarations MATCHES "sortdemo_probe_host_compiler = ([^;]*);")
    string(REGEX REPLACE "\" *\"|\"" "" host_compiler "${CMAKE_MATCH_1}")
    string(STRIP "${host_compiler}" host_compiler)
  endif()

  set(SORTDEMO_NVCC
      "${nvcc}"
      PARENT_SCOPE)
  set(SORTDEMO_CUDA_TOOLKIT_DIR
      "${toolkit_dir}"
      PARENT_SCOPE)
  set(SORTDEMO_NVCC_HOST_COMPILER
      "${host_compiler}"
      PARENT_SCOPE)
  set(SORTDEMO_NVCC_HOST_COMPILER_PATH
      "${host_compiler_path}"
      PARENT_SCOPE)
  set(SORTDEMO_NVCC_THRUST_INCLUDE_DIR
      "${thrust_include_dir}"
      PARENT_SCOPE)
  set(SORTDEMO_NVCC_THRUST_VERSION
      "${major}.${minor}.${patch}"
      PARENT_SCOPE)
endfunction()

# sortdemo_enable_cuda(): enables CMake's CUDA language with the toolkit
# found, for the CUDA build, and says which toolkit and host compiler it
# takes; stops the configure step where there is none.
macro(sortdemo_enable_cuda)
  sortdemo_find_cuda_toolkit()
  if(NOT SORTDEMO_NVCC)
    message(FATAL_ERROR "sortdemo: SORTDEMO_CUDA is ON but no CUDA compiler "
                        "was found: ${SORTDEMO_NO_CUDA_TOOLKIT}; "
                        "${SORTDEMO_NO_CUDA_TOOLKIT_HINT}")
  endif()
  set(CMAKE_CUDA_COMPILER
      "${SORTDEMO_NVCC}"
      CACHE FILEPATH "The CUDA toolkit's nvcc")
  # A host compiler named by CUDAHOSTCXX stays the tree's, as the compiler
  # does, so that the next configure step's search takes it too.
  if(SORTDEMO_NVCC_HOST_COMPILER_PATH)
    set(CMAKE_CUDA_HOST_COMPILER
        "${SORTDEMO_NVCC_HOST_COMPILER_PATH}"
        CACHE FILEPATH "The host compiler that nvcc is given")
  endif()
  enable_language(CUDA)
  message(STATUS "sortdemo: CUDA toolkit in ${SORTDEMO_CUDA_TOOLKIT_DIR}: "
                 "${SORTDEMO_NVCC} compiles host code with "
                 "${SORTDEMO_NVCC_HOST_COMPILER}")
  sortdemo_build_fact(SORTDEMO_NVCC "${SORTDEMO_NVCC}")
  sortdemo_build_fact(SORTDEMO_CUDA_TOOLKIT_DIR "${SORTDEMO_CUDA_TOOLKIT_DIR}")
endmacro()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  sortdemo_find_cuda_toolkit()
  if(SORTDEMO_NVCC)
    set(facts "nvcc=${SORTDEMO_NVCC}" "toolkit=${SORTDEMO_CUDA_TOOLKIT_DIR}")
  else()
    set(facts "no_toolkit=${SORTDEMO_NO_CUDA_TOOLKIT}")
  endif()
  list(JOIN facts "\n" facts)
  execute_process(COMMAND "${CMAKE_COMMAND}" -E echo "${facts}")
endif()
