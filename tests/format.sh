#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Formatting: each C and C++ source of the repository is exactly as
# clang-format, with the project's .clang-format, writes it. With --fix,
# rewrites the ones that are not. The build targets format-check and
# format-fix run this script.
#
# usage: tests/format.sh [--fix]

source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

fix=false
case ${1:-} in
"") ;;
--fix) fix=true ;;
*)
  echo "usage: tests/format.sh [--fix]" >&2
  exit 2
  ;;
esac

clang_format=${SORTDEMO_CLANG_FORMAT:-clang-format}
require "$clang_format"
tracked_files '*.c' '*.cpp' '*.cu' '*.h'

cd "$source_dir"
for file in "${tracked[@]}"; do
  if "$clang_format" --style=file --dry-run --Werror "$file" 2>"$work/err"; then
    echo "ok   $file"
  elif $fix; then
    "$clang_format" --style=file -i "$file"
    echo "fixed $file"
  else
    fail_case "$file" "differs from what clang-format writes:"
    head -n 20 "$work/err"
  fi
done

finish
