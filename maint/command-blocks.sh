#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Writes, on standard output, a bash script that types the command blocks of
# the given Markdown files as a user reads them: every ```sh block, in the
# order the files and their blocks stand, from the repository root in one
# shell, so that what a block exports or defines holds for the blocks after
# it, as in a user's terminal. A ```cpp block whose first line is "// FILE"
# is written to FILE first, as the user saves it before the commands that
# compile it. A block that the line "<!-- command-blocks: needs COMMAND -->"
# stands just before runs only where COMMAND succeeds, and is otherwise
# skipped, naming COMMAND: a block for a CUDA toolkit, say, on a machine
# without. A block of any language that the line
# "<!-- command-blocks: file NAME -->" stands just before is saved as NAME,
# as a cpp block is: a packager's debian/rules, say. With --files-only, the script saves the
# files alone and runs no command, so that a test can build what a document
# shows. With --print NAME it writes no script but the text of the one block
# named NAME (by "<!-- command-blocks: name NAME -->" just before it, or the
# name it is saved as), and fails where the documents have none or more than
# one: the one way a script or test reads a document's block. Markers stand
# on the lines just before the fence, in any order. Run as root, the script
# drops a block's leading "sudo " as the README says a root without sudo
# does. It names each block (file and line) as it starts it and stops at the
# first that fails, naming it, so that the documents are proved as typed:
# maint/fresh-machine.sh RELEASE --script FILE runs it on a fresh machine
# (HACKING.md, "Proving a change"), and the test command_blocks checks that
# it and each block parse. A document whose block holds the line that ends a
# block's text in the script, or whose cpp block is saved under a name that
# is no plain relative path, is refused, and every name the script holds is
# quoted.
#
# usage: maint/command-blocks.sh [--files-only | --print NAME] FILE.md...

set -euo pipefail
usage="usage: maint/command-blocks.sh [--files-only | --print NAME] FILE.md..."
files_only=0
wanted=""
case ${1:-} in
--files-only)
  files_only=1
  shift
  ;;
