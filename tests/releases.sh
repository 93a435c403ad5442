#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Releases: every Debian release that a file of the repository names (as
# "Debian N", "Debian N, M and K" or by its codename) is one of
# scripts/debian-releases.txt, so that a release added or dropped there
# shows every place that still says otherwise; and the README's table of
# supported releases has a row, "NAME (CODENAME)", for each of them. The
# changelog is history and names the releases of its day.

source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

table=$source_dir/scripts/debian-releases.txt
grep -v '^#' "$table" >"$work/releases" ||
  set_up_failed "scripts/debian-releases.txt lists no release"
# The codenames that a file could mean a Debian release by: every one since
# Debian 10, and the next ones already named.
codenames='buster|bullseye|bookworm|trixie|forky|duke'

# names_listed_releases FILE: whether each release FILE names is listed.
# shellcheck disable=SC2317,SC2329 # called through check_tracked_files
names_listed_releases() {
  case $1 in
  CHANGELOG.md | scripts/debian-releases.txt | tests/releases.sh) return ;;
  esac
  awk -v codenames="^($codenames)\$" '
    FNR == NR { numbers[$2]; suites[$3]; next }
    {
      line = $0
      # "Debian N", then each ", M", " and M" or " or M" after it, where
      # M is a whole number (not the start of a version such as 2.3.2).
      while (match(line, /Debian [0-9]+/)) {
        number = substr(line, RSTART + 7, RLENGTH - 7)
        line = substr(line, RSTART + RLENGTH)
        while (1) {
          if (!(number in numbers)) {
            printf "line %d names Debian %s\n", FNR, number; bad = 1
          }
          if (!match(line, /^(, | and | or )[0-9]+/) ||
              substr(line, RLENGTH + 1, 1) ~ /[.0-9]/)
            break
          number = substr(line, RSTART, RLENGTH)
          sub(/^(, | and | or )/, "", number)
          line = substr(line, RLENGTH + 1)
        }
      }
      n = split($0, words, /[^a-z]+/)
      for (i = 1; i <= n; i++)
        if (words[i] ~ codenames && !(words[i] in suites)) {
          printf "line %d names %s\n", FNR, words[i]; bad = 1
        }
    }
    END { exit bad }' "$work/releases" "$1"
}

check_tracked_files names_listed_releases "names a Debian release that \
scripts/debian-releases.txt does not list" .

while read -r name _ codename _; do
  if grep -qF "$name ($codename)" "$source_dir/README.md"; then
    echo "ok   readme-names-$name"
  else
    fail_case "readme-names-$name" "README.md does not name Debian $name as \
'$name ($codename)', which scripts/debian-releases.txt lists"
  fi
done <"$work/releases"

finish
