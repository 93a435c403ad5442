# SPDX-License-Identifier: MIT
# Thrust: which release the build compiles, and the target sortdemo::thrust
# that brings it.
#
# Reads: SORTDEMO_THRUST, SORTDEMO_CUDA, a Thrust_DIR that the user set,
# and, where the toolkit's Thrust is wanted, the toolkit search of
# cmake/cuda_toolkit.cmake (included before), which it runs. Sets:
# sortdemo::thrust (with Thrust's CUDA device system in the CUDA build),
# what Thrust's package sets (Thrust_VERSION, and its private
# _THRUST_INCLUDE_DIR, read here for the headers' directory),
# SORTDEMO_THRUST_DIR (the package directory) and
# SORTDEMO_THRUST_INCLUDE_DIR (its headers, a real path), each also a build
# fact, as is SORTDEMO_THRUST_VERSION (Thrust_VERSION);
# sortdemo_compile_as_program_code(), which compiles a target as C++17 (as
# CUDA C++17 in the CUDA build) with the project's warnings and that Thrust;
# and, through tests/thrust/defects.cmake, what the release is known to get
# wrong.
#
# Thrust is header-only. system is the distribution's package (Debian's
# libthrust-dev): it is what a user installs, the sorts of NVIDIA's CUDA
# 13.0, 3.0.1, take about 1.6 times its instructions (bench/README.md),
# and it sorts negative int keys right, which 3.0.1 does not (see
# tests/thrust/defects.cmake). A CUDA toolkit's bin directory on PATH would
# otherwise put NVIDIA's bundled Thrust first, so that search leaves PATH
# out. cuda-toolkit is the Thrust that the toolkit's nvcc includes: NVIDIA's
# toolkit brings its own, inside the toolkit; Debian's nvcc compiles
# Debian's libthrust-dev, so there the two choices are one Thrust. auto, the
# default, takes system where it is installed and the toolkit's otherwise;
# the CUDA build takes the toolkit's. -DThrust_DIR=<dir> picks any release
# directly. The CUDA build compiles whatever nvcc includes first, so it
# takes a Thrust_DIR or system only where that is the same Thrust, and
# refuses one that is not.

# What to do where no Thrust is found. libthrust-dev is not in every
# Debian (testing lacks it at times): scripts/install-deps.sh installs it
# where apt has it and says what works instead where not.
set(SORTDEMO_NO_THRUST_HINT
    "scripts/install-deps.sh build installs Debian's libthrust-dev, or says \
what works where apt has none; or point Thrust_DIR at a directory that holds \
thrust-config.cmake")
# A toolchain with a root path (an SDK's, a sysroot) that confines the
# package search to it finds no Thrust that the build machine has
# installed; Thrust is headers alone, the same for every architecture, so
# the build machine's serves, through Thrust_DIR (taken from where it is,
# below).
if((CMAKE_FIND_ROOT_PATH OR CMAKE_SYSROOT)
   AND CMAKE_FIND_ROOT_PATH_MODE_PACKAGE STREQUAL "ONLY")
  set(root_path "${CMAKE_SYSROOT}")
  if(CMAKE_FIND_ROOT_PATH)
    list(JOIN CMAKE_FIND_ROOT_PATH ", " root_path)
  endif()
  set(SORTDEMO_NO_THRUST_HINT
      "the toolchain looks for packages only in its root path (${root_path}), \
which holds none of Thrust; Thrust is the same for every architecture: point \
Thrust_DIR at the build machine's, such as /usr/share/cmake/thrust \
(libthrust-dev), or install one in the root path")
endif()

# A Thrust_DIR in the cache is always the user's: each search of the
# project's own takes the one that find_package caches out of the cache at
# once (with libcudacxx_DIR and CUB_DIR, which Thrust's package caches
# beside it), whether the configure step then goes on or stops. So every
# configure step searches anew, a tree follows the machine (one that fell
# back to the toolkit's Thrust takes Debian's once it is installed), a
# changed SORTDEMO_THRUST takes effect, and two releases never mix.
set(SORTDEMO_USER_THRUST_DIR "${Thrust_DIR}")

# sortdemo_forget_thrust_parts(): takes the directories that Thrust's
# package caches for its parts out of the cache.
macro(sortdemo_forget_thrust_parts)
  unset(CUB_DIR CACHE)
  unset(libcudacxx_DIR CACHE)
endmacro()
sortdemo_forget_thrust_parts()

