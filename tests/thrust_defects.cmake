# SPDX-License-Identifier: MIT
# Known defects of Thrust releases in the three calls that sortdemo makes
# (thrust::sort, thrust::stable_sort with thrust::greater<int>,
# thrust::sort_by_key), on plain host pointers. Configuring with a listed
# release says so; the test thrust_sorts holds each release to its entry:
# every one of the three calls must get exactly the listed inputs (the names
# in tests/thrust_sorts.cpp) wrong, and a release not listed none. An entry
# whose defect is gone fails that test, so that it is removed.
#
# sortdemo_thrust_defect(RELEASE <release> DEFECT <what goes wrong>
#                        EFFECT <what it means for the report>
#                        REASON <why, in one line> INPUTS <input>...)

sortdemo_thrust_defect(
  RELEASE 3.0.1
  DEFECT "host sort orders negative int keys wrongly"
  EFFECT "the report's data are non-negative, so the report is unaffected"
  REASON "its sequential radix sort widens an int key to 64 bits before \
flipping bit 31 (RadixEncoder<int>), so every negative key sorts after the \
non-negative ones"
  INPUTS negatives-and-zero int-min-and-max 4096-either-sign)
