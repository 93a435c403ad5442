# SPDX-License-Identifier: MIT
# What the install step puts in place, and the documents it installs: the
# program, the object module main.o, the manual page, the copyright file
# and the changelog.
#
# Reads: the target sortdemo, SORTDEMO_OBJECT_FILE, CMAKE_STRIP,
# SORTDEMO_TARGET_GNU_TYPE (cmake/cross_target.cmake), and from
# cmake/changelog.cmake SORTDEMO_RELEASE_DATE, SORTDEMO_VERSION and
# sortdemo_debian_changelog(). Sets: the install rules, the target
# documents, SORTDEMO_MAINTAINER, CMAKE_STRIP (the strip tool the package
# uses), CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS, and the facts
# SORTDEMO_MAN_PAGE, SORTDEMO_INSTALL_PREFIX and SORTDEMO_INSTALL_OBJECT_DIR
# (where main.o goes below the prefix).

include(GNUInstallDirs)
set(SORTDEMO_INSTALL_OBJECT_DIR "${CMAKE_INSTALL_LIBDIR}/sortdemo")

# Directories get Debian's mode, 0755, whatever the umask of the one who
# installs (files get theirs from install() itself), and so do the
# package's. CMake makes a directory with this mode less the umask, so the
# directories that an install makes are also given it once every file is
# in place (below).
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ
    OWNER_WRITE
    OWNER_EXECUTE
    GROUP_READ
    GROUP_EXECUTE
    WORLD_READ
    WORLD_EXECUTE)

# The manual page names where the object module is installed below the
# prefix. It is compressed as the changelog is (cmake/changelog.cmake).
find_program(SORTDEMO_GZIP gzip REQUIRED)
set(SORTDEMO_MAN_PAGE "${PROJECT_BINARY_DIR}/sortdemo.1")
configure_file(man/sortdemo.1.in "${SORTDEMO_MAN_PAGE}" @ONLY)
add_custom_command(
  OUTPUT "${SORTDEMO_MAN_PAGE}.gz"
  COMMAND "${SORTDEMO_GZIP}" -9n --force --keep "${SORTDEMO_MAN_PAGE}"
  DEPENDS "${SORTDEMO_MAN_PAGE}"
  COMMENT "Compressing the manual page"
  VERBATIM)

# The changelog in Debian's format, made from CHANGELOG.md's entries.
set(SORTDEMO_MAINTAINER "sortdemo developers <dev@sortdemo.invalid>")
set(SORTDEMO_CHANGELOG "${PROJECT_BINARY_DIR}/changelog.gz")
sortdemo_debian_changelog("${SORTDEMO_CHANGELOG}" "${SORTDEMO_MAINTAINER}")
add_custom_target(documents ALL DEPENDS "${SORTDEMO_MAN_PAGE}.gz"
                                        "${SORTDEMO_CHANGELOG}")

# Stripped with binutils' strip of the toolchain, which CMake finds beside
# the compiler (a cross toolchain's own, such as aarch64-linux-gnu-strip)
# and which every Debian C++ toolchain has (GNU ld links the program with
# clang too). Beside clang, CMake would take LLVM's llvm-strip where LLVM's
# tools are installed, and llvm-strip 14 fails on a static program
# (".rela.plt is not a symbol table"), leaving it unstripped: there
# binutils' strip for the target is taken, the target's GNU type's in a
# cross build (aarch64-linux-gnu-strip, cmake/cross_target.cmake), the
# system's for a native one; llvm-strip stays where there is none.
if(NOT CMAKE_STRIP OR CMAKE_STRIP MATCHES "llvm-strip[^/]*$")
  if(CMAKE_CROSSCOMPILING)
    find_program(SORTDEMO_STRIP "${SORTDEMO_TARGET_GNU_TYPE}-strip")
  else()
    find_program(SORTDEMO_STRIP strip)
  endif()
  if(SORTDEMO_STRIP)
    set(CMAKE_STRIP "${SORTDEMO_STRIP}")
  endif()
endif()

# Each install to the system or a prefix (not staged with DESTDIR, not a
# package's component) rewrites its list of the files it put in place,
# install_files.txt in the build tree, whole, which the README's removal
# reads: CMake's own install_manifest.txt is rewritten by every install,
# a staged one too, which would leave the real install with no list. The
# list is removed first, which the build tree's owner may do whoever owns
# it, so that a user's install (--prefix ~/.local) after one through sudo
# does not fail on root's list. Beside it, install_directories.txt lists
# the directories that the install makes because they were not there, the
# deepest first, so that removing an install can remove them too and no
# other; an install over an earlier one keeps the earlier one's
# directories that lie on its own paths.
set(sortdemo_install_dirs
    "${CMAKE_INSTALL_BINDIR}" "${SORTDEMO_INSTALL_OBJECT_DIR}"
    "${CMAKE_INSTALL_MANDIR}/man1" "${CMAKE_INSTALL_DOCDIR}")
