# SPDX-License-Identifier: MIT
# The object module main: the program's whole logic, a deliverable of its
# own, from which the program and the test programs are linked.
#
# Reads: SORTDEMO_CUDA, SORTDEMO_BUILD_TYPE_DIR (cmake/build_type.cmake),
# SORTDEMO_LINKAGE (cmake/linkage.cmake, chosen before), the compilers.
# Sets: the target main (compiled as sortdemo_compile_as_program_code()
# says), the target main_object, which leaves the module as main.o at the
# top of the build tree, where a user looks for it (in a multi-configuration
# tree, at the top of each build type's), and the facts SORTDEMO_OBJECT_FILE
# and SORTDEMO_MAIN_COMPILER (what compiled it).

add_library(main OBJECT main.cpp)
sortdemo_compile_as_program_code(main)
# A -static-pie program is position-independent throughout, its module too.
if(SORTDEMO_LINKAGE STREQUAL "static-pie")
  set_target_properties(main PROPERTIES POSITION_INDEPENDENT_CODE ON)
endif()

set(SORTDEMO_OBJECT_FILE "${SORTDEMO_BUILD_TYPE_DIR}/main.o")
add_custom_command(
  OUTPUT "${SORTDEMO_OBJECT_FILE}"
  COMMAND "${CMAKE_COMMAND}" -E copy "$<TARGET_OBJECTS:main>"
          "${SORTDEMO_OBJECT_FILE}"
  DEPENDS main "$<TARGET_OBJECTS:main>"
  COMMENT "Copying the object module to main.o"
  VERBATIM)
add_custom_target(main_object ALL DEPENDS "${SORTDEMO_OBJECT_FILE}")

sortdemo_build_fact(SORTDEMO_OBJECT_FILE "${SORTDEMO_OBJECT_FILE}")
if(SORTDEMO_CUDA)
  sortdemo_build_fact(
    SORTDEMO_MAIN_COMPILER
    "nvcc ${CMAKE_CUDA_COMPILER_VERSION} with ${SORTDEMO_NVCC_HOST_COMPILER}")
else()
  sortdemo_build_fact(SORTDEMO_MAIN_COMPILER
                      "${CMAKE_CXX_COMPILER_ID} ${CMAKE_CXX_COMPILER_VERSION}")
endif()
