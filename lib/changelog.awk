# SPDX-License-Identifier: MIT
# The one reader of CHANGELOG.md, for the configure step
# (cmake/changelog.cmake), the package's changelog, maint/release.sh and
# the tests (the test package alone reads it on its own, to hold this
# reader's Debian changelog to it item by item).
#
# What it reads: any lines of prose before the first "## " heading; then
# entries, newest first. An entry is a heading and its items:
#   ## Unreleased                         the changes since the newest
#                                         release; above every release, at
#                                         most one, and not empty
#   ## VERSION (YYYY-MM-DD)               a release, at midnight UTC of its
#   ## VERSION (YYYY-MM-DD HH:MM UTC)     day, or at that time of it
# Each item is a line "- TEXT", which may go on over lines indented by two
# spaces; empty lines stand between them. Any other line is refused, naming
# the file and the line, rather than dropped. Each release must be later
# than the one below it: two releases of one day say which came later by
# their times.
#
# usage: awk -v mode=facts -f lib/changelog.awk CHANGELOG.md
#        awk -v mode=debian -v package=NAME -v maintainer="NAME <ADDRESS>" \
#          -v output=FILE -f lib/changelog.awk CHANGELOG.md
#        awk -v mode=items -f lib/changelog.awk CHANGELOG.md
#   facts   prints NAME=VALUE lines: release (the newest release's
#           version), date (its day), time (its time, as date(1) reads
#           it), version (the tree's: the release's, or where the
#           Unreleased entry has items, the release's with "+unreleased",
#           which dpkg orders after the release and before the next one)
#           and epoch (the time the tree's package records, in seconds:
#           the release's, or one second after it for unreleased changes)
#   debian  writes the Debian changelog (the format of a native package)
#           of every entry to FILE: the unreleased changes as the version
#           above, distribution UNRELEASED, dated at that epoch
#   items   prints the newest entry's items as CHANGELOG.md has them: the
#           unreleased changes, or where there are none the newest
#           release's (what a release's commit message lists)
# On a refusal it writes one line, FILE:LINE: what is wrong, on standard
# error and exits with status 1.

# refuse(MESSAGE): ends the reading, saying where and why.
function refuse(message) {
  printf "%s:%d: %s\n", FILENAME, FNR, message > "/dev/stderr"
  refused = 1
  exit 1
}

# seconds(WHEN): WHEN (as a heading gives it) in seconds since 1970, by
# date(1), which refuses a day that is not in the calendar.
function seconds(when, command, result) {
  result = ""
  command = "date -u -d '" when "' +%s 2>/dev/null"
  command | getline result
  close(command)
  return result
}

# stamp(SECONDS): that time as Debian's changelog writes it (RFC 5322).
function stamp(at, command, result) {
  command = "date -u -R -d @" at
  command | getline result
  close(command)
  return result
}

/^## / {
  entered = 1
  item_open = 0
  if ($0 == "## Unreleased") {
    if (entries > 0 || unreleased_heading) {
      refuse("'## Unreleased' stands once, above every release")
    }
    unreleased_heading = FNR
    current = 0
    next
  }
  if ($0 !~ /^## [0-9]+(\.[0-9]+)* \([0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]( [0-9][0-9]:[0-9][0-9] UTC)?\)$/) {
    refuse("'" $0 "' is not '## Unreleased', '## VERSION (YYYY-MM-DD)' or \
'## VERSION (YYYY-MM-DD HH:MM UTC)'")
  }
  current = ++entries
  heading[current] = $0
  version[current] = $2
  when[current] = substr($0, index($0, "(") + 1)
  sub(/\)$/, "", when[current])
  at[current] = seconds(when[current])
  if (at[current] !~ /^[0-9]+$/) {
    refuse("'" $0 "' has no date that date(1) reads")
  }
  line_of[current] = FNR
  if (current > 1 && at[current] >= at[current - 1]) {
    message = "'" heading[current - 1] "' (line " line_of[current - 1] \
      ") is not dated after '" $0 "' below it"
    if (substr(when[current], 1, 10) == substr(when[current - 1], 1, 10)) {
      message = message "; two releases of one day say which came later \
by their times, as (YYYY-MM-DD HH:MM UTC)"
    }
    refuse(message)
  }
  next
}
!entered { next }
/^$/ {
  item_open = 0
  next
}
/^- [^ ]/ {
  items[current]++
  text[current, items[current]] = substr($0, 3)
  more[current, items[current]] = 0
  item_open = 1
  next
}
/^  [^ ]/ {
  if (!item_open) {
    refuse("'" $0 "' goes on from no item: an item starts '- '")
  }
  n = items[current]
  more[current, n]++
  text[current, n, more[current, n]] = substr($0, 3)
  next
}
{
  refuse("'" $0 "' is not a heading, an item ('- TEXT'), an item's next \
line (indented by two spaces) or an empty line")
}

END {
  if (refused) {
    exit 1
  }
  if (entries == 0) {
    printf "%s: no release: no heading '## VERSION (YYYY-MM-DD)'\n", \
      FILENAME > "/dev/stderr"
    exit 1
  }
  if (unreleased_heading && !items[0]) {
    printf "%s:%d: '## Unreleased' has no item: list the changes since the \
newest release under it, or remove it\n", FILENAME, unreleased_heading \
      > "/dev/stderr"
    exit 1
  }
  unreleased = items[0] > 0
  tree_version = version[1] (unreleased ? "+unreleased" : "")
  epoch = at[1] + (unreleased ? 1 : 0)
  if (mode == "facts") {
    day = when[1]
    sub(/ .*/, "", day)
    printf "release=%s\ndate=%s\ntime=%s\nversion=%s\nepoch=%s\n", \
      version[1], day, when[1], tree_version, epoch
  } else if (mode == "debian") {
    first = unreleased ? 0 : 1
    for (e = first; e <= entries; e++) {
      if (e > first) {
        printf "\n" > output
      }
      printf "%s (%s) %s; urgency=medium\n\n", package, \
        e == 0 ? tree_version : version[e], \
        e == 0 ? "UNRELEASED" : "unstable" > output
      for (i = 1; i <= items[e]; i++) {
        printf "  * %s\n", text[e, i] > output
        for (j = 1; j <= more[e, i]; j++) {
          printf "    %s\n", text[e, i, j] > output
        }
      }
      printf "\n -- %s  %s\n", maintainer, stamp(e == 0 ? epoch : at[e]) \
        > output
    }
    close(output)
  } else if (mode == "items") {
    e = unreleased ? 0 : 1
    for (i = 1; i <= items[e]; i++) {
      printf "- %s\n", text[e, i]
      for (j = 1; j <= more[e, i]; j++) {
        printf "  %s\n", text[e, i, j]
      }
    }
  } else {
    print "changelog.awk: mode is facts, debian or items" > "/dev/stderr"
    exit 2
  }
}
