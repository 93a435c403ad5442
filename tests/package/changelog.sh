#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Time limit: 60 s (its longest run seen on 2 cores: 3 s)
# CHANGELOG.md's reader (lib/changelog.awk): on a table of small
# changelogs, what it accepts gives the release, its day and time, the
# tree's version (with "+unreleased" where the Unreleased entry has items)
# and the package's time, and the newest entry's items; what it does not
# understand, and a release not dated after the one below it, and an
# empty Unreleased entry, it refuses
# with one line naming the file and the line. The configure step stops on
# such a refusal, naming CHANGELOG.md and the line, and on a newest release
# above the project's version, naming VERSION to raise.

source "$(dirname "${BASH_SOURCE[0]}")/../lib/test-lib.sh"
source "$(dirname "${BASH_SOURCE[0]}")/../lib/lib-sources.sh"
reader=$source_dir/lib/changelog.awk
release=$'## 1.1.0 (2026-12-25)\n\n- A change.\n'
older=$'## 1.0.0 (2026-12-22)\n\n- The first.\n  Its next line.\n'

# reads CASE STATUS OUTPUT|MESSAGE TEXT: runs the reader (facts) on a
# CHANGELOG.md of TEXT (after the lines "# Changelog" and "Prose."), and
# checks its status and, where it accepts, its facts as one line with
# spaces between them, or where it refuses, its message.
reads() {
  local name=$1 want_status=$2 want=$3 text=$4
  mkdir -p "$work/$name"
  printf '# Changelog\n\nProse.\n\n%s' "$text" >"$work/$name/CHANGELOG.md"
  run bash -c 'cd "$1" && awk -v mode=facts -f "$2" CHANGELOG.md' reads \
    "$work/$name" "$reader"
  if ((want_status == 0)); then
    tr '\n' ' ' <"$work/out" >"$work/facts"
    printf '%s ' "$want" >"$work/want-facts"
    cp "$work/facts" "$work/out"
    expect "$name" 0 "$work/want-facts" "$nothing"
  else
    expect "$name" "$want_status" "$work/empty" "$want"$'\n'
  fi
}
: >"$work/empty"

#     case                       status  facts, or the message      changelog
reads release                        0 "release=1.1.0 date=2026-12-25 time=2026-12-25 \
version=1.1.0 epoch=1798156800" "$release$older"
reads unreleased-changes             0 "release=1.1.0 date=2026-12-25 time=2026-12-25 \
version=1.1.0+unreleased epoch=1798156801" $'## Unreleased\n\n- Coming.\n\n'"$release"
reads empty-unreleased-entry         1 "CHANGELOG.md:5: '## Unreleased' has no \
item: list the changes since the newest release under it, or remove it" \
  $'## Unreleased\n\n'"$release"
reads two-unreleased-entries         1 "CHANGELOG.md:9: '## Unreleased' \
stands once, above every release" \
  $'## Unreleased\n\n- Coming.\n\n## Unreleased\n\n- Also.\n\n'"$release"
reads later-the-same-day             0 "release=1.1.1 date=2026-12-25 time=2026-12-25 \
14:30 UTC version=1.1.1 epoch=1798209000" $'## 1.1.1 (2026-12-25 14:30 UTC)\n\n- A fix.\n\n'"$release"
reads star-item                      1 "CHANGELOG.md:7: '* A change.' is not a \
heading, an item ('- TEXT'), an item's next line (indented by two spaces) or \
an empty line" $'## 1.1.0 (2026-12-25)\n\n* A change.\n'
reads numbered-item                  1 "CHANGELOG.md:8: '1. Another.' is not a \
heading, an item ('- TEXT'), an item's next line (indented by two spaces) or \
an empty line" $'## 1.1.0 (2026-12-25)\n\n- A change.\n1. Another.\n'
reads four-space-continuation        1 "CHANGELOG.md:8: '    goes on.' is not \
a heading, an item ('- TEXT'), an item's next line (indented by two spaces) \
or an empty line" $'## 1.1.0 (2026-12-25)\n\n- A change that\n    goes on.\n'
reads continuation-of-no-item        1 "CHANGELOG.md:7: '  goes on.' goes on \
from no item: an item starts '- '" $'## 1.1.0 (2026-12-25)\n\n  goes on.\n'
reads heading-without-date           1 "CHANGELOG.md:5: '## 1.1.0' is not '## \
Unreleased', '## VERSION (YYYY-MM-DD)' or '## VERSION (YYYY-MM-DD HH:MM \
UTC)'" $'## 1.1.0\n\n- A change.\n'
reads day-not-in-the-calendar        1 "CHANGELOG.md:5: '## 1.1.0 (2026-02-30)' \
has no date that date(1) reads" $'## 1.1.0 (2026-02-30)\n\n- A change.\n'
reads unreleased-below-a-release     1 "CHANGELOG.md:9: '## Unreleased' stands \
once, above every release" "$release"$'\n## Unreleased\n\n- Coming.\n'
reads release-the-day-before         1 "CHANGELOG.md:9: '## 1.0.0 (2026-12-22)' \
(line 5) is not dated after '## 1.1.0 (2026-12-25)' below it" \
  $'## 1.0.0 (2026-12-22)\n\n- The first.\n\n'"$release"
