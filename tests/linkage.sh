#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Linkage: the program needs at run time exactly the shared libraries that
# its configuration chooses. Static: none at all. The CUDA build, static:
# the C library alone (the CUDA runtime loads the GPU driver through it),
# with the C++ runtime linked in. Dynamic: the shared C++ runtime among
# others.

source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
require readelf

# The shared libraries that the program names, one line each, sorted.
set_up "reading the program's dynamic section" \
  readelf --dynamic --wide "$SORTDEMO_PROGRAM"
sed -n 's/.*(NEEDED).*\[\(.*\)\]$/\1/p' "$work/set-up.out" |
  sort >"$work/needed"

# needs_exactly CASE LIBRARY...: the program names these libraries and no
# others.
needs_exactly() {
  local name=$1
  shift
  printf '%s\n' "$@" | sed '/^$/d' | sort >"$work/wanted"
  if cmp -s "$work/wanted" "$work/needed"; then
    echo "ok   $name"
  else
    fail_case "$name" "the program needs: $(tr '\n' ' ' <"$work/needed")"
  fi
}

case $SORTDEMO_STATIC/$SORTDEMO_CUDA in
1/0)
  needs_exactly static-needs-nothing
  set_up "reading the program's program headers" \
    readelf --program-headers --wide "$SORTDEMO_PROGRAM"
  if grep -q INTERP "$work/set-up.out"; then
    fail_case static-has-no-loader "the program names a dynamic loader"
  else
    echo "ok   static-has-no-loader"
  fi
  ;;
1/1)
  needs_exactly cuda-static-needs-the-c-library-alone libc.so.6 \
    ld-linux-x86-64.so.2
  ;;
0/*)
  if grep -qx 'libstdc++.so.6' "$work/needed"; then
    echo "ok   dynamic-shares-the-c++-runtime"
  else
    fail_case dynamic-shares-the-c++-runtime \
      "the program needs: $(tr '\n' ' ' <"$work/needed")"
  fi
  ;;
esac

finish
