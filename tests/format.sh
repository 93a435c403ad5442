#!/usr/bin/env bash
# Formatting: each source file is exactly as clang-format, with the
# project's .clang-format, would write it.
#
# usage: format.sh CLANG_FORMAT FILE...

source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

clang_format=$1
shift

for file in "$@"; do
  if "$clang_format" --style=file --dry-run --Werror "$file" 2>"$work/err"; then
    echo "ok   $(basename "$file")"
  else
    fail_case "$(basename "$file")" "not formatted:"
    head -n 20 "$work/err"
  fi
done

finish
