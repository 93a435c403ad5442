#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Time limit: 60 s (its longest run seen on 2 cores: 3 s)
# The release in one step (maint/release.sh, with --no-proofs, on a copy of
# the sources committed in a repository of its own, whose CHANGELOG.md has
# one unreleased change): it sets VERSION in project(), names the entry
# after the release and its day, with the time where the release below has
# that day, sets the README's version line, and commits the files as
# "Release VERSION", which the configure step's reader then reads as that
# release. It refuses, changing nothing, a tree that git cannot read, a
# checkout with changes, a version not X.Y.Z or not above the project's, a
# project() without its VERSION line, a date in the future or not after the
# newest release, and a changelog without unreleased changes. The clock is
# set with faketime to a time after the newest release.

source "$(dirname "${BASH_SOURCE[0]}")/../lib/test-lib.sh"
source "$(dirname "${BASH_SOURCE[0]}")/../lib/lib-sources.sh"
require git faketime
# faketime sets the clock of what it starts through the C library's
# preload, which some machines ignore (qemu-user's armel emulation): the
# release's dates would then be today's. Its clock starts at the time given
# and runs on, so a loaded machine may print a later second: a day's
# margin tells a clock that was set from one that was not.
set_up "asking faketime for a time" faketime @1000000000 date -u +%s
faked=$(<"$work/set-up.out")
if [[ ! $faked =~ ^[0-9]+$ ]] || ((faked < 1000000000 || faked >= 1000086400))
then
  skip "faketime cannot set the clock here: faketime @1000000000 date \
printed $(<"$work/set-up.out")"
fi
tracked_files .
set_up "reading CHANGELOG.md" awk -v mode=facts -f \
  "$source_dir/lib/changelog.awk" "$source_dir/CHANGELOG.md"
newest=$(sed -n 's/^release=//p' "$work/set-up.out")
newest_time=$(sed -n 's/^time=//p' "$work/set-up.out")
set_up "reading the newest release's time" date -u -d "$newest_time" +%s
newest_at=$(<"$work/set-up.out")
next=$(awk -F. '{ $NF = $NF + 1; print }' OFS=. <<<"$newest")

# sources NAME [ITEM]: a committed copy of the sources in $work/NAME whose
# CHANGELOG.md's Unreleased entry is ITEM alone (none where ITEM is
# empty), and the project's version its newest release's.
sources() {
  local dir=$work/$1 item=${2-- An unreleased change.}
  copy_tracked_files "$dir"
  awk -v item="$item" '/^## / && !added {
      if (item != "") print "## Unreleased\n\n" item "\n"
      added = 1
      skipping = $0 == "## Unreleased"
    }
    skipping && /^## / && $0 != "## Unreleased" { skipping = 0 }
    !skipping' "$source_dir/CHANGELOG.md" >"$dir/CHANGELOG.md"
  commit_all "$dir" "@$newest_at +0000"
}

# releases CASE DIR CLOCK STATUS MESSAGE RELEASE_ARGUMENT...: runs the
# release in $work/DIR at the clock CLOCK (seconds), and checks its status
# and its message (on standard error where it refuses); a refusal must
# leave the checkout as it was.
releases() {
  local name=$1 dir=$work/$2 clock=$3 want_status=$4 message=$5 before
  shift 5
  before=$(git -C "$dir" rev-parse HEAD && git -C "$dir" status --porcelain)
  run faketime "@$clock" "$dir/maint/release.sh" --no-proofs "$@"
  expect_message "$name" "$want_status" "$message"
  if ((want_status != 0)) && [[ $(git -C "$dir" rev-parse HEAD &&
    git -C "$dir" status --porcelain) != "$before" ]]; then
    fail_case "$name-changes-nothing" "the refusal left changes or a commit"
  fi
}

day_after=$((newest_at + 86400))
next_day=$(date -u -d "@$day_after" +%F)
sources release
releases release release "$day_after" 0 "committed release $next" "$next"
run git -C "$work/release" log -1 --format=%B
expect release-commit 0 <(printf 'Release %s\n\n- An unreleased change.\n\n' \
  "$next") "$nothing"
