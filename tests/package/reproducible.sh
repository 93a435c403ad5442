#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Time limit: 240 s (its longest run seen on 2 cores: 18.1 s)
# Reproducible package and release tarball: the repository's tracked
# files, as they are in the work tree, built and packaged by cpack -G DEB,
# and made into the release tarball by the target package_source, in every
# way a packager may get them and build them give the same bytes:
#   clone       a git clone whose commit is dated hours after the release,
#               built by this user under umask 0022 in UTC, with files
#               that git does not track beside the tracked ones
#   archive     the clone's source package (the release tarball, which
#               holds exactly the tracked files), unpacked in another git
#               repository with a commit of its own, built under umask
#               0077 in another time zone and locale, with the sources'
#               times and the clock moved on
#   root-over-another-owner, owner
#               a clone that another user owns (git refuses it to root),
#               built by root, and by its owner under umask 0077 on a
#               tmpfs, with the clock three days on (a user whom only this
#               test acts as: give_to_another_user)
# The time each package records is the newest entry's in CHANGELOG.md; a
# SOURCE_DATE_EPOCH in the environment dates every entry instead. A tree
# with unreleased changes has a version that says so, dpkg ordering it after
# the release and before the next, for its package and its release tarball;
# a release tree has the release's. lintian says nothing of the unreleased
# package. A difference is shown, with diffoscope where it is installed.

# The inner shells' scripts are written in single quotes: they expand their
# own arguments.
# shellcheck disable=SC2016
source "$(dirname "${BASH_SOURCE[0]}")/../lib/test-lib.sh"
source "$(dirname "${BASH_SOURCE[0]}")/../lib/lib-sources.sh"
source "$(dirname "${BASH_SOURCE[0]}")/../lib/lib-users.sh"
require git dpkg-deb lintian faketime
tracked_files .
cmake=${SORTDEMO_CMAKE:-cmake}
cpack=${SORTDEMO_CPACK:-cpack}

# with_umask MASK CMD...: runs CMD under that umask.
with_umask=(bash -c 'umask "$1" && shift && exec "$@"' with-umask)

