#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Time limit: 60 s (its longest run seen on 2 cores: 0.7 s, in memcheck)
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

source "$(dirname "${BASH_SOURCE[0]}")/../lib/test-lib.sh"
uses_build_tree
require readelf

# The linkage that BUILDING.md and cmake/linkage.cmake's head say the
# options and the toolchain choose, worked out here on its own: dynamic
# with SORTDEMO_STATIC off, static-cxx for the CUDA build, the one that
# SORTDEMO_STATIC_LINKAGE names, -static for a cross build without an
# emulator, and otherwise -static-pie exactly where the frame
# registration probe, built here -static with the tree's compiler and run
# as its programs are, says that a -static start reads every frame entry
# ("1 1") and the toolchain links -static-pie.
if [[ $SORTDEMO_STATIC == 0 ]]; then
  chosen=dynamic
elif [[ $SORTDEMO_CUDA == 1 ]]; then
  chosen=static-cxx
elif [[ $SORTDEMO_STATIC_LINKAGE != auto ]]; then
  chosen=$SORTDEMO_STATIC_LINKAGE
elif [[ $SORTDEMO_CROSSCOMPILING == 1 && ${#emulator[@]} == 0 ]]; then
  chosen=static
else
  chosen=static
  compile=("$SORTDEMO_CXX_COMPILER" "${target_arguments[@]}")
  if "${compile[@]}" -static -Wl,--wrap=__register_frame_info \
    -Wl,--wrap=__register_frame_info_bases -o "$work/probe" \
    "$source_dir/cmake/frame_registration_probe.cpp" >"$work/probe.out" 2>&1 &&
    "${emulator[@]}" "$work/probe" >"$work/probe.out" 2>&1 &&
    [[ $(<"$work/probe.out") == "1 1"* ]]; then
    printf 'int main() { return 0; }\n' >"$work/pie.cpp"
    if "${compile[@]}" -static-pie -o "$work/pie" "$work/pie.cpp" \
      >/dev/null 2>&1; then
      chosen=static-pie
    fi
  fi
fi
if [[ $SORTDEMO_LINKAGE == "$chosen" ]]; then
  echo "ok   linkage-chosen-as-documented"
else
  fail_case linkage-chosen-as-documented "the build chose \
$SORTDEMO_LINKAGE; the options and the probe ($(sed -n 1p \
"$work/probe.out" 2>/dev/null)) choose $chosen"
fi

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
