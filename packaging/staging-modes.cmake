# SPDX-License-Identifier: MIT
# Run by cpack once the install step has put the package's files in its
# staging directory, before it archives them (CPACK_PRE_BUILD_SCRIPTS):
# gives every directory there the mode that CPack takes from the install's
# (CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS, 0755). The install gives the
# directories that it makes that mode (cmake/install.cmake), but cpack
# makes the staging directory's own prefix (usr) itself, with the mode the
# packager's umask leaves, which would then stand in the package.
#
# Reads: CPACK_TEMPORARY_INSTALL_DIRECTORY and
# CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS, which cpack sets. Writes: the
# modes of the directories below it.

file(GLOB_RECURSE entries LIST_DIRECTORIES true
     "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*")
foreach(entry IN LISTS entries)
  if(IS_DIRECTORY "${entry}" AND NOT IS_SYMLINK "${entry}")
    file(CHMOD "${entry}" PERMISSIONS
         ${CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS})
  endif()
endforeach()