# package CASE SOURCE UMASK CMD...: configures, builds and packages SOURCE
# in SOURCE/build-CASE with the umask given, every step started through
# CMD (env settings, faketime, another user), as a release build whatever
# the environment's CMAKE_BUILD_TYPE; the package is left as
# $work/CASE.deb and the release tarball as $work/CASE.tar.gz.
package() {
  local name=$1 source=$2 mask=$3 packages tarballs
  shift 3
  local build=$source/build-$name
  set_up "configuring $name" "${with_umask[@]}" "$mask" "$@" "$cmake" \
    -S "$source" -B "$build" -DBUILD_TESTING=OFF -DCMAKE_BUILD_TYPE=Release
  set_up "building $name" "${with_umask[@]}" "$mask" "$@" "$cmake" --build \
    "$build"
  set_up "packaging $name" "${with_umask[@]}" "$mask" "$@" "$cpack" -G DEB \
    --config "$build/CPackConfig.cmake" -B "$build"
  packages=("$build"/sortdemo_*.deb)
  if [[ ! -f ${packages[0]} ]]; then
    set_up_failed "cpack made no sortdemo_*.deb for $name:" "$work/set-up.out"
  fi
  cp "${packages[0]}" "$work/$name.deb"
  set_up "making the release tarball of $name" "${with_umask[@]}" "$mask" \
    "$@" "$cmake" --build "$build" --target package_source
  tarballs=("$build"/sortdemo-*.tar.gz)
  if [[ ! -f ${tarballs[0]} ]]; then
    set_up_failed "package_source made no sortdemo-*.tar.gz for $name:" \
      "$work/set-up.out"
  fi
  cp "${tarballs[0]}" "$work/$name.tar.gz"
  made_tarball=${tarballs[0]##*/}
}

# expect_same_as_the_clone CASE COPY SUFFIX WHAT LISTER...: checks that
# $work/COPY.SUFFIX is the clone's, byte for byte; where it is not, shows
# diffoscope's difference of the two, or that of their listings by LISTER.
expect_same_as_the_clone() {
  local name=$1 copy=$2 suffix=$3 what=$4 side
  shift 4
  run cmp "$work/clone.$suffix" "$work/$copy.$suffix"
  claim_run "$name" || return 0
  if ((status == 0)); then
    echo "ok   $name"
    return
  fi
  fail_case "$name" "the $what differs from the clone's:"
  if command -v diffoscope >/dev/null; then
    diffoscope "$work/clone.$suffix" "$work/$copy.$suffix" || true
    return
  fi
  cat "$work/out"
  for side in clone "$copy"; do
    "$@" "$work/$side.$suffix" >"$work/$side.listing" 2>&1 || true
  done
  show_difference "contents" "$work/clone.listing" "$work/$copy.listing"
}

# expect_same CASE: checks that $work/CASE.deb is the clone's package, and
# $work/CASE.tar.gz the clone's release tarball.
expect_same() {
  expect_same_as_the_clone "$1-tarball" "$1" tar.gz "release tarball" \
    env TZ=UTC tar -tv --full-time -f
  expect_same_as_the_clone "$1" "$1" deb package dpkg-deb --contents
}

# expect_dated CASE DEB SECONDS: checks that every entry of the package DEB
# (its three ar members, and each member of its control and data archives)
# records the time SECONDS since 1970. An ar member's header is 60 bytes:
# its time is 12 decimal digits and spaces at byte 16, its size 10 at byte
# 48, and its data is padded to an even length.
expect_dated() {
  local name=$1 deb=$2 want offset=8 size header field
  want=$(date -u -d "@$3" '+%F %T')
  size=$(stat -c %s "$deb")
  : >"$work/times"
  while ((offset < size)); do
    header=$(dd if="$deb" iflag=skip_bytes,count_bytes skip="$offset" \
      count=60 status=none)
    field=${header:16:12}
    printf '%s ar:%s\n' "$(date -u -d "@${field%% *}" '+%F %T')" \
      "${header:0:16}" >>"$work/times"
    field=${header:48:10}
    field=${field%% *}
    offset=$((offset + 60 + field + field % 2))
  done
  set_up "listing the control archive" dpkg-deb --ctrl-tarfile "$deb"
  TZ=UTC tar -tv --full-time -f "$work/set-up.out" |
    awk '{ print $4, $5, "control:" $6 }' >>"$work/times"
  set_up "listing the data archive" dpkg-deb --fsys-tarfile "$deb"
  TZ=UTC tar -tv --full-time -f "$work/set-up.out" |
    awk '{ print $4, $5, "data:" $6 }' >>"$work/times"
  run awk -v want="$want" '$1 " " $2 != want' "$work/times"
  claim_run "$name" || return 0
  if ((status != 0)) || [[ -s $work/out ]] ||
    [[ $(wc -l <"$work/times") -lt 6 ]]; then
    fail_case "$name" "entries not dated $want UTC (of $(wc -l \
      <"$work/times") listed):"
    cat "$work/out" "$work/err"
  else
    echo "ok   $name"
  fi
}

copy_tracked_files "$work/clone/sortdemo"
# Committed hours after the newest release (as CHANGELOG.md's reader gives
# its time), so that a package dated by git differs from one dated by
# CHANGELOG.md.
set_up "reading CHANGELOG.md" awk -v mode=facts -f \
  "$source_dir/lib/changelog.awk" "$source_dir/CHANGELOG.md"
release_time=$(sed -n 's/^time=//p' "$work/set-up.out")
release=$(sed -n 's/^release=//p' "$work/set-up.out")
set_up "reading the release's time" date -u -d "$release_time" +%s
commit_all "$work/clone/sortdemo" "@$(($(<"$work/set-up.out") + 22200)) +0000"
# Files that git does not track, as a user's checkout has: a tree of the
# scripts (build/), a note, a packager's debian/ file.
mkdir -p "$work/clone/sortdemo/build/default" "$work/clone/sortdemo/debian"
echo "a user's tree" >"$work/clone/sortdemo/build/default/CMakeCache.txt"
echo "a note" >"$work/clone/sortdemo/untracked-note.txt"
echo "a packager's file" >"$work/clone/sortdemo/debian/foo"
package clone "$work/clone/sortdemo" 0022 env -u SOURCE_DATE_EPOCH TZ=UTC \
  LC_ALL=C
top=${made_tarball%.tar.gz}
# The tarball's files and modes, against git's list of the clone's.
set_up "listing the release tarball" tar -tvzf "$work/clone.tar.gz"
awk -v top="$top/" 'substr($1, 1, 1) == "-" && index($6, top) == 1 {
    mode = $1 == "-rwxr-xr-x" ? "100755" : $1 == "-rw-r--r--" ? "100644" : $1
    print mode, substr($0, index($0, top) + length(top)) }' \
  "$work/set-up.out" | LC_ALL=C sort -k2 >"$work/source-package.list"
