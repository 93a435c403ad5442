#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Linkage: the program is linked as the configure step said
# (SORTDEMO_LINKAGE) and needs at run time exactly the shared libraries
# that this linkage chooses. static: an executable of fixed addresses with
# no loader and no shared library. static-pie: a position-independent one
# that relocates itself, also with no loader and no shared library.
# static-cxx (the CUDA build, static): the C library alone, with its
# loader and, where the code calls it, its math library (the CUDA runtime
# loads the GPU driver through the C library), with the C++ runtime linked
# in.
# dynamic: the shared C++ runtime among others.

source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
uses_build_tree
require readelf

set_up "reading the program's headers" \
  readelf --file-header --program-headers --dynamic --wide \
  "$SORTDEMO_PROGRAM"
cp "$work/set-up.out" "$work/headers"
elf_type=$(awk '$1 == "Type:" { print $2 }' "$work/headers")
# The shared libraries that the program names, one line each, sorted.
sed -n 's/.*(NEEDED).*\[\(.*\)\]$/\1/p' "$work/headers" | sort >"$work/needed"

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

# self_contained CASE ELF_TYPE: the program has the ELF type ELF_TYPE (EXEC
# or DYN), names no dynamic loader and needs no shared library.
self_contained() {
  local name=$1 want_type=$2
  if [[ $elf_type != "$want_type" ]]; then
    fail_case "$name" "ELF type is '$elf_type', expected $want_type"
  elif grep -q 'Requesting program interpreter' "$work/headers"; then
    fail_case "$name" "the program names a dynamic loader"
  else
    echo "ok   $name"
  fi
  needs_exactly "$name-needs-nothing"
}

case $SORTDEMO_LINKAGE in
static) self_contained static-is-a-fixed-address-executable EXEC ;;
static-pie) self_contained static-pie-is-position-independent DYN ;;
static-cxx)
  # The dynamic loader belongs to the C library. It is named by
  # architecture (ld-linux-x86-64.so.2, ld-linux-aarch64.so.1), and whether
  # the program also lists it among its needed libraries depends on the
  # architecture's C library (x86-64's names it, aarch64's does not): the
  # one the program asks for is taken out of the list either way. So is
  # the C library's libm.so.6, which the static C++ runtime calls on some
  # architectures (ppc64el with Debian 12's CUDA 11.8 and GCC 11) and not
  # on others.
  loader=$(sed -n 's|.*Requesting program interpreter: \(.*\)\]$|\1|p' \
    "$work/headers")
  if [[ -z $loader ]]; then
    fail_case cuda-static-needs-the-c-library-alone \
      "the program names no dynamic loader"
  else
    grep -vxF -e "$(basename "$loader")" -e libm.so.6 "$work/needed" \
      >"$work/needed-less" || true
    mv "$work/needed-less" "$work/needed"
    needs_exactly cuda-static-needs-the-c-library-alone libc.so.6
  fi
  ;;
dynamic)
  if grep -qx 'libstdc++.so.6' "$work/needed"; then
    echo "ok   dynamic-shares-the-c++-runtime"
  else
    fail_case dynamic-shares-the-c++-runtime \
      "the program needs: $(tr '\n' ' ' <"$work/needed")"
  fi
  ;;
*) set_up_failed "SORTDEMO_LINKAGE is '$SORTDEMO_LINKAGE', not a linkage" ;;
esac

finish
