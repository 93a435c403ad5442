#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Time limit: 60 s (its longest run seen on 2 cores: 0.3 s)
# Releases: the documents against data/debian-releases.txt, both ways. Every
# Debian release that a file of the repository names (as "Debian N", "Debian
# N, M and K" or by its codename) is one of the table; every list of
# releases ("12, 13 and unstable": three or more joined by commas and a last
# "and" or "or", two of them the table's at least) is the table's supported
# releases, all of them, in its order; and the README's table of supported
# releases is the table's rows, "NAME (CODENAME)" and each column, no more
# and no fewer. So a release added or dropped there shows every place that
# still says otherwise. The changelog is history and names the releases of
# its day.

source "$(dirname "${BASH_SOURCE[0]}")/../lib/test-lib.sh"
source "$(dirname "${BASH_SOURCE[0]}")/../lib/lib-sources.sh"
source "$source_dir/lib/debian-releases.sh"

set_up "reading the table of releases" debian_releases name number \
  codename
tr '\t' ' ' <"$work/set-up.out" >"$work/releases"
[[ -s $work/releases ]] ||
  set_up_failed "data/debian-releases.txt lists no release"
set_up "reading the supported releases" debian_releases supported name
mapfile -t supported <"$work/set-up.out"
# The codenames that a file could mean a Debian release by: every one since
# Debian 10, and the next ones already named.
codenames='buster|bullseye|bookworm|trixie|forky|duke'

# exempt FILE: whether FILE is left out: the changelog, which is history;
# the file list; the table itself and this test; and the mutants' table,
# whose rows plant wrong releases on purpose.
# shellcheck disable=SC2317,SC2329 # called by the checks below
exempt() {
  case $1 in
  CHANGELOG.md | MANIFEST | data/debian-releases.txt | tests/repository/releases.sh | \
    data/mutants.txt) return 0 ;;
  esac
  return 1
}

# names_listed_releases FILE: whether each release FILE names is listed.
# shellcheck disable=SC2317,SC2329 # called through check_tracked_files
names_listed_releases() {
  exempt "$1" && return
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
data/debian-releases.txt does not list" .

# lists_all_releases FILE: whether each list of three or more releases in
# FILE (names of the table, or numbers, two of them the table's at least)
# is the supported releases, in the table's order.
# shellcheck disable=SC2317,SC2329 # called through check_tracked_files
lists_all_releases() {
  exempt "$1" && return
  awk -v want="${supported[*]}" '
    FNR == NR { if ($2 != "-") known[$2]; known[$1]; next }
    {
      line = $0
      while (match(line, /[0-9a-z]+(, [0-9a-z]+)+,? (and|or) [0-9a-z]+/)) {
        list = substr(line, RSTART, RLENGTH)
        line = substr(line, RSTART + RLENGTH)
        gsub(/,? (and|or) /, ", ", list)
        count = split(list, items, ", ")
        named = ""; releases = 0; alike = 0
        for (i = 1; i <= count; i++) {
          named = named (i > 1 ? " " : "") items[i]
          releases += items[i] in known
          alike += items[i] in known || items[i] ~ /^[0-9][0-9]?$/
        }
        if (alike == count && releases >= 2 && named != want) {
          printf "line %d lists %s, not %s\n", FNR, named, want; bad = 1
        }
      }
    }
    END { exit bad }' "$work/releases" "$1"
}

check_tracked_files lists_all_releases "lists other releases than the \
supported ones of data/debian-releases.txt" '*.md' '*.sh' '*.cmake' \
  '*.txt' CMakePresets.json

# The README's table, row by row, against the table's supported releases.
set_up "rendering the README's table" debian_releases supported name \
  codename compilers cmake thrust debian-cuda nvidia-cuda
awk -F'\t' '{ printf "| %s (%s) |", $1, $2
    for (i = 3; i <= NF; i++) printf " %s |", $i
    print "" }' "$work/set-up.out" >"$work/want-table"
awk -v names="$(cut -f1 <"$work/releases" -d' ' | tr '\n' '|')" '
  BEGIN { sub(/[|]$/, "", names) }
  $0 ~ ("^[|] (" names ") [(]") { print }' "$source_dir/README.md" \
  >"$work/readme-table"
run cmp "$work/want-table" "$work/readme-table"
claim_run readme-table
if ((status == 0)); then
  echo "ok   readme-table"
else
  fail_case readme-table "README.md's table of supported releases is not \
data/debian-releases.txt's; its rows should read:"
  show_difference "README rows" "$work/want-table" "$work/readme-table"
fi

finish
