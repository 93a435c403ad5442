#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Cuts a release in one step: from a clean checkout whose CHANGELOG.md
# lists changes under "## Unreleased", sets VERSION in project() in
# CMakeLists.txt and the README's version line, names that entry
# "## VERSION (DATE)" (with the time of day where a release below it has
# that day), commits the three files, and only then proves that commit:
# the test command's lint and default configurations (the package, its
# changelog, the reproducible builds), then what a clean clone of it
# makes, the release tarball and the package, with lintian on the
# package, which are left in the trees' directory's release/
# (build/release); with --fresh, the test command on a fresh machine of
# every Debian release in data/debian-releases.txt that has
# libthrust-dev (as root). A failed proof leaves the commit, saying how
# to mend or drop it. Once the proofs pass, it
# writes build/release/SHA256SUMS of the package and tarball (with a
# detached signature, SHA256SUMS.asc, where git has a signing key) and
# tags the commit vVERSION, annotated, signed where git can sign. With
# --no-proofs it tags at once. Every refusal is decided
# before any file is changed, and any git command that fails stops it.
#
# usage: maint/release.sh [--fresh] [--no-proofs] VERSION [DATE]
#   VERSION      X.Y.Z, above the version in project()
#   DATE         YYYY-MM-DD or "YYYY-MM-DD HH:MM" in UTC (default: now);
#                refused where it is in the future or not after the
#                newest release
#   --fresh      also run the test command on fresh machines
#   --no-proofs  commit and tag, and prove nothing (the release's own test)

set -euo pipefail
# The whole script is read before any of it runs (one brace group), as it
# changes the checkout it runs from.
{
usage="usage: maint/release.sh [--fresh] [--no-proofs] VERSION [DATE]"
on_fresh_machines=false
proofs=true
while [[ ${1:-} == --* ]]; do
  case $1 in
  --fresh) on_fresh_machines=true ;;
  --no-proofs) proofs=false ;;
  *)
    echo "$usage" >&2
    exit 2
    ;;
  esac
  shift