# sortdemo_find_thrust(FIND_PACKAGE_OPTION...): find_package(Thrust) with
# these options; sets SORTDEMO_THRUST_DIR and SORTDEMO_THRUST_INCLUDE_DIR
# where it finds one, and leaves nothing of its own in the cache. A package
# that is found but declares itself unusable would end find_package's
# search there, hiding any later one (Debian's behind a broken one earlier
# on CMAKE_PREFIX_PATH): the search says which it passed and goes on
# without that directory, until a package is usable or none is left.
macro(sortdemo_find_thrust)
  set(sortdemo_passed_thrust_dirs "")
  set(sortdemo_ignore_path_before "${CMAKE_IGNORE_PATH}")
  while(TRUE)
    find_package(Thrust CONFIG QUIET ${ARGN})
    if(Thrust_FOUND OR NOT Thrust_CONSIDERED_CONFIGS)
      break()
    endif()
    message(STATUS "sortdemo: the Thrust package ${Thrust_CONSIDERED_CONFIGS}"
                   " is unusable: ${Thrust_NOT_FOUND_MESSAGE}")
    list(GET Thrust_CONSIDERED_CONFIGS 0 sortdemo_unusable)
    cmake_path(GET sortdemo_unusable PARENT_PATH sortdemo_unusable)
    if(sortdemo_unusable IN_LIST sortdemo_passed_thrust_dirs)
      break()
    endif()
    list(APPEND sortdemo_passed_thrust_dirs "${sortdemo_unusable}")
    list(APPEND CMAKE_IGNORE_PATH "${sortdemo_unusable}")
    unset(Thrust_DIR CACHE)
  endwhile()
  set(CMAKE_IGNORE_PATH "${sortdemo_ignore_path_before}")
  set(SORTDEMO_THRUST_DIR "")
  if(Thrust_FOUND)
    set(SORTDEMO_THRUST_DIR "${Thrust_DIR}")
    # Thrust's package (1.17 to 3.0) keeps the directory of the headers it
    # found beside itself here.
    file(REAL_PATH "${_THRUST_INCLUDE_DIR}" SORTDEMO_THRUST_INCLUDE_DIR)
  endif()
  if(NOT SORTDEMO_USER_THRUST_DIR)
    unset(Thrust_DIR CACHE)
  endif()
  sortdemo_forget_thrust_parts()
endmacro()

# sortdemo_find_toolkit_thrust(): the package of the Thrust that the
# toolkit's nvcc includes, looked for under the directories above those
# headers, nearest first (NVIDIA's: the toolkit; Debian's: /usr). Where
# there is none, SORTDEMO_NO_TOOLKIT_THRUST says why.
macro(sortdemo_find_toolkit_thrust)
  sortdemo_find_cuda_toolkit()
  set(SORTDEMO_NO_TOOLKIT_THRUST "${SORTDEMO_NO_CUDA_TOOLKIT}")
  set(Thrust_FOUND FALSE)
  if(SORTDEMO_NVCC)
    set(prefixes "")
    set(dir "${SORTDEMO_NVCC_THRUST_INCLUDE_DIR}")
    cmake_path(GET dir PARENT_PATH parent)
    while(NOT parent STREQUAL dir)
      list(APPEND prefixes "${parent}")
      set(dir "${parent}")
      cmake_path(GET dir PARENT_PATH parent)
    endwhile()
    set(nvcc_thrust "nvcc compiles Thrust ${SORTDEMO_NVCC_THRUST_VERSION} \
from ${SORTDEMO_NVCC_THRUST_INCLUDE_DIR}")
    sortdemo_find_thrust(PATHS ${prefixes} NO_DEFAULT_PATH)
    if(NOT Thrust_FOUND)
      set(SORTDEMO_NO_TOOLKIT_THRUST
          "${nvcc_thrust}, but no thrust-config.cmake above it")
    elseif(NOT SORTDEMO_THRUST_INCLUDE_DIR STREQUAL
           SORTDEMO_NVCC_THRUST_INCLUDE_DIR)
      set(SORTDEMO_NO_TOOLKIT_THRUST
          "${nvcc_thrust}, but the nearest thrust-config.cmake above it, in \
${SORTDEMO_THRUST_DIR}, is of the headers in ${SORTDEMO_THRUST_INCLUDE_DIR}")
      set(Thrust_FOUND FALSE)
    endif()
  endif()
endmacro()

if(SORTDEMO_USER_THRUST_DIR)
  # The user's Thrust is taken where it is, in a toolchain's root path or
  # not: Thrust's package looks for its headers beside itself.
  set(sortdemo_root_modes_before "${CMAKE_FIND_ROOT_PATH_MODE_PACKAGE}"
                                 "${CMAKE_FIND_ROOT_PATH_MODE_INCLUDE}")
  set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)
  set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE BOTH)
  sortdemo_find_thrust(PATHS "${SORTDEMO_USER_THRUST_DIR}" NO_DEFAULT_PATH)
  list(POP_FRONT sortdemo_root_modes_before CMAKE_FIND_ROOT_PATH_MODE_PACKAGE
       CMAKE_FIND_ROOT_PATH_MODE_INCLUDE)
  if(NOT Thrust_FOUND)
    message(FATAL_ERROR "sortdemo: Thrust_DIR is '${SORTDEMO_USER_THRUST_DIR}'"
                        ", which holds no usable thrust-config.cmake")
  endif()
  set(thrust_choice "Thrust_DIR is '${SORTDEMO_USER_THRUST_DIR}'")
  set(thrust_remedy "unset Thrust_DIR")
