#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Time limit: 60 s (its longest run seen on 2 cores: 1.6 s, in memcheck)
# The object module: main.o is a relocatable object that defines the global
# array a (external data of six ints), main and PRINT, and a program of
# one's own linked with it as the README shows runs its main.

source "$(dirname "${BASH_SOURCE[0]}")/../lib/test-lib.sh"
source "$(dirname "${BASH_SOURCE[0]}")/../lib/lib-sources.sh"
source "$(dirname "${BASH_SOURCE[0]}")/../lib/lib-build.sh"
uses_build_tree
require readelf nm

# The module is at the top of the tree, where the README says a user
# finds it (build/default/main.o); a multi-configuration tree's, at the
# top of its build type's (the test generators).
object=$SORTDEMO_BUILD_DIR/main.o
if [[ $SORTDEMO_GENERATOR == *Multi-Config* ]]; then
  object=$SORTDEMO_BUILD_DIR/$SORTDEMO_BUILD_TYPE/main.o
fi
if [[ -f $object && $SORTDEMO_OBJECT_FILE == "$object" ]]; then
  echo "ok   at-the-top-of-the-tree"
else
  fail_case at-the-top-of-the-tree "the build puts main.o in \
${SORTDEMO_OBJECT_FILE:-no place named}, not $object"
  object=$SORTDEMO_OBJECT_FILE
fi

set_up "reading the object's file header" readelf --file-header "$object"
type=$(awk '$1 == "Type:" { print $2 }' "$work/set-up.out")
if [[ $type == REL ]]; then
  echo "ok   relocatable"
else
  fail_case relocatable "ELF type is '$type', expected REL"
fi

# Global defined symbols, demangled, as "name type size" (POSIX format).
set_up "listing the object's symbols" nm --defined-only --extern-only \
  --demangle --print-size --format=posix "$object"
cp "$work/set-up.out" "$work/symbols"

# symbol CASE NAME TYPES [SIZE]: NAME is defined with one of the nm type
# letters in TYPES and, where SIZE is given, has that size in bytes (hex).
symbol() {
  local name=$1 symbol_name=$2 types=$3 size=${4:-}
  local line
  line=$(awk -v n="$symbol_name" '$1 == n' "$work/symbols")
  if [[ -z $line ]]; then
    fail_case "$name" "$symbol_name is not a defined global symbol"
    return
  fi
  read -r _ got_type _ got_size <<<"$line"
  if [[ $types != *"$got_type"* ]]; then
    fail_case "$name" "$symbol_name has type $got_type, expected one of $types"
  elif [[ -n $size ]] && ((16#$got_size != 16#$size)); then
    fail_case "$name" "$symbol_name has size 0x$got_size, expected 0x$size"
  else
    echo "ok   $name"
  fi
}

symbol a-is-data-of-six-ints a D 18 # 6 elements of 4 bytes
symbol main-is-code main T
symbol PRINT-is-code 'PRINT()' T

# The README's example of a program of one's own: around.cpp, linked with
# main.o by the README's command with -Wl,--wrap=main, starts at its
# __wrap_main, which runs the module's main: the report, from a starting
# in its initial contents, and then the example's line. The command is
# the README's code block for this build (the CUDA build's, with the CUDA
# runtime, where main.o is CUDA-compiled; its -L/usr/local/cuda/... names
# this build's toolkit), with this build's compiler, its flags (the
# sanitizers' runtimes) and main.o, copied to a path with a space, as a
# user's may have. It links the module in the tree, and the one a stripped
# install puts in place.
document_block around.cpp README.md
cp "$work/block-around.cpp" "$work/around.cpp"
module=build/default/main.o
link="link-around"
if [[ $SORTDEMO_LINKAGE == static-cxx ]]; then
  module=build/nvidia-cuda/main.o
  link="link-around-cuda"
fi
document_block "$link" README.md
command=$(sed -n "s|^g++ -o around around\.cpp \($module .*\)\$|\1|p" \
  "$work/block-$link")
if [[ ! -s $work/around.cpp || -z $command ]]; then
  set_up_failed "README.md shows no around.cpp and no command that links it \
with $module"
fi
read -ra flags <<<"$SORTDEMO_CXX_FLAGS"

# links_readme_example CASE MODULE: links around.cpp with MODULE, copied to
# "installed here/main.o", by the README's command, and runs it.
links_readme_example() {
  local name=$1 word link=()
  rm -rf "$work/installed here"
  mkdir -p "$work/installed here"
  cp "$2" "$work/installed here/main.o"
  read -ra words <<<"$command"
  for word in "${words[@]}"; do
    case $word in
    "$module") link+=("$work/installed here/main.o") ;;
    -L/usr/local/cuda/*)
      link+=("-L$SORTDEMO_CUDA_TOOLKIT_DIR/${word#-L/usr/local/cuda/}")
      ;;
    *) link+=("$word") ;;
    esac
  done
  set_up "linking the README's around.cpp with $2" \
    "$SORTDEMO_CXX_COMPILER" "${target_arguments[@]}" "${flags[@]}" -o \
    "$work/around" "$work/around.cpp" "${link[@]}"
  run "${launcher[@]}" "$work/around"
  expect "$name" 0 "$expected_report" "sortdemo's main returned 0
"
}

# The module of the tree, and the one that a stripped install (the
# package's) puts in place, without its debug sections.
links_readme_example readme-wrap-main-example "$object"
set_up "installing stripped" env DESTDIR="$work/stripped" "$SORTDEMO_CMAKE" \
  --install "$SORTDEMO_BUILD_DIR" --config "$SORTDEMO_BUILD_TYPE" --prefix \
  /usr/local --strip
documented_object_dir
links_readme_example readme-wrap-main-example-stripped \
  "$work/stripped/usr/local/$object_dir/main.o"

finish
