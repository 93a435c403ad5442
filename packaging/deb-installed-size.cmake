# SPDX-License-Identifier: MIT
# Run by cpack after it makes the Debian package (CPACK_POST_BUILD_SCRIPTS),
# before the members' modes are set: gives the control file the
# Installed-Size that dpkg-gencontrol would, the sum over the package's
# files of each one's size in KiB rounded up, and 1 for each directory or
# link. cpack adds up the sizes that the staging directory's file system
# gives, a directory's among them, which are 4096 on ext4 and a few bytes
# on tmpfs, so that the same sources would otherwise give other bytes on
# another file system.
#
# Reads: CPACK_PACKAGE_FILES and CPACK_TOPLEVEL_DIRECTORY, which cpack
# sets. Writes: each .deb's control.tar.gz member anew, with the control
# archive's entries, owners and time as cpack wrote them (GNU tar's format,
# root/root, 512-byte records) and compressed with no name or time.

find_program(SORTDEMO_TAR tar REQUIRED)
find_program(SORTDEMO_GZIP gzip REQUIRED)
find_program(SORTDEMO_DD dd REQUIRED)
find_program(SORTDEMO_CAT cat REQUIRED)

# run(COMMAND...): runs the command, stopping where it fails.
function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE result ERROR_VARIABLE error)
  if(NOT result EQUAL 0)
    string(STRIP "${error}" error)
    message(FATAL_ERROR "sortdemo: setting Installed-Size: ${ARGV0} failed "
                        "(${result}): ${error}")
  endif()
endfunction()

