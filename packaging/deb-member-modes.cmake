# SPDX-License-Identifier: MIT
# Run by cpack after it makes the Debian package (CPACK_POST_BUILD_SCRIPTS):
# gives the package's three ar members (debian-binary, control.tar.gz,
# data.tar.gz) the mode 0644. cpack writes each member with the mode of the
# file it made for it, that is after the packager's umask (0664 under the
# common 0002), so that the same sources would otherwise give other bytes
# for another user.
#
# Reads: CPACK_PACKAGE_FILES, which cpack sets. Writes: each member's mode
# field in place (an ar header is 60 bytes: the mode is 8 octal digits and
# spaces at byte 40, the size 10 decimal digits at byte 48; a member's data
# is padded to an even length).

set(mode_file "${CPACK_TOPLEVEL_DIRECTORY}/deb-member-mode")
file(WRITE "${mode_file}" "100644  ")
foreach(package IN LISTS CPACK_PACKAGE_FILES)
  if(NOT package MATCHES "\\.deb$")
    continue()
  endif()
  file(SIZE "${package}" package_size)
  set(offset 8) # past the archive's magic "!<arch>\n"
  while(offset LESS package_size)
    math(EXPR size_at "${offset} + 48")
    file(READ "${package}" member_size OFFSET ${size_at} LIMIT 10)
    string(STRIP "${member_size}" member_size)
    if(NOT member_size MATCHES "^[0-9]+$")
      message(FATAL_ERROR "sortdemo: ${package} has no ar member header at "
                          "byte ${offset}")
    endif()
    math(EXPR mode_at "${offset} + 40")
    execute_process(
      COMMAND dd "of=${package}" bs=1 "seek=${mode_at}" count=8 conv=notrunc
              status=none
      INPUT_FILE "${mode_file}"
      RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
      message(FATAL_ERROR "sortdemo: could not set a member's mode in "
                          "${package}: dd: ${result}")
    endif()
    math(EXPR offset
         "${offset} + 60 + ${member_size} + ${member_size} % 2")
  endwhile()
endforeach()
file(REMOVE "${mode_file}")