done
if (($# < 1 || $# > 2)); then
  echo "$usage" >&2
  exit 2
fi
version=$1
cd "$(dirname "${BASH_SOURCE[0]}")/.."

# refuse MESSAGE: ends the release before anything is changed.
refuse() {
  echo "sortdemo: release $version: $*" >&2
  exit 1
}

if [[ ! $version =~ ^[0-9]+\.[0-9]+\.[0-9]+$ ]]; then
  refuse "the version is X.Y.Z"
fi
# git must read the checkout: where it cannot (no .git, one it refuses),
# nothing could be committed, so nothing is changed either.
if ! changes=$(git status --porcelain 2>&1); then
  refuse "git cannot read the checkout: ${changes%%$'\n'*}"
fi
if [[ -n $changes ]]; then
  refuse "the checkout has changes that are not committed (git status)"
fi
current=$(sed -n 's/^  VERSION \([0-9.]*\)$/\1/p' CMakeLists.txt)
if [[ -z $current ]]; then
  refuse "CMakeLists.txt's project() has no 'VERSION X.Y.Z' line"
fi
if ! dpkg --compare-versions "$version" gt "$current"; then
  refuse "$version is not above the version in project(), $current"
fi
if git rev-parse --quiet --verify "refs/tags/v$version" >/dev/null; then
  refuse "the tag v$version is there already"
fi

# The date, in UTC, and the newest release's, as CHANGELOG.md's reader
# gives it.
now=$(date -u +%s)
if (($# == 2)); then
  when=$2
  if [[ ! $when =~ ^[0-9]{4}-[0-9]{2}-[0-9]{2}( [0-9]{2}:[0-9]{2})?$ ]] ||
    ! at=$(date -u -d "$when UTC" +%s 2>/dev/null); then
    refuse "the date is YYYY-MM-DD or 'YYYY-MM-DD HH:MM', not '$when'"
  fi
  if ((at > now)); then
    refuse "$when is in the future (it is $(date -u '+%F %H:%M') UTC)"
  fi
else
  when=$(date -u '+%F %H:%M')
  at=$now
fi
facts=$(awk -v mode=facts -f lib/changelog.awk CHANGELOG.md) ||
  refuse "CHANGELOG.md is refused by its reader (above)"
newest_time=$(sed -n 's/^time=//p' <<<"$facts")
newest_day=$(sed -n 's/^date=//p' <<<"$facts")
if (($(date -u -d "$newest_time" +%s) >= at)); then
  refuse "$when is not after the newest release, $newest_time"
fi
if [[ $(sed -n 's/^version=//p' <<<"$facts") != *+unreleased ]]; then
  refuse "CHANGELOG.md lists no changes under '## Unreleased'"
fi
# The day alone, but for a second release of one day, which says its time.
day=${when%% *}
heading="## $version ($day)"
if [[ $day == "$newest_day" ]]; then
  if [[ $when != *" "* ]]; then
    when="$day $(date -u -d "@$at" +%H:%M)"
  fi
  heading="## $version ($when UTC)"
fi

sed -i "s/^  VERSION $current\$/  VERSION $version/" CMakeLists.txt
sed -i "0,/^## Unreleased\$/s//$heading/" CHANGELOG.md
release_readme=$(mktemp)
trap 'rm -f "$release_readme"' EXIT
# The README's version paragraph, as a release states it: its version, and
# the changelog, which no longer has an Unreleased section to name.
awk -v version="$version" '/^This is sortdemo / && !done {
    print "This is sortdemo " version "; [CHANGELOG.md](CHANGELOG.md) says what"
    print "changed in each release."
    skipping = 1; done = 1; next }
  skipping && /^$/ { skipping = 0 }
  !skipping' README.md >"$release_readme"
cat "$release_readme" >README.md
if ! after=$(awk -v mode=facts -f lib/changelog.awk CHANGELOG.md) ||
  [[ $'\n'$after$'\n' != *$'\n'"version=$version"$'\n'* ]]; then
  git checkout -- CMakeLists.txt CHANGELOG.md README.md
  refuse "CHANGELOG.md does not read as release $version after the change"
fi
items=$(awk -v mode=items -f lib/changelog.awk CHANGELOG.md)
git add CMakeLists.txt CHANGELOG.md README.md
git commit --quiet -m "Release $version" -m "$items"
echo "sortdemo: committed release $version as $(git rev-parse --short HEAD)" \
  "($heading)"
# tag_release: tags the release commit vVERSION, annotated, and signed
# where git has a signing key (git config user.signingkey).
tag_release() {
  local sign=(--annotate)
  if [[ -n $(git config user.signingkey || true) ]]; then
    sign=(--sign)
  fi
  git tag "${sign[@]}" -m "sortdemo $version" "v$version"
  echo "sortdemo: tagged v$version (${sign[0]#--})"
}
if ! $proofs; then
  tag_release
  exit 0
fi

# failed WHAT: a proof failed; the commit stays for the maintainer.
failed() {
  echo "sortdemo: release $version: $1 failed; the commit stays: mend" \
    "what failed and 'git commit --amend', or drop it with" \
    "'git reset --hard HEAD~1'" >&2
  exit 1
}
scripts/test.sh lint default || failed "the test command (lint default)"
clone=$(mktemp -d)
trap 'rm -rf "$clone" "$release_readme"' EXIT
git clone --quiet . "$clone/sortdemo"
cmake -S "$clone/sortdemo" -B "$clone/build" -DBUILD_TESTING=OFF \
  >"$clone/configure.log" || failed "configuring a clean clone"
cmake --build "$clone/build" --target all package_source >"$clone/build.log" ||
  failed "building a clean clone"
(cd "$clone/build" && cpack -G DEB >"$clone/cpack.log") ||
  failed "packaging a clean clone"
packages=("$clone"/build/sortdemo_"$version"_*.deb)
tarball=$clone/build/sortdemo-$version.tar.gz
if [[ ! -f ${packages[0]} || ! -f $tarball ]]; then
  failed "naming the package and tarball $version"
fi
lintian "${packages[0]}" || failed "lintian"
source lib/build-tree.sh
mkdir -p "$build_root/release"
cp "${packages[0]}" "$tarball" "$build_root/release/"
# What a user verifies the release by: its files' sums, signed where git
# has a key to sign with (gpg, as git signs).
(cd "$build_root/release" &&
  sha256sum "$(basename "${packages[0]}")" "$(basename "$tarball")" \
    >SHA256SUMS && sha256sum -c SHA256SUMS >/dev/null) ||
  failed "writing SHA256SUMS"
if key=$(git config user.signingkey) && [[ -n $key ]]; then
  gpg --batch --yes --local-user "$key" --armor --detach-sign \
    "$build_root/release/SHA256SUMS" || failed "signing SHA256SUMS"
fi
if $on_fresh_machines; then
  source lib/debian-releases.sh
  while read -r release; do
    maint/fresh-machine.sh "$release" </dev/null ||
      failed "fresh Debian $release"
  done < <(debian_releases supported name)
fi
tag_release
echo "sortdemo: release $version proved:" "$build_root/release/"*"$version"* \
  "$build_root/release/SHA256SUMS"
}