install(CODE "set(sortdemo_tree [==[${PROJECT_BINARY_DIR}]==])
set(sortdemo_install_dirs [==[${sortdemo_install_dirs}]==])
set(sortdemo_mode_dirs [==[${sortdemo_install_dirs};${CMAKE_INSTALL_DATADIR}/lintian/overrides]==])
set(sortdemo_mode [==[${CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS}]==])"
        ALL_COMPONENTS)
# sortdemo_installed_path(VARIABLE PATH), for the install steps below: where
# PATH (relative to the prefix, or absolute) lands, below DESTDIR.
install(
  CODE [[
  function(sortdemo_installed_path variable path)
    if(NOT IS_ABSOLUTE "${path}")
      set(path "${CMAKE_INSTALL_PREFIX}/${path}")
    endif()
    set(${variable} "$ENV{DESTDIR}${path}" PARENT_SCOPE)
  endfunction()
]]
  ALL_COMPONENTS)
# An install prefix or DESTDIR with a ';' or a newline would be split
# into other paths by the install's own lists and by the README's removal,
# which reads install_files.txt a line a path: it is refused before
# anything is put in place. Then the directories that the install is about
# to make are noted, for their mode at its end.
install(
  CODE [[
  foreach(sortdemo_path "$ENV{DESTDIR}" "${CMAKE_INSTALL_PREFIX}")
    if(sortdemo_path MATCHES "[;\n]")
      string(REPLACE "\n" "\\n" sortdemo_path "${sortdemo_path}")
      message(FATAL_ERROR "sortdemo: the install path '${sortdemo_path}' "
                          "has a ';' or a newline, which it cannot take")
    endif()
  endforeach()
  set(sortdemo_new_dirs "")
  foreach(dir IN LISTS sortdemo_mode_dirs)
    sortdemo_installed_path(dir "${dir}")
    while(NOT EXISTS "${dir}")
      list(APPEND sortdemo_new_dirs "${dir}")
      get_filename_component(dir "${dir}" DIRECTORY)
    endwhile()
  endforeach()
]]
  ALL_COMPONENTS)
