# shellcheck shell=bash disable=SC2034 # the variables are for the sourcing script
# SPDX-License-Identifier: MIT
# Where a configuration's build tree is, for the scripts that source this
# file, as CMakePresets.json puts it: build/PRESET in the checkout, or,
# where SORTDEMO_BUILD_PREFIX names a directory, the same path below that
# directory, as DESTDIR puts an install below one (so a read-only checkout
# builds elsewhere, and two checkouts below one prefix keep apart). The
# checkout's path is its real one, as cmake takes its working directory.
# Sourced, not run; sets checkout_dir and build_root (where the trees go),
# and ends the sourcing script where the prefix is not an absolute path.

checkout_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd -P)
if [[ -n ${SORTDEMO_BUILD_PREFIX:-} && ${SORTDEMO_BUILD_PREFIX:0:1} != / ]]; then
  echo "sortdemo: SORTDEMO_BUILD_PREFIX must be an absolute path, not" \
    "'$SORTDEMO_BUILD_PREFIX'" >&2
  exit 2
fi
build_root=${SORTDEMO_BUILD_PREFIX:-}$checkout_dir/build
