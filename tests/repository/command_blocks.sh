#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Time limit: 60 s (its longest run seen on 2 cores: 0.1 s)
# Command blocks: the script that maint/command-blocks.sh writes of the
# README's and BUILDING.md's command blocks, which a fresh machine runs to
# prove the documents as typed (HACKING.md), parses, holds a block of each
# file, and every script or CMake file of the repository that a block
# names exists. A block is read by its name as every test reads one
# (--print).

source "$(dirname "${BASH_SOURCE[0]}")/../lib/test-lib.sh"

cd "$source_dir"
set_up "writing the documents' command blocks" maint/command-blocks.sh \
  README.md BUILDING.md
cp "$work/set-up.out" "$work/blocks.sh"
if bash -n "$work/blocks.sh" 2>"$work/parse.err"; then
  echo "ok   blocks-parse"
else
  fail_case blocks-parse "the documents' command blocks do not parse:"
  cat "$work/parse.err"
fi

for document in README.md BUILDING.md; do
  if grep -q "^block '$document:" "$work/blocks.sh"; then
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

# A document's text is never taken for the script's own: a block that
# holds the line ending its text, or a cpp block saved under a name that is
# no plain relative path (a command in it, a path out of the checkout), is
# refused, naming the line; a name with a quote is written quoted.
refuses() {
  local name=$1 message=$2 text=$3
  printf '# A document\n\n%s' "$text" >"$work/$name.md"
  run maint/command-blocks.sh "$work/$name.md"
  expect "$name" 1 "$work/empty" "$work/$name.md:$message"$'\n'
}
: >"$work/empty"
#       case                  message                              document
refuses block-ends-its-text   "5: a line of the block is SORTDEMO_BLOCK, \
which ends its text in the script" $'```sh\necho a\nSORTDEMO_BLOCK\necho b\n```\n'
refuses command-in-a-name     "4: the block is saved as 'out\$(id).cpp', \
which is no plain relative path" $'```cpp\n// out$(id).cpp\nint x;\n```\n'
refuses name-out-of-the-checkout "4: the block is saved as '../x.cpp', \
which is no plain relative path" $'```cpp\n// ../x.cpp\nint x;\n```\n'
# A block read by its name (--print): the markers just above its fence,
# in any order, and an indented fence's text without its indent; a name
# that no block has, or two blocks have, or a marker parted from its
# fence by a line, fails.
printf '%s\n' '# A document' '' '- An item:' '' \
  '  <!-- command-blocks: needs true -->' '  <!-- command-blocks: name it -->' \
  '  ```sh' '  echo one' '    echo two' '  ```' '' \
  '<!-- command-blocks: name twice -->' '```' 'a' '```' \
  '<!-- command-blocks: name twice -->' '```' 'b' '```' \
  '<!-- command-blocks: name parted -->' '' '```' 'c' '```' >"$work/named.md"
printf 'echo one\n  echo two\n' >"$work/named-it"
run maint/command-blocks.sh --print it "$work/named.md"
expect print-named-block 0 "$work/named-it" ""
for row in "twice|2" "parted|0" "none|0"; do
  IFS='|' read -r name count <<<"$row"
  run maint/command-blocks.sh --print "$name" "$work/named.md"
  expect "print-$name" 1 "$work/empty" "command-blocks: $count blocks named \
'$name' in $work/named.md, not one"$'\n'
done

printf '# A document\n\n```sh\necho "it'"'"'s"\n```\n' >"$work/quote.md"
set_up "writing a block with a quote" maint/command-blocks.sh \
  "$work/quote.md"
run bash -c 'cd "$1" && bash "$2"' quote "$work" "$work/set-up.out"
expect_message quoted-block-runs 0 "it's"

# Documents are read in one pass: a refused document stops the script
# whatever documents come after it, and each block is named by the line of
# its own document.
printf '%s\n' '# Good' '' '```sh' 'echo good' '```' >"$work/good.md"
run maint/command-blocks.sh "$work/block-ends-its-text.md" "$work/good.md"
expect refused-before-a-good-document 1 "$work/empty" \
  "$work/block-ends-its-text.md:5: a line of the block is SORTDEMO_BLOCK, \
which ends its text in the script"$'\n'
run maint/command-blocks.sh "$work/quote.md" "$work/good.md"
claim_run second-document-lines
if grep -qxF "block '$work/good.md:4' <<'SORTDEMO_BLOCK'" "$work/out"; then
  echo "ok   second-document-lines"
else
  fail_case second-document-lines "the second document's block is not \
named $work/good.md:4:"
  cat "$work/out"
fi

finish
