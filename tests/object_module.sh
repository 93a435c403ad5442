#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The object module: main.o is a relocatable object that defines the global
# array a (external data of six ints, whose initial contents are in the
# module's data), main and PRINT.

source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
require readelf nm objcopy od

object=$SORTDEMO_OBJECT_FILE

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

# a starts as 1 4 2 8 5 7 in the module's own data: the section that holds
# it carries those six ints at its offset, so no code has to fill it before
# main runs.
set_up "reading the object's symbol table" readelf --symbols --wide "$object"
read -r value index < <(awk '$8 == "a" && $4 == "OBJECT" { print $2, $7 }' \
  "$work/set-up.out") || true
set_up "reading the object's section headers" \
  readelf --section-headers --wide "$object"
section=$(awk -v i="[$index]" '$1 == i { print $2 }
  $1 == "[" && "[" $2 == i { print $3 }' "$work/set-up.out")
if [[ -z ${value:-} || -z $section ]]; then
  fail_case a-starts-as-the-initial-data \
    "no section holds a (symbol value '${value:-}', section '$index')"
else
  set_up "copying the section $section that holds a" objcopy -O binary \
    --only-section="$section" "$object" "$work/section"
  set_up "reading a's six ints" od -An -v -t d4 -j "$((16#$value))" -N 24 \
    "$work/section"
  initial=$(tr -s ' \n' '  ' <"$work/set-up.out")
  initial=${initial# }
  initial=${initial% }
  if [[ $initial == "1 4 2 8 5 7" ]]; then
    echo "ok   a-starts-as-the-initial-data"
  else
    fail_case a-starts-as-the-initial-data \
      "a starts as '$initial' in $section, expected '1 4 2 8 5 7'"
  fi
fi

finish