--print)
  (($# > 1)) || {
    echo "$usage" >&2
    exit 2
  }
  wanted=$2
  shift 2
  ;;
esac
if (($# == 0)); then
  echo "$usage" >&2
  exit 2
fi
for file in "$@"; do
  if [[ ! -f $file ]]; then
    echo "command-blocks: no file $file" >&2
    exit 1
  fi
done

# Each block's lines go in a quoted here-document, so nothing of them is
# expanded before the block runs. With --print, the one named block's text
# alone, and a failure where the files hold it not once.
blocks_of() {
  awk -v files_only="$files_only" -v wanted="$wanted" -v files="$*" '
    # quoted(TEXT): TEXT as one word of bash, in single quotes.
    function quoted(text) {
      gsub(/\047/, "\047\\\047\047", text)
      return "\047" text "\047"
    }
    # Each file starts with no marker and no block; a block that the file
    # before left open does not end.
    FNR == 1 {
      if (inside) {
        print file ": a code block does not end" > "/dev/stderr"
        failed = 1; exit 1
      }
      file = FILENAME; needs = ""; saved_as = ""; label = ""
    }
    # A fence may be indented, as a block in a list item is; its lines
    # lose that indent.
    # A marker, "<!-- command-blocks: KIND VALUE -->", for the fence below.
    !inside && /^ *<!-- command-blocks: (needs|file|name) .* -->$/ {
      value = $0
      sub(/^ *<!-- command-blocks: /, "", value)
      sub(/ -->$/, "", value)
      kind = value
      sub(/ .*/, "", kind)
      value = substr(value, length(kind) + 2)
      if (kind == "needs") needs = value
      else if (kind == "file") saved_as = value
      else label = value
      next
    }
    !inside && /^ *```[A-Za-z0-9]*$/ {
      indent = index($0, "`") - 1
      inside = 1; language = substr($0, indent + 4); start = FNR; text = ""
      condition = needs != "" ? " " quoted(needs) : ""
      name = saved_as; block_label = label
      needs = ""; saved_as = ""; label = ""
      next
    }
    # Markers hold for the fence right below them alone.
    !inside { needs = ""; saved_as = ""; label = "" }
    inside && /^ *```$/ {
      where = file ":" start + 1
      if (name == "" && language == "cpp" && split(text, lines, "\n") &&
          lines[1] ~ /^\/\/ [^ ]+$/)
        name = substr(lines[1], 4)
      if (wanted != "") {
        if (wanted == name || wanted == block_label) {
          printf "%s", text
          found++
        }
      } else if (language == "sh" && name == "") {
        if (!files_only)
          printf "block %s%s <<'"'"'SORTDEMO_BLOCK'"'"'\n%sSORTDEMO_BLOCK\n",
            quoted(where), condition, text
      } else if (name != "") {
        # The name a block is saved as: a plain relative path, of letters,
        # digits and ._-/ alone, that does not leave the checkout.
        if (name !~ /^[A-Za-z0-9._][A-Za-z0-9._\/-]*$/ || name ~ /(^|\/)\.\.(\/|$)/) {
          print where ": the block is saved as \047" name "\047, which is no \
plain relative path" > "/dev/stderr"
          failed = 1; exit 1
        }
        printf "echo %s\n", quoted("command-blocks: " where " saved as " name)
        if (name ~ /\//) {
          dir = name; sub(/\/[^\/]*$/, "", dir)
          printf "mkdir -p %s\n", quoted(dir)
        }
        printf "cat >%s <<'"'"'SORTDEMO_BLOCK'"'"'\n%sSORTDEMO_BLOCK\n",
          quoted(name), text
      }
      inside = ""
      next
    }
    # A line that would end the block'"'"'s here-document early, so that
    # the rest of it ran as the script'"'"'s own, is refused.
    inside && substr($0, indent + 1) == "SORTDEMO_BLOCK" {
      print file ":" FNR ": a line of the block is SORTDEMO_BLOCK, which ends \
its text in the script" > "/dev/stderr"
      failed = 1; exit 1
    }
    inside { text = text substr($0, indent + 1) "\n" }
    END {
      if (failed) exit 1
      if (inside) { print file ": a code block does not end" > "/dev/stderr"; exit 1 }
      if (wanted != "" && found != 1) {
        printf "command-blocks: %d blocks named \047%s\047 in %s, not one\n",
          found, wanted, files > "/dev/stderr"
        exit 1
      }
    }
  ' "$@"
}

# One named block: its text alone, where the documents have it once.
if [[ -n $wanted ]]; then
  text=$(blocks_of "$@" && printf x)
  printf '%s' "${text%x}"
  exit 0
fi

# The blocks' script is made whole before any of it is written, so that a
# refused document leaves nothing to run.
body=$(blocks_of "$@")
cat <<'EOF'
#!/usr/bin/env bash
# The command blocks of the documents, typed in order (written by
# maint/command-blocks.sh): in one shell, as a user types them, that
# stops at the first command that fails.
set -eE
cd "$(git rev-parse --show-toplevel 2>/dev/null || pwd)"
# A user answers yes where a command asks (apt's "Do you want to
# continue?"): the blocks' standard input, as their text comes on the
# function's own.
exec 3< <(yes)
trap 'echo "command-blocks: FAILED: the block at $where" >&2' ERR
# block WHERE [NEEDS]: runs the lines of the block at WHERE, read from
# standard input, in this shell, where NEEDS (a command) succeeds.
block() {
  where=$1
  local text
  text=$(cat)
  if (($# > 1)) && ! eval "$2" </dev/null >/dev/null 2>&1; then
    echo "command-blocks: $where skipped: this machine fails '$2'"
    return
  fi
  if ((EUID == 0)); then
    text=$(sed -E 's/^([[:space:]]*)sudo /\1/; s/\| sudo /| /g' <<<"$text")
  fi
  echo "command-blocks: $where"
  eval "$text" <&3
}
EOF
printf '%s\n' "$body"
echo 'echo "command-blocks: every block ran"'