elseif(SORTDEMO_THRUST STREQUAL "system")
  sortdemo_find_thrust(NO_SYSTEM_ENVIRONMENT_PATH)
  if(NOT Thrust_FOUND)
    message(FATAL_ERROR "sortdemo: SORTDEMO_THRUST is system, but the "
                        "distribution's Thrust was not found; "
                        "${SORTDEMO_NO_THRUST_HINT}")
  endif()
  set(thrust_choice "SORTDEMO_THRUST is system")
  set(thrust_remedy "set SORTDEMO_THRUST to auto or cuda-toolkit")
elseif(SORTDEMO_CUDA OR SORTDEMO_THRUST STREQUAL "cuda-toolkit")
  sortdemo_find_toolkit_thrust()
  if(NOT Thrust_FOUND)
    message(FATAL_ERROR "sortdemo: the CUDA toolkit's Thrust was not found: "
                        "${SORTDEMO_NO_TOOLKIT_THRUST}; "
                        "${SORTDEMO_NO_CUDA_TOOLKIT_HINT}")
  endif()
else()
  sortdemo_find_thrust(NO_SYSTEM_ENVIRONMENT_PATH)
  if(NOT Thrust_FOUND)
    set(unusable_system_thrust "${sortdemo_passed_thrust_dirs}")
    sortdemo_find_toolkit_thrust()
    if(NOT Thrust_FOUND)
      message(FATAL_ERROR "sortdemo: no Thrust was found; "
                          "${SORTDEMO_NO_THRUST_HINT}")
    elseif(unusable_system_thrust)
      message(STATUS "sortdemo: no usable package of the distribution's "
                     "Thrust was found, so the CUDA toolkit's Thrust is used")
    else()
      message(STATUS "sortdemo: Debian's libthrust-dev is not installed, so "
                     "the CUDA toolkit's Thrust is used; libthrust-dev's is "
                     "cheaper at run time: where apt has it, "
                     "scripts/install-deps.sh build installs it, and the "
                     "next configure step takes it")
    endif()
  endif()
endif()

# The CUDA build compiles the Thrust that nvcc includes, which nvcc puts
# before any other include directory: a Thrust chosen otherwise must be that
# one.
if(SORTDEMO_CUDA AND NOT SORTDEMO_THRUST_INCLUDE_DIR STREQUAL
                     SORTDEMO_NVCC_THRUST_INCLUDE_DIR)
  message(FATAL_ERROR "sortdemo: the CUDA build compiles the Thrust that "
                      "nvcc includes, from "
                      "${SORTDEMO_NVCC_THRUST_INCLUDE_DIR} (Thrust "
                      "${SORTDEMO_NVCC_THRUST_VERSION}), but ${thrust_choice}, "
                      "whose headers are in ${SORTDEMO_THRUST_INCLUDE_DIR} "
                      "(Thrust ${Thrust_VERSION_MAJOR}.${Thrust_VERSION_MINOR}."
                      "${Thrust_VERSION_PATCH}); ${thrust_remedy}, or set "
                      "SORTDEMO_CUDA=OFF to build with that Thrust")
endif()
message(STATUS "sortdemo: Thrust ${Thrust_VERSION} from "
               "${SORTDEMO_THRUST_DIR} (headers in "
               "${SORTDEMO_THRUST_INCLUDE_DIR})")

# Every sort gets plain host pointers and so runs on the host system. The
# host build selects the CPP device system too, so no CUDA toolkit is needed;
# the CUDA build keeps Thrust's CUDA device system, whose device code goes
# into the module that start-up registers with the CUDA runtime.
if(SORTDEMO_CUDA)
  thrust_create_target(sortdemo::thrust HOST CPP DEVICE CUDA)
else()
  thrust_create_target(sortdemo::thrust HOST CPP DEVICE CPP)
endif()
sortdemo_forget_thrust_parts()

sortdemo_build_fact(SORTDEMO_THRUST_VERSION "${Thrust_VERSION}")
sortdemo_build_fact(SORTDEMO_THRUST_DIR "${SORTDEMO_THRUST_DIR}")
sortdemo_build_fact(SORTDEMO_THRUST_INCLUDE_DIR
                    "${SORTDEMO_THRUST_INCLUDE_DIR}")

# sortdemo_compile_as_program_code(TARGET): compiles TARGET's sources as
# the program's own code: C++17 with the project's warnings
# (cmake/warnings.cmake) and this Thrust, and in the CUDA build by nvcc as
# CUDA code.
function(sortdemo_compile_as_program_code target)
  get_target_property(sources "${target}" SOURCES)
  if(SORTDEMO_CUDA)
    set_source_files_properties(${sources} PROPERTIES LANGUAGE CUDA)
    target_compile_features("${target}" PRIVATE cuda_std_17)
  else()
    target_compile_features("${target}" PRIVATE cxx_std_17)
  endif()
  target_link_libraries("${target}" PUBLIC sortdemo::thrust
                        PRIVATE sortdemo_warnings)
endfunction()

include("${PROJECT_SOURCE_DIR}/tests/thrust/defects.cmake")