run grep -c -x "  VERSION $next" "$work/release/CMakeLists.txt"
expect release-sets-the-version 0 <(echo 1) "$nothing"
run grep -c -x "This is sortdemo $next; \[CHANGELOG.md\](CHANGELOG.md) says \
what" "$work/release/README.md"
expect release-sets-the-readmes-version 0 <(echo 1) "$nothing"
if grep -q 'Unreleased' <(sed -n '/^This is sortdemo/,/^$/p' \
  "$work/release/README.md"); then
  fail_case release-readme-names-no-unreleased "the README's version \
paragraph still names Unreleased"
else
  echo "ok   release-readme-names-no-unreleased"
fi
run git -C "$work/release" cat-file -t "v$next"
expect release-tags-the-commit 0 <(echo tag) "$nothing"
run git -C "$work/release" rev-parse "v$next^{commit}" HEAD
claim_run release-tag-is-the-release-commit
if [[ $(sed -n 1p "$work/out") == "$(sed -n 2p "$work/out")" ]]; then
  echo "ok   release-tag-is-the-release-commit"
else
  fail_case release-tag-is-the-release-commit "v$next is not HEAD"
fi
run awk -v mode=facts -f "$source_dir/lib/changelog.awk" \
  "$work/release/CHANGELOG.md"
expect_message release-reads-as-the-release 0 "release=$next" \
  "date=$next_day" "version=$next"

sources same-day
hour_after=$((newest_at + 3600))
releases same-day same-day "$hour_after" 0 "(## $next ($(date -u -d \
  "@$hour_after" '+%F %H:%M') UTC))" "$next"

sources refusals
echo change >>"$work/refusals/README.md"
releases refuses-a-changed-checkout refusals "$day_after" 1 "the checkout has changes" \
  "$next"
git -C "$work/refusals" checkout --quiet -- README.md
releases refuses-the-same-version refusals "$day_after" 1 "$newest is not above the \
version in project(), $newest" "$newest"
releases refuses-a-future-date refusals "$newest_at" 1 "$next_day is in the future" \
  "$next" "$next_day"
releases refuses-a-date-before-the-newest refusals "$day_after" 1 "is not after the \
newest release, $newest_time" "$next" "$(date -u -d "@$((newest_at - \
86400))" +%F)"
git -C "$work/refusals" tag -a -m "an old tag" "v$next"
releases refuses-a-tag-that-is-there refusals "$day_after" 1 "the tag \
v$next is there already" "$next"
git -C "$work/refusals" tag -d "v$next" >/dev/null
releases refuses-a-version-not-x.y.z refusals "$day_after" 1 "the version is \
X.Y.Z" "${next%.*}"
sed -i 's/^  VERSION \([0-9.]*\)$/  # VERSION \1/' "$work/refusals/CMakeLists.txt"
set_up "committing a project() without its VERSION line" git -C \
  "$work/refusals" commit --quiet -am "no version"
releases refuses-without-a-version-line refusals "$day_after" 1 \
  "CMakeLists.txt's project() has no 'VERSION X.Y.Z' line" "$next"
# A tree that git cannot read (a release tarball's) is refused, with
# every file as it was.
copy_tracked_files "$work/no-git"
# shellcheck disable=SC2016 # the inner shell expands its own arguments
set_up "summing the tree" bash -c 'cd "$1" && find . -type f -exec \
  sha256sum {} + | sort' sums "$work/no-git"
mv "$work/set-up.out" "$work/no-git.sums"
run env GIT_CEILING_DIRECTORIES="$work" faketime "@$day_after" \
  "$work/no-git/maint/release.sh" --no-proofs "$next"
expect_message refuses-without-git 1 "sortdemo: release $next: git cannot \
read the checkout"
# shellcheck disable=SC2016 # the inner shell expands its own arguments
set_up "summing the tree again" bash -c 'cd "$1" && find . -type f -exec \
  sha256sum {} + | sort' sums "$work/no-git"
if ! cmp -s "$work/no-git.sums" "$work/set-up.out"; then
  fail_case refuses-without-git-changes-nothing "the refusal changed files"
fi
sources nothing-to-release ""
releases refuses-with-nothing-unreleased nothing-to-release "$day_after" 1 "CHANGELOG.md lists \
no changes under '## Unreleased'" "$next"

finish
