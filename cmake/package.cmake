# SPDX-License-Identifier: MIT
# The Debian package: cpack -G DEB in a build tree makes it of what the
# install step puts in place (cmake/install.cmake, included before).
#
# Reads: SORTDEMO_LINKAGE, SORTDEMO_MAINTAINER (cmake/install.cmake),
# SORTDEMO_VERSION and SORTDEMO_PACKAGE_EPOCH (cmake/changelog.cmake),
# CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS, which CPack takes for the
# package's directories, and in a cross build SORTDEMO_TARGET_ARCH
# (cmake/cross_target.cmake). Sets:
# CPack's configuration, the file that tells cpack the time to record, and
# the lintian override that only the package installs, and the target
# package_source, the release tarball.

# cpack -G DEB makes a Debian package of what the install step puts in place,
# stripped as cmake/install.cmake says: the program whole, the object
# module of its debug sections alone, keeping the symbols linking needs.
set(CPACK_GENERATOR DEB)
# The tree's version: the release's, or one that says it has changes since.
set(CPACK_PACKAGE_VERSION "${SORTDEMO_VERSION}")
set(CPACK_PACKAGE_VENDOR "sortdemo developers")
set(CPACK_PACKAGE_CONTACT "${SORTDEMO_MAINTAINER}")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The architecture is the one the program is built for: in a cross build,
# the Debian name of the compiler's target (cmake/cross_target.cmake), not
# the build machine's, which cpack would take.
if(CMAKE_CROSSCOMPILING)
  set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE "${SORTDEMO_TARGET_ARCH}")
endif()
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "shows three Thrust sorts on fixed data")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "sortdemo runs three sorting operations of the Thrust library on small fixed
arrays in host memory, one after another: an ascending sort, a stable
descending sort with a comparator, and a key-value sort. It writes what each
one did as a fixed five-line report to standard output.
.
The package also holds main.o, the object module from which the program is
linked, for programs of one's own that supply what its main needs.")
# A program that needs no shared library carries the C and C++ runtimes it
# was linked with, which Debian's policy discourages because their fixes
# then need a rebuild. It is kept, for the reason written below, which
# lintian shows beside each tag that the package's override silences; the
# override goes into the package alone, not into a plain install.
if(SORTDEMO_LINKAGE MATCHES "^static(-pie)?$")
  set(reason
      "sortdemo is linked -${SORTDEMO_LINKAGE} on purpose: it starts with a"
      "fraction of the work of a dynamically linked program, and it reads no"
      "input, resolves no name and loads no library, so the fixes of the"
      "runtimes it carries rarely concern it. Build with SORTDEMO_STATIC=OFF"
      "for a dynamically linked one.")
  # Every lintian tags a -static program statically-linked-binary. A
  # -static-pie program has the ELF type of a shared library and needs
  # none: lintian 2.143 and later tag it statically-linked-binary too,
  # older ones (Debian 12's and 13's) shared-library-lacks-prerequisites;
  # the package is checked by whichever lintian its user has, so both are
  # overridden.
  set(tags statically-linked-binary)
  if(SORTDEMO_LINKAGE STREQUAL "static-pie")
    list(APPEND tags shared-library-lacks-prerequisites)
  endif()
  list(JOIN reason "\n# " reason)
  set(overrides "")
  foreach(tag IN LISTS tags)
    string(APPEND overrides "# ${reason}\nsortdemo: ${tag} [usr/bin/sortdemo]\n")
  endforeach()
  set(overrides_file "${PROJECT_BINARY_DIR}/lintian-overrides")
  file(CONFIGURE OUTPUT "${overrides_file}" CONTENT "${overrides}" @ONLY)
  install(
    FILES "${overrides_file}"
    DESTINATION "${CMAKE_INSTALL_DATADIR}/lintian/overrides"
    RENAME sortdemo
    COMPONENT debian
    EXCLUDE_FROM_ALL)
  set(CPACK_COMPONENTS_ALL Unspecified debian)
  set(CPACK_DEB_COMPONENT_INSTALL ON)
  set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
endif()
# The same sources give the same package bytes whoever builds them, from a
# clone or a release tree, in any path, on any file system, under any
# umask, time zone, locale and clock. Its directories get Debian's mode
# under any umask (cmake/install.cmake, packaging/staging-modes.cmake), and
# so do the archive members that cpack writes
# (packaging/deb-member-modes.cmake); its Installed-Size is counted as
# Debian's tools count it, not from the file system's sizes
# (packaging/deb-installed-size.cmake).
# Every time it records (the files' and the archives') is
# SOURCE_DATE_EPOCH, which cpack reads as it packages:
# where the environment does not set it, the project's settings for
# cpack sets it to the time of the package changelog's newest entry (the
# newest release's, or just after it for unreleased changes:
# lib/changelog.awk), as Debian's tools take a package's time from its
# changelog. Nothing asks git: a checkout that git refuses (one another
# user owns), a tree without git and a tree inside another repository would
# each give another time.
set(CPACK_PRE_BUILD_SCRIPTS
    "${PROJECT_SOURCE_DIR}/packaging/staging-modes.cmake")
set(CPACK_POST_BUILD_SCRIPTS
    "${PROJECT_SOURCE_DIR}/packaging/deb-installed-size.cmake"
    "${PROJECT_SOURCE_DIR}/packaging/deb-member-modes.cmake")
set(CPACK_PROJECT_CONFIG_FILE "${PROJECT_BINARY_DIR}/cpack-build-time.cmake")
file(
  CONFIGURE
  OUTPUT "${CPACK_PROJECT_CONFIG_FILE}"
  CONTENT
    [[
# Made by cmake/package.cmake: the time that the package records.
if("$ENV{SOURCE_DATE_EPOCH}" STREQUAL "")
  set(ENV{SOURCE_DATE_EPOCH} "@SORTDEMO_PACKAGE_EPOCH@")
endif()
]]
  @ONLY)

# CPack writes every setting into its own settings files verbatim.
set(CPACK_VERBATIM_VARIABLES ON)
# CPack's own source package would record its maker's owners and umask and
# the file system's order; its settings are written aside, where no target
# reads them, so that package_source is the release tarball below.
set(CPACK_SOURCE_OUTPUT_CONFIG_FILE
    "${PROJECT_BINARY_DIR}/CPackSourceConfig-not-used.cmake")
# A tree configured before has CPack's source settings under their own
# name, which would keep the name package_source for CPack.
file(REMOVE "${PROJECT_BINARY_DIR}/CPackSourceConfig.cmake")
include(CPack)

# The release tarball, sortdemo-VERSION.tar.gz in the build tree: the
# commit's files (or MANIFEST's, in a tree without git), the same bytes
# whoever makes it, dated by the changelog as the package is
# (packaging/source-tarball.sh says how).
find_program(SORTDEMO_BASH bash REQUIRED)
add_custom_target(
  package_source
  COMMAND
    "${SORTDEMO_BASH}" "${PROJECT_SOURCE_DIR}/packaging/source-tarball.sh"
    "${PROJECT_SOURCE_DIR}"
    "${PROJECT_BINARY_DIR}/${PROJECT_NAME}-${SORTDEMO_VERSION}.tar.gz"
    "${PROJECT_NAME}-${SORTDEMO_VERSION}" "${SORTDEMO_PACKAGE_EPOCH}"
  COMMENT "Making the release tarball ${PROJECT_NAME}-${SORTDEMO_VERSION}.tar.gz"
  VERBATIM)
