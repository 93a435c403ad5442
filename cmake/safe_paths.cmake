# SPDX-License-Identifier: MIT
# Paths that CMake cannot take safely, refused before project() looks for
# a compiler. CMake reads a ';' as a list's separator wherever a path is
# expanded unquoted: with one in the source or build tree's path, its
# compiler check splits that path and empties another directory (the part
# before the ';'). A newline splits the install's manifest, one path a line,
# which the README's removal reads. The scripts refuse the same paths
# before they start cmake (lib/safe-paths.sh).
#
# Reads: CMAKE_SOURCE_DIR, CMAKE_BINARY_DIR and CMAKE_INSTALL_PREFIX.
# Sets: nothing; a configure with such a path stops here.

foreach(sortdemo_path_name CMAKE_SOURCE_DIR CMAKE_BINARY_DIR
                           CMAKE_INSTALL_PREFIX)
  set(sortdemo_path "${${sortdemo_path_name}}")
  if(sortdemo_path MATCHES ";")
    set(sortdemo_character "a ';'")
  elseif(sortdemo_path MATCHES "\n")
    set(sortdemo_character "a newline")
  else()
    continue()
  endif()
  string(REPLACE "\n" "\\n" sortdemo_path "${sortdemo_path}")
  message(FATAL_ERROR "sortdemo: ${sortdemo_path_name} has "
                      "${sortdemo_character}, which CMake cannot take in a "
                      "path: ${sortdemo_path}")
endforeach()