set(scratch "${CPACK_TOPLEVEL_DIRECTORY}/deb-installed-size")
foreach(package IN LISTS CPACK_PACKAGE_FILES)
  if(NOT package MATCHES "\\.deb$")
    continue()
  endif()
  file(REMOVE_RECURSE "${scratch}")
  file(MAKE_DIRECTORY "${scratch}/control")
  # The three members, each a 60-byte header (its size 10 decimal digits at
  # byte 48) and its data padded to an even length, after the 8-byte magic.
  file(SIZE "${package}" package_size)
  set(offset 8)
  set(members "")
  while(offset LESS package_size)
    math(EXPR size_at "${offset} + 48")
    file(READ "${package}" member_size OFFSET ${size_at} LIMIT 10)
    file(READ "${package}" member_name OFFSET ${offset} LIMIT 16)
    string(STRIP "${member_size}" member_size)
    string(STRIP "${member_name}" member_name)
  string(REGEX REPLACE "/$" "" member_name "${member_name}")
    if(NOT member_size MATCHES "^[0-9]+$")
      message(FATAL_ERROR "sortdemo: ${package} has no ar member header at "
                          "byte ${offset}")
    endif()
    math(EXPR data_at "${offset} + 60")
    math(EXPR padded "${member_size} + ${member_size} % 2")
    run("${SORTDEMO_DD}" "if=${package}" "of=${scratch}/${member_name}.header"
        iflag=skip_bytes,count_bytes "skip=${offset}" count=60 status=none)
    run("${SORTDEMO_DD}" "if=${package}" "of=${scratch}/${member_name}"
        iflag=skip_bytes,count_bytes "skip=${data_at}" "count=${member_size}"
        status=none)
    run("${SORTDEMO_DD}" "if=${package}" "of=${scratch}/${member_name}.padded"
        iflag=skip_bytes,count_bytes "skip=${data_at}" "count=${padded}"
        status=none)
    list(APPEND members "${member_name}")
    math(EXPR offset "${data_at} + ${padded}")
  endwhile()
  if(NOT members STREQUAL "debian-binary;control.tar.gz;data.tar.gz")
    message(FATAL_ERROR "sortdemo: ${package} holds ${members}, not "
                        "debian-binary, control.tar.gz and data.tar.gz")
  endif()

  # The size, from the data archive's listing: "MODE OWNER SIZE ...".
  execute_process(
    COMMAND "${SORTDEMO_TAR}" -tvzf "${scratch}/data.tar.gz"
    OUTPUT_VARIABLE listing
    RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "sortdemo: tar cannot list ${package}'s data")
  endif()
  set(kib 0)
  string(REGEX MATCHALL "[^\n]+" entries "${listing}")
  foreach(entry IN LISTS entries)
    if(entry MATCHES "^-[^ ]* +[^ ]+ +([0-9]+) ")
      math(EXPR kib "${kib} + (${CMAKE_MATCH_1} + 1023) / 1024")
    else()
      math(EXPR kib "${kib} + 1")
    endif()
  endforeach()

  # The control archive anew, with that one field changed.
  run("${SORTDEMO_TAR}" -C "${scratch}/control" -xzf
      "${scratch}/control.tar.gz")
  execute_process(
    COMMAND "${CMAKE_COMMAND}" -E env TZ=UTC "${SORTDEMO_TAR}" -tvz --full-time
            --numeric-owner -f
            "${scratch}/control.tar.gz"
    OUTPUT_VARIABLE control_listing)
  if(NOT control_listing MATCHES
     "^-rw-r--r-- 0/0 +[0-9]+ ([0-9-]+ [0-9:]+) \\./md5sums\n-rw-r--r-- 0/0 +[0-9]+ [0-9-]+ [0-9:]+ \\./control\n$"
  )
    message(FATAL_ERROR "sortdemo: ${package}'s control archive is not "
                        "./md5sums and ./control, 0644 and 0/0:\n"
                        "${control_listing}")
  endif()
  set(control_time "${CMAKE_MATCH_1}") # in UTC, whatever the packager's TZ
  file(READ "${scratch}/control/control" control)
  string(REGEX REPLACE "(^|\n)Installed-Size: [0-9]+\n"
                       "\\1Installed-Size: ${kib}\n" control "${control}")
  if(NOT control MATCHES "\nInstalled-Size: ${kib}\n")
    message(FATAL_ERROR "sortdemo: ${package}'s control file has no "
                        "Installed-Size field")
  endif()
  file(WRITE "${scratch}/control/control" "${control}")
  run("${SORTDEMO_TAR}" -C "${scratch}/control" --create --format=gnu
      --record-size=512 --owner=root:0 --group=root:0 --mode=0644
      "--mtime=${control_time} UTC" --no-recursion
      "--file=${scratch}/control.tar" ./md5sums ./control)
  run("${SORTDEMO_GZIP}" -9n --force "${scratch}/control.tar")
  file(SIZE "${scratch}/control.tar.gz" control_size)
  math(EXPR pad "${control_size} % 2")
  if(pad)
    file(APPEND "${scratch}/control.tar.gz" "\n")
  endif()
  # Its header with the new size: 10 characters, left-aligned, at byte 48.
  file(READ "${scratch}/control.tar.gz.header" header)
  string(LENGTH "${control_size}" digits)
  math(EXPR spaces "10 - ${digits}")
  string(REPEAT " " ${spaces} padding)
  string(SUBSTRING "${header}" 0 48 before)
  string(SUBSTRING "${header}" 58 2 after)
  file(WRITE "${scratch}/control.tar.gz.header"
       "${before}${control_size}${padding}${after}")
  file(WRITE "${scratch}/magic" "!<arch>\n")
  execute_process(
    COMMAND
      "${SORTDEMO_CAT}" "${scratch}/magic" "${scratch}/debian-binary.header"
      "${scratch}/debian-binary.padded" "${scratch}/control.tar.gz.header"
      "${scratch}/control.tar.gz" "${scratch}/data.tar.gz.header"
      "${scratch}/data.tar.gz.padded"
    OUTPUT_FILE "${package}"
    RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "sortdemo: could not write ${package} anew")
  endif()
endforeach()
file(REMOVE_RECURSE "${scratch}")
