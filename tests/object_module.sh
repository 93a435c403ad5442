#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The object module: main.o is a relocatable object that defines the global
# array a (external data of six ints), main and PRINT, and keeps the
# element count N to itself.

source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
require readelf nm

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

if awk '$1 == "N" || $1 ~ /::N$/ { found = 1 } END { exit !found }' \
  "$work/symbols"; then
  fail_case N-is-internal "N is exported"
else
  echo "ok   N-is-internal"
fi

finish
