# SPDX-License-Identifier: MIT
# The release and version that CHANGELOG.md gives, read by its one reader,
# lib/changelog.awk, whose header says what it accepts: any line it
# does not understand, and a release not dated after the one below it,
# stop the configure step, naming CHANGELOG.md and the line. The newest
# release must be the project's version. A tree whose "## Unreleased"
# entry has items is not that release: its version says so.
#
# Reads: CHANGELOG.md, PROJECT_VERSION. Sets: SORTDEMO_RELEASE_DATE (the
# newest release's day, which the manual page shows), SORTDEMO_VERSION (the
# tree's version, which the package, the release tarball and the manual
# page carry), SORTDEMO_PACKAGE_EPOCH (the time the package records where
# the environment sets no SOURCE_DATE_EPOCH) and sortdemo_debian_changelog()
# (below).

set(SORTDEMO_CHANGELOG_READER "${PROJECT_SOURCE_DIR}/lib/changelog.awk")
find_program(SORTDEMO_AWK awk REQUIRED)
set_property(
  DIRECTORY
  APPEND
  PROPERTY CMAKE_CONFIGURE_DEPENDS CHANGELOG.md lib/changelog.awk)
execute_process(
  COMMAND "${SORTDEMO_AWK}" -v mode=facts -f "${SORTDEMO_CHANGELOG_READER}"
          CHANGELOG.md
  WORKING_DIRECTORY "${PROJECT_SOURCE_DIR}"
  OUTPUT_VARIABLE facts
  ERROR_VARIABLE refusal
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  string(STRIP "${refusal}" refusal)
  message(FATAL_ERROR "sortdemo: ${refusal}")
endif()
foreach(name release date version epoch)
  if(NOT facts MATCHES "(^|\n)${name}=([^\n]*)")
    message(FATAL_ERROR "sortdemo: the changelog reader gave no ${name}")
  endif()
  set(changelog_${name} "${CMAKE_MATCH_2}")
endforeach()
# A release heading newer than the project's version is a release whose
# version was not raised; an older one, a version raised without its
# entry.
if(changelog_release VERSION_GREATER PROJECT_VERSION)
  message(FATAL_ERROR "sortdemo: CHANGELOG.md's newest release is "
                      "${changelog_release}, not ${PROJECT_VERSION}: raise "
                      "VERSION in project() (CMakeLists.txt) to "
                      "${changelog_release}")
elseif(NOT changelog_release STREQUAL PROJECT_VERSION)
  message(FATAL_ERROR "sortdemo: CHANGELOG.md's newest release is "
                      "${changelog_release}, not ${PROJECT_VERSION}: add an "
                      "entry for ${PROJECT_VERSION}")
endif()
set(SORTDEMO_RELEASE_DATE "${changelog_date}")
set(SORTDEMO_VERSION "${changelog_version}")
set(SORTDEMO_PACKAGE_EPOCH "${changelog_epoch}")
if(NOT SORTDEMO_VERSION STREQUAL PROJECT_VERSION)
  message(STATUS "sortdemo: version ${SORTDEMO_VERSION}: CHANGELOG.md lists "
                 "changes since ${PROJECT_VERSION} under '## Unreleased'")
endif()

# sortdemo_debian_changelog(OUTPUT MAINTAINER): makes OUTPUT, the package's
# changelog in Debian's format of every entry, at build time, compressed
# as Debian ships its documents: gzip -9n, best compression and no name or
# time stamp, so that the same sources give the same bytes.
function(sortdemo_debian_changelog output maintainer)
  string(REGEX REPLACE "\\.gz$" "" text "${output}")
  find_program(SORTDEMO_GZIP gzip REQUIRED)
  add_custom_command(
    OUTPUT "${output}"
    COMMAND "${SORTDEMO_AWK}" -v mode=debian -v "package=${PROJECT_NAME}"
            -v "maintainer=${maintainer}" -v "output=${text}" -f
            "${SORTDEMO_CHANGELOG_READER}" CHANGELOG.md
    COMMAND "${SORTDEMO_GZIP}" -9n --force "${text}"
    WORKING_DIRECTORY "${PROJECT_SOURCE_DIR}"
    DEPENDS CHANGELOG.md lib/changelog.awk
    COMMENT "Making the changelog from CHANGELOG.md"
    VERBATIM)
endfunction()