set_up "listing the clone's files" git -C "$work/clone/sortdemo" ls-files -s
awk '{ mode = $1; sub(/^[^\t]*\t/, ""); print mode, $0 }' "$work/set-up.out" |
  LC_ALL=C sort -k2 >"$work/tracked.list"
run cmp "$work/tracked.list" "$work/source-package.list"
claim_run source-package-holds-the-tracked-files
if ((status == 0)); then
  echo "ok   source-package-holds-the-tracked-files"
else
  fail_case source-package-holds-the-tracked-files "the release tarball \
holds other files or modes than git tracks:"
  show_difference "files" "$work/tracked.list" "$work/source-package.list"
fi

mkdir -p "$work/outer"
echo "another project" >"$work/outer/README"
commit_all "$work/outer" "@1700003600 +0000"
set_up "unpacking the source package" tar -C "$work/outer" -xzf \
  "$work/clone.tar.gz"
mv "$work/outer/$top" "$work/outer/sortdemo"
set_up "moving the sources' times on" find "$work/outer/sortdemo" -exec \
  touch -d '+2 hours' {} +
package archive "$work/outer/sortdemo" 0077 env -u SOURCE_DATE_EPOCH \
  TZ=Pacific/Kiritimati LC_ALL=C.UTF-8 faketime -f '+2h'
expect_same archive

# Another user, for a checkout that root builds and that user builds, on a
# tmpfs (whose directories list their entries in another order than
# ext4's) where there is one.
make_tmpfs_dir
owned=${tmpfs_dir:-$work}/owned
set_up "cloning the checkout for another user" git clone --quiet \
  "$work/clone/sortdemo" "$owned/sortdemo"
give_to_another_user "$owned"
if [[ -n $no_other_user ]]; then
  skip_cases "root-over-another-owner, owner" "$no_other_user"
else
  package root-over-another-owner "$owned/sortdemo" 0022 \
    env -u SOURCE_DATE_EPOCH TZ=UTC LC_ALL=C
  expect_same root-over-another-owner
  if [[ -n $no_tmpfs ]]; then
    echo "note owner: built in $owned, as $no_tmpfs"
  fi
  # Three days on, where faketime runs as that user: its wrapper makes a
  # semaphore in /dev/shm, which a machine may keep from other users.
  clock=(faketime -f '+3d')
  if ! "${as_another_user[@]}" "${clock[@]}" true >"$work/clock.err" 2>&1; then
    echo "note owner: built today, as faketime does not run as another \
user here: $(sed -n 1p "$work/clock.err")"
    clock=()
  fi
  package owner "$owned/sortdemo" 0077 env -u SOURCE_DATE_EPOCH \
    "${as_another_user[@]}" TZ=Asia/Kolkata LC_ALL=C.UTF-8 "${clock[@]}"
  expect_same owner
fi

# The time recorded: that of the newest entry of the package's own
# changelog (its first " -- MAINTAINER  DATE" line), or SOURCE_DATE_EPOCH.
set_up "unpacking the clone's package" dpkg-deb --extract "$work/clone.deb" \
  "$work/clone-root"
