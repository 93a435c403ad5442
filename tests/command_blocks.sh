#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Command blocks: the script that scripts/command-blocks.sh writes of the
# README's and BUILDING.md's command blocks, which a fresh machine runs to
# prove the documents as typed (HACKING.md), parses, holds a block of each
# file, and every script or CMake file of the repository that a block
# names exists.

source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

cd "$source_dir"
set_up "writing the documents' command blocks" scripts/command-blocks.sh \
  README.md BUILDING.md
cp "$work/set-up.out" "$work/blocks.sh"
if bash -n "$work/blocks.sh" 2>"$work/parse.err"; then
  echo "ok   blocks-parse"
else
  fail_case blocks-parse "the documents' command blocks do not parse:"
  cat "$work/parse.err"
fi

for document in README.md BUILDING.md; do
  if grep -q "^block $document:" "$work/blocks.sh"; then
    echo "ok   $document-has-blocks"
  else
    fail_case "$document-has-blocks" "no command block of $document was found"
  fi
done

grep -v '^#' "$work/blocks.sh" |
  grep -o -E '(scripts|cmake)/[A-Za-z0-9_.-]+\.(sh|cmake)' |
  sort -u >"$work/named"
while read -r path; do
  if [[ -f $path ]]; then
    echo "ok   names-$path"
  else
    fail_case "names-$path" "a command block names $path, which is not there"
  fi
done <"$work/named"

finish
