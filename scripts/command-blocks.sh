#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Writes, on standard output, a bash script that types the command blocks
# of the given Markdown files as a user reads them: every ```sh block, in
# the order the files and their blocks stand, from the repository root in
# one shell, so that what a block exports or defines holds for the blocks
# after it, as in a user's terminal. A ```cpp block whose first line is "// FILE" is written
# to FILE first, as the user saves it before the commands that compile it.
# Run as root, the script drops a block's leading "sudo " as the README says
# a root without sudo does. It names each block (file and line) as it
# starts it and stops at the first that fails, naming it, so that the
# documents are proved as typed: scripts/fresh-machine.sh RELEASE --script
# FILE runs it on a fresh machine (HACKING.md, "Proving a change"), and the
# test command_blocks checks that it and each block parse.
#
# usage: scripts/command-blocks.sh FILE.md...

set -euo pipefail
if (($# == 0)); then
  echo "usage: scripts/command-blocks.sh FILE.md..." >&2
  exit 2
fi
for file in "$@"; do
  if [[ ! -f $file ]]; then
    echo "command-blocks: no file $file" >&2
    exit 1
  fi
done

cat <<'EOF'
#!/usr/bin/env bash
# The command blocks of the documents, typed in order (written by
# scripts/command-blocks.sh): in one shell, as a user types them, that
# stops at the first command that fails.
set -eE
cd "$(git rev-parse --show-toplevel 2>/dev/null || pwd)"
trap 'echo "command-blocks: FAILED: the block at $where" >&2' ERR
# block WHERE: runs the lines of the block at WHERE, read from standard
# input, in this shell.
block() {
  where=$1
  local text
  text=$(cat)
  if ((EUID == 0)); then
    text=$(sed -E 's/^([[:space:]]*)sudo /\1/; s/\| sudo /| /g' <<<"$text")
  fi
  echo "command-blocks: $where"
  eval "$text"
}
EOF
# Each block's lines go in a quoted here-document, so nothing of them is
# expanded before the block runs.
for file in "$@"; do
  awk -v file="$file" '
    !inside && /^```sh$/ { inside = "sh"; start = NR; text = ""; next }
    !inside && /^```cpp$/ { inside = "cpp"; start = NR; text = ""; next }
    inside && /^```$/ {
      if (inside == "sh") {
        printf "block %s:%d <<'"'"'SORTDEMO_BLOCK'"'"'\n%sSORTDEMO_BLOCK\n",
          file, start + 1, text
      } else if (split(text, lines, "\n") && lines[1] ~ /^\/\/ [^ ]+$/) {
        name = substr(lines[1], 4)
        printf "echo \"command-blocks: %s:%d saved as %s\"\n", file,
          start + 1, name
        printf "cat >%s <<'"'"'SORTDEMO_BLOCK'"'"'\n%sSORTDEMO_BLOCK\n",
          name, text
      }
      inside = ""
      next
    }
    inside { text = text $0 "\n" }
    END { if (inside) { print file ": a code block does not end" > "/dev/stderr"; exit 1 } }
  ' "$file"
done
echo 'echo "command-blocks: every block ran"'