set_up "reading the package's changelog" gzip -dc \
  "$work/clone-root/usr/share/doc/sortdemo/changelog.gz"
newest=$(sed -n 's/^ -- .*>  //p' "$work/set-up.out")
set_up "reading the newest entry's date" date -u -d "${newest%%$'\n'*}" +%s
expect_dated dated-by-the-newest-entry "$work/clone.deb" \
  "$(<"$work/set-up.out")"
mkdir -p "$work/epoch"
set_up "packaging the clone with SOURCE_DATE_EPOCH set" env \
  SOURCE_DATE_EPOCH=1700000000 "$cpack" -G DEB -B "$work/epoch" --config \
  "$work/clone/sortdemo/build-clone/CPackConfig.cmake"
packages=("$work"/epoch/sortdemo_*.deb)
if [[ ! -f ${packages[0]} ]]; then
  set_up_failed "cpack made no sortdemo_*.deb with SOURCE_DATE_EPOCH set:" \
    "$work/set-up.out"
fi
expect_dated dated-by-source-date-epoch "${packages[0]}" 1700000000

# A tree's version: the newest release's where CHANGELOG.md has no
# unreleased changes, and where it has, one that says so and that dpkg
# orders after that release (as CHANGELOG.md's reader gave it above) and
# before the next. The archive's tree is
# given an "## Unreleased" entry of one item (in place of any it has), then
# none, and packaged again each time, with its release tarball.
for row in "unreleased|$release+unreleased|- A change that no release holds yet." \
  "released|$release|"; do
  IFS='|' read -r name version item <<<"$row"
  awk -v item="$item" '/^## / && !released {
      if (item != "" && !added) print "## Unreleased\n\n" item "\n"
      added = 1
      skipping = $0 == "## Unreleased"
      if (skipping) next
      released = 1
    }
    !skipping' "$source_dir/CHANGELOG.md" >"$work/outer/sortdemo/CHANGELOG.md"
  package "$name" "$work/outer/sortdemo" 0022 env -u SOURCE_DATE_EPOCH
  set_up "reading the $name package's version" dpkg-deb --field \
    "$work/$name.deb" Version
  got=$(<"$work/set-up.out")
  set_up "listing the $name tarball" tar -tzf "$work/$name.tar.gz"
  if [[ $got != "$version" ]]; then
    fail_case "$name-version" "the package's version is $got, not $version"
  elif [[ $made_tarball != "sortdemo-$version.tar.gz" ]]; then
    fail_case "$name-version" "the tarball is $made_tarball, not \
sortdemo-$version.tar.gz"
  elif [[ $(sed -n 1p "$work/set-up.out") != "sortdemo-$version/" ]]; then
    fail_case "$name-version" "the tarball's top directory is not \
sortdemo-$version/: $(sed -n 1p "$work/set-up.out")"
  else
    echo "ok   $name-version"
  fi
done
next=$(awk -F. '{ $NF = $NF + 1; print }' OFS=. <<<"$release")
run dpkg --compare-versions "$release" lt "$release+unreleased"
claim_run unreleased-sorts-after-the-release
if ((status == 0)) && dpkg --compare-versions "$release+unreleased" lt "$next"
then
  echo "ok   unreleased-sorts-after-the-release"
else
  fail_case unreleased-sorts-after-the-release "dpkg does not order \
$release < $release+unreleased < $next"
fi

# lintian's tags go to standard output (as root it also warns, on standard
# error, that it runs as root). The package of the tree under test is
# lintian's in the test package; here the one whose version says it holds
# unreleased changes.
run lintian "$work/unreleased.deb"
claim_run lintian-quiet-on-unreleased
if ((status != 0)) || [[ -s $work/out ]]; then
  fail_case lintian-quiet-on-unreleased "lintian exited with $status:"
  cat "$work/out"
else
  echo "ok   lintian-quiet-on-unreleased"
fi

finish