reads two-releases-of-one-day        1 "CHANGELOG.md:9: '## 1.2.0 (2026-12-25)' \
(line 5) is not dated after '## 1.1.0 (2026-12-25)' below it; two releases of \
one day say which came later by their times, as (YYYY-MM-DD HH:MM UTC)" \
  $'## 1.2.0 (2026-12-25)\n\n- More.\n\n'"$release"
reads same-day-without-its-time      1 "CHANGELOG.md:9: '## 1.1.1 (2026-12-25)' \
(line 5) is not dated after '## 1.1.0 (2026-12-25 12:00 UTC)' below it; two \
releases of one day say which came later by their times, as (YYYY-MM-DD HH:MM \
UTC)" $'## 1.1.1 (2026-12-25)\n\n- A fix.\n\n## 1.1.0 (2026-12-25 12:00 UTC)\n\n- A change.\n'
reads no-release                     1 "CHANGELOG.md: no release: no heading \
'## VERSION (YYYY-MM-DD)'" $'## Unreleased\n\n- Coming.\n'

# The newest entry's items (what a release's commit lists): the
# unreleased ones where there are, else the newest release's, each with
# its next lines and without the empty lines between them.
for row in "newest-release-items|$release$older|- A change." \
  "unreleased-items|"$'## Unreleased\n\n- New.\n  Its next line.\n\n- Newer.\n\n'"$release|- New.
  Its next line.
- Newer."; do
  IFS='|' read -r -d '' name text want <<<"$row" || true
  want=${want%$'\n'}
  mkdir -p "$work/$name"
  printf '# Changelog\n\nProse.\n\n%s' "$text" >"$work/$name/CHANGELOG.md"
  printf '%s\n' "$want" >"$work/$name.want"
  run bash -c 'cd "$1" && awk -v mode=items -f "$2" CHANGELOG.md' items \
    "$work/$name" "$reader"
  expect "$name" 0 "$work/$name.want" "$nothing"
done

# The configure step, on a copy of the sources whose CHANGELOG.md has a
# "* " item after its first heading.
tracked_files .
copy_tracked_files "$work/sources"
line=$(grep -n -m1 '^## ' "$work/sources/CHANGELOG.md")
line=${line%%:*}
sed -i "$((line + 2))s/^- /* /" "$work/sources/CHANGELOG.md"
item=$(sed -n "$((line + 2))p" "$work/sources/CHANGELOG.md")
run "${SORTDEMO_CMAKE:-cmake}" -S "$work/sources" -B "$work/tree" \
  -DBUILD_TESTING=OFF
expect_message configure-stops-on-an-unread-line 1 "sortdemo: \
CHANGELOG.md:$((line + 2)): '$item' is not a heading"
# A release heading above the project's version, which was not raised:
# the unreleased changes released, or where there are none, a release of
# one item.
copy_tracked_files "$work/bump"
awk '/^## / && !done {
    done = 1
    print "## 99.0.0 (2099-01-01)"
    if ($0 == "## Unreleased") next
    print "\n- A release.\n"
  } 1' "$source_dir/CHANGELOG.md" >"$work/bump/CHANGELOG.md"
run "${SORTDEMO_CMAKE:-cmake}" -S "$work/bump" -B "$work/bump-tree" \
  -DBUILD_TESTING=OFF
expect_message configure-names-the-version-to-raise 1 "sortdemo: \
CHANGELOG.md's newest release is 99.0.0, not" "raise VERSION in project() \
(CMakeLists.txt) to 99.0.0"

finish
