#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Writes the Debian package's changelog (the Debian changelog format of a
# native package, gzip -9n compressed) from CHANGELOG.md's releases, whose
# entries are "## VERSION (YYYY-MM-DD)" headings, each followed by "- "
# items that may go on over lines indented by two spaces. An "## Unreleased"
# entry above them is left out: the package is the newest release's, which
# cmake/install.cmake checks is the version being built.
#
# usage: packaging/debian-changelog.sh CHANGELOG.md PACKAGE MAINTAINER OUTPUT

set -euo pipefail

if (($# != 4)); then
  echo "usage: packaging/debian-changelog.sh CHANGELOG.md PACKAGE" \
    "MAINTAINER OUTPUT" >&2
  exit 2
fi
changelog=$1 package=$2 maintainer=$3 output=$4

# The text is made beside the output and removed however the script ends.
trap 'rm -f "$output.text"' EXIT

# One Debian changelog entry a "## VERSION (DATE)" heading: its items as
# "  * " lines, continuations indented to match, and the trailer line with
# the date in RFC 5322 form.
awk -v package="$package" -v maintainer="$maintainer" '
  function trailer() {
    if (entry_date != "") {
      command = "date -u -R -d " entry_date
      command | getline stamp
      close(command)
      printf "\n -- %s  %s\n", maintainer, stamp
    }
  }
  /^## Unreleased$/ && entry_date == "" { next }
  /^## / {
    trailer()
    if (entry_date != "") printf "\n"
    entry_version = $2
    entry_date = $3
    gsub(/[()]/, "", entry_date)
    if (entry_date !~ /^[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]$/) {
      printf "debian-changelog: %s has no date as (YYYY-MM-DD)\n", $0 \
        > "/dev/stderr"
      exit 1
    }
    printf "%s (%s) unstable; urgency=medium\n\n", package, entry_version
    next
  }
  entry_date == "" { next }
  /^- / { printf "  * %s\n", substr($0, 3); next }
  /^  [^ ]/ { printf "    %s\n", substr($0, 3); next }
  END { trailer() }
' "$changelog" >"$output.text"
gzip -9n --stdout "$output.text" >"$output"
