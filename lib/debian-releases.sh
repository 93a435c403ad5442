# shellcheck shell=bash
# SPDX-License-Identifier: MIT
# The one reader of data/debian-releases.txt, for the scripts and tests
# that source this file. Sourced, not run.

# debian_releases COLUMN...: prints each release's COLUMNs (as the
# table's head line, "# name | number | ...", names them), separated by
# tabs, one release a line, in the table's order; "supported" as the first
# argument keeps the releases that have libthrust-dev alone (its lacks
# column does not name it). A column the head does not name, or a table
# without that head, ends with status 2.
debian_releases() {
  local only=all
  if [[ ${1:-} == supported ]]; then
    only=supported
    shift
  fi
  awk -F'|' -v only="$only" -v wanted="$*" '
    function trimmed(text) { gsub(/^ +| +$/, "", text); return text }
    function refuse(what) {
      print "debian_releases: " what > "/dev/stderr"
      failed = 1
      exit 2
    }
    /^# *name *[|]/ {
      sub(/^# */, "")
      columns = NF
      for (i = 1; i <= NF; i++) column[trimmed($i)] = i
      count = split(wanted, asked, " ")
      for (i = 1; i <= count; i++)
        if (!(asked[i] in column)) refuse("no column " asked[i])
      if (!("lacks" in column)) refuse("no column lacks")
      next
    }
    /^#/ { next }
    !columns { refuse("no head line \"# name | ...\" before the releases") }
    NF < columns { next }
    {
      if (only == "supported" &&
          (" " trimmed($column["lacks"]) " ") ~ / libthrust-dev /) next
      line = ""
      for (i = 1; i <= count; i++)
        line = line (i > 1 ? "\t" : "") trimmed($column[asked[i]])
      print line
    }
    END { if (!failed && !columns) refuse("no head line \"# name | ...\"") }
  ' "$(dirname "${BASH_SOURCE[0]}")/../data/debian-releases.txt"
}
