#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Writes the Debian package's changelog (the Debian changelog format of a
# native package, gzip -9n compressed) from CHANGELOG.md, whose entries are
# "## VERSION (YYYY-MM-DD)" headings, each followed by "- " items that may
# go on over lines indented by two spaces. Fails when the newest entry is
# not for the version being packaged, so that no release goes out without
# its entry.
#
# usage: packaging/debian-changelog.sh CHANGELOG.md PACKAGE VERSION
#          MAINTAINER OUTPUT

set -euo pipefail

if (($# != 5)); then
  echo "usage: packaging/debian-changelog.sh CHANGELOG.md PACKAGE VERSION" \
    "MAINTAINER OUTPUT" >&2
  exit 2
fi
changelog=$1 package=$2 version=$3 maintainer=$4 output=$5

newest=$(sed -n 's/^## \([^ ]*\) .*/\1/p;T;q' "$changelog")
if [[ $newest != "$version" ]]; then
  echo "debian-changelog: the newest entry of $changelog is for" \
    "'${newest:-no version}', not for $version: add an entry for $version" >&2
  exit 1
fi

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