install(
  CODE [[
  cmake_policy(PUSH)
  cmake_policy(VERSION 3.25)
  set(sortdemo_manifest install_files.txt)
  set(sortdemo_made install_directories.txt)
  # CMake's own list, which every install writes at its end, goes first, so
  # that another user's (root's through sudo) does not fail this one.
  if(NOT CMAKE_INSTALL_COMPONENT)
    file(REMOVE "${sortdemo_tree}/install_manifest.txt")
  endif()
  # A staged install and a component's leave the lists as they are.
  if(NOT CMAKE_INSTALL_COMPONENT AND "$ENV{DESTDIR}" STREQUAL "")
  # The list names one install alone, and the README's removal reads it:
  # an install elsewhere while the last one's files are still in place
  # would leave those with no list. So it is refused, naming a file of
  # that install, until that install is removed (or, for a list this user
  # may not read, one made through sudo under umask 077, until it is
  # removed through sudo). A staged install (DESTDIR, as packagers and the
  # tests make them) and a package's (a component's, cpack's) are not held
  # back: they are not removed by the list.
  if(EXISTS "${sortdemo_tree}/${sortdemo_manifest}")
    execute_process(
      COMMAND "${CMAKE_COMMAND}" -E cat "${sortdemo_tree}/${sortdemo_manifest}"
      RESULT_VARIABLE sortdemo_unread
      OUTPUT_VARIABLE sortdemo_last
      ERROR_QUIET)
    set(sortdemo_elsewhere "")
    if(sortdemo_unread)
      set(sortdemo_elsewhere "its list is not readable without sudo")
    else()
      string(REPLACE "\n" ";" sortdemo_last "${sortdemo_last}")
      string(LENGTH "${CMAKE_INSTALL_PREFIX}/" sortdemo_length)
      foreach(sortdemo_file IN LISTS sortdemo_last)
        string(SUBSTRING "${sortdemo_file}" 0 ${sortdemo_length} sortdemo_top)
        if(EXISTS "${sortdemo_file}" AND NOT sortdemo_top STREQUAL
                                         "${CMAKE_INSTALL_PREFIX}/")
          set(sortdemo_elsewhere "${sortdemo_file}")
          break()
        endif()
      endforeach()
    endif()
    if(sortdemo_elsewhere)
      message(FATAL_ERROR "sortdemo: this tree's last install is still in "
                          "place (${sortdemo_elsewhere}); remove it as the "
                          "README says before installing elsewhere from "
                          "this tree")
    endif()
  endif()
  file(REMOVE "${sortdemo_tree}/${sortdemo_manifest}")
  set(sortdemo_made_before "")
  if(EXISTS "${sortdemo_tree}/${sortdemo_made}")
    file(STRINGS "${sortdemo_tree}/${sortdemo_made}" sortdemo_made_before)
  endif()
  set(sortdemo_missing "")
  foreach(dir IN LISTS sortdemo_install_dirs)
    sortdemo_installed_path(dir "${dir}")
    while(NOT EXISTS "${dir}" OR dir IN_LIST sortdemo_made_before)
      list(APPEND sortdemo_missing "${dir}")
      get_filename_component(dir "${dir}" DIRECTORY)
    endwhile()
  endforeach()
  list(REMOVE_DUPLICATES sortdemo_missing)
  list(SORT sortdemo_missing ORDER DESCENDING)
  list(JOIN sortdemo_missing "
" sortdemo_missing)
  if(sortdemo_missing)
    string(APPEND sortdemo_missing "
")
  endif()
  file(REMOVE "${sortdemo_tree}/${sortdemo_made}")
  file(WRITE "${sortdemo_tree}/${sortdemo_made}" "${sortdemo_missing}")
  endif()
  cmake_policy(POP)
]])
install(TARGETS sortdemo RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}")
install(FILES "${SORTDEMO_OBJECT_FILE}"
        DESTINATION "${SORTDEMO_INSTALL_OBJECT_DIR}")
# A stripped install (cmake --install --strip, and the package) has the
# program stripped and the object module stripped of its debug sections
# alone, as Debian strips a static library: the symbols that linking it
# needs stay. CMake's own strip of the program goes on when the strip
# fails, leaving it unstripped: here a strip that fails fails the install.
install(CODE "set(sortdemo_strip [==[${CMAKE_STRIP}]==])
set(sortdemo_stripped [==[${CMAKE_INSTALL_BINDIR}/$<TARGET_FILE_NAME:sortdemo>]==] --strip-all
    [==[${SORTDEMO_INSTALL_OBJECT_DIR}/main.o]==] --strip-debug)")
install(
  CODE [[
  if(CMAKE_INSTALL_DO_STRIP)
    while(sortdemo_stripped)
      list(POP_FRONT sortdemo_stripped file how)
      sortdemo_installed_path(file "${file}")
      execute_process(
        COMMAND "${sortdemo_strip}" "${how}" "${file}"
        RESULT_VARIABLE result ERROR_VARIABLE said)
      if(NOT result EQUAL 0)
        string(STRIP "${said}" said)
        message(FATAL_ERROR "sortdemo: '${sortdemo_strip} ${how}' failed on "
                            "${file}: ${result}: ${said}")
      endif()
    endwhile()
  endif()
]])
install(FILES "${SORTDEMO_MAN_PAGE}.gz"
        DESTINATION "${CMAKE_INSTALL_MANDIR}/man1")
install(FILES packaging/copyright "${SORTDEMO_CHANGELOG}"
        DESTINATION "${CMAKE_INSTALL_DOCDIR}")

sortdemo_build_fact(SORTDEMO_INSTALL_PREFIX "${CMAKE_INSTALL_PREFIX}")
sortdemo_build_fact(SORTDEMO_INSTALL_OBJECT_DIR
                    "${SORTDEMO_INSTALL_OBJECT_DIR}")
sortdemo_build_fact(SORTDEMO_MAN_PAGE "${SORTDEMO_MAN_PAGE}")

# Once every file is in place, the directories the install made get the
# mode above, and the list of files is written: a deferred call, so that it
# comes after every install rule.
cmake_language(
  DEFER
  DIRECTORY
  "${PROJECT_SOURCE_DIR}"
  CALL
  install
  CODE
  [[
  foreach(dir IN LISTS sortdemo_new_dirs)
    if(IS_DIRECTORY "${dir}")
      file(CHMOD "${dir}" DIRECTORY_PERMISSIONS ${sortdemo_mode})
    endif()
  endforeach()
  # The list of the files that this install put in place, once all are.
  if(NOT CMAKE_INSTALL_COMPONENT AND "$ENV{DESTDIR}" STREQUAL "")
    list(JOIN CMAKE_INSTALL_MANIFEST_FILES "\n" sortdemo_files)
    file(REMOVE "${sortdemo_tree}/install_files.txt")
    file(WRITE "${sortdemo_tree}/install_files.txt" "${sortdemo_files}\n")
  endif()
]]
  ALL_COMPONENTS)
