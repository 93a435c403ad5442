#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Time limit: 60 s (its longest run seen on 2 cores: 0.4 s)
# Formatting: each C and C++ source of the repository is exactly as
# clang-format, with the project's .clang-format, writes it. With --fix,
# has clang-format rewrite them all instead. The build targets format-check and
# format-fix run this script.
#
# usage: tests/repository/format.sh [--fix]

source "$(dirname "${BASH_SOURCE[0]}")/../lib/test-lib.sh"
source "$(dirname "${BASH_SOURCE[0]}")/../lib/lib-sources.sh"

fix=false
case ${1:-} in
"") ;;
--fix) fix=true ;;
*)
  echo "usage: tests/repository/format.sh [--fix]" >&2
  exit 2
  ;;
esac

clang_format=${SORTDEMO_CLANG_FORMAT:-clang-format}
require "$clang_format"
patterns=('*.c' '*.cpp' '*.cu' '*.h')
if $fix; then
  tracked_files "${patterns[@]}"
  (cd "$source_dir" && "$clang_format" --style=file -i "${tracked[@]}")
  echo "formatted ${#tracked[@]} files"
else
  # formatted FILE: whether FILE is as clang-format writes it.
  # shellcheck disable=SC2317,SC2329 # called through check_tracked_files
  formatted() {
    "$clang_format" --style=file --dry-run --Werror "$1"
  }
  check_tracked_files formatted "differs from what clang-format writes" \
    "${patterns[@]}"
fi

finish
