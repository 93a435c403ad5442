# shellcheck shell=bash
# SPDX-License-Identifier: MIT
# The one reader of data/debian-releases.txt, for the scripts and tests
# that source this file. Sourced, not run.

# debian_releases COLUMN...: prints each release's COLUMNs (as the table's
# head names them: name, number, codename, compilers, cmake, thrust,
# debian-cuda, nvidia-cuda, lacks), separated by tabs, one release a line,
# in the table's order; "supported" as the first argument keeps the
# releases that have libthrust-dev alone. A column the table has not ends
# with status 2.
debian_releases() {
  local only=all
  if [[ ${1:-} == supported ]]; then
    only=supported
    shift
  fi
  awk -F'|' -v only="$only" -v wanted="$*" '
    function trimmed(text) { gsub(/^ +| +$/, "", text); return text }
    BEGIN {
      split("name number codename compilers cmake thrust debian-cuda \
nvidia-cuda lacks", names, " ")
      for (i in names) column[names[i]] = i
      count = split(wanted, asked, " ")
      for (i = 1; i <= count; i++)
        if (!(asked[i] in column)) {
          print "debian_releases: no column " asked[i] > "/dev/stderr"
          exit 2
        }
    }
    /^#/ || NF < 9 { next }
    {
      if (only == "supported" &&
          (" " trimmed($9) " ") ~ / libthrust-dev /) next
      line = ""
      for (i = 1; i <= count; i++)
        line = line (i > 1 ? "\t" : "") trimmed($column[asked[i]])
      print line
    }' "$(dirname "${BASH_SOURCE[0]}")/../data/debian-releases.txt"
}
