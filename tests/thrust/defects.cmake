# SPDX-License-Identifier: MIT
# Known defects of Thrust releases in the three calls that sortdemo makes
# (thrust::sort, thrust::stable_sort with thrust::greater<int>,
# thrust::sort_by_key), on plain host pointers. Configuring with a listed
# release says so; the test thrust_sorts holds each release to its entry:
# every one of the three calls must get exactly the listed inputs (the names
# in tests/thrust/thrust_sorts.cpp) wrong, and a release not listed none. An
# entry whose defect is gone fails that test, so that it is removed.
#
# Reads: Thrust_VERSION (cmake/thrust.cmake, included before). Sets the
# facts SORTDEMO_THRUST_DEFECT_INPUTS and SORTDEMO_THRUST_DEFECT_REASON: the
# found release's inputs and reason, empty where it has no entry; and
# SORTDEMO_THRUST_DEFECT_ENTRIES, every entry's inputs as RELEASE:INPUT, so
# that the test checks each name on every machine, not only where that
# release is installed.

# sortdemo_thrust_defect(RELEASE <release> DEFECT <what goes wrong>
#                        EFFECT <what it means for the report>
#                        REASON <why, in one line> INPUTS <input>...):
# one entry. When the Thrust found is that release, configuring says what
# goes wrong and what it means for the report.
set(SORTDEMO_THRUST_DEFECT_INPUTS "")
set(SORTDEMO_THRUST_DEFECT_REASON "")
set(SORTDEMO_THRUST_DEFECT_ENTRIES "")
function(sortdemo_thrust_defect)
  cmake_parse_arguments(PARSE_ARGV 0 entry "" "RELEASE;DEFECT;EFFECT;REASON"
                        "INPUTS")
  list(TRANSFORM entry_INPUTS PREPEND "${entry_RELEASE}:" OUTPUT_VARIABLE
                                                          entries)
  list(APPEND SORTDEMO_THRUST_DEFECT_ENTRIES ${entries})
  set(SORTDEMO_THRUST_DEFECT_ENTRIES
      "${SORTDEMO_THRUST_DEFECT_ENTRIES}"
      PARENT_SCOPE)
  if(Thrust_VERSION VERSION_EQUAL entry_RELEASE)
    message(STATUS "sortdemo: Thrust ${entry_RELEASE}'s ${entry_DEFECT}; "
                   "${entry_EFFECT}")
    list(JOIN entry_INPUTS " " inputs)
    set(SORTDEMO_THRUST_DEFECT_INPUTS
        "${inputs}"
        PARENT_SCOPE)
    set(SORTDEMO_THRUST_DEFECT_REASON
        "${entry_DEFECT}: ${entry_REASON}"
        PARENT_SCOPE)
  endif()
endfunction()

sortdemo_thrust_defect(
  RELEASE 3.0.1
  DEFECT "host sort orders negative int keys wrongly"
  EFFECT "the report's data are non-negative, so the report is unaffected"
  REASON "its sequential radix sort widens an int key to 64 bits before \
flipping bit 31 (RadixEncoder<int>), so every negative key sorts after the \
non-negative ones"
  INPUTS negatives-and-zero int-min-and-max 4096-either-sign)

sortdemo_build_fact(SORTDEMO_THRUST_DEFECT_INPUTS
                    "${SORTDEMO_THRUST_DEFECT_INPUTS}")
sortdemo_build_fact(SORTDEMO_THRUST_DEFECT_REASON
                    "${SORTDEMO_THRUST_DEFECT_REASON}")
list(JOIN SORTDEMO_THRUST_DEFECT_ENTRIES " " entries)
sortdemo_build_fact(SORTDEMO_THRUST_DEFECT_ENTRIES "${entries}")
