#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Time limit: 60 s (its longest run seen on 2 cores: 1 s)
# The release tarball's maker (packaging/source-tarball.sh) and MANIFEST:
# MANIFEST lists what git tracks, with git's modes (from a tree without
# git, each file it lists is there with its mode); on a small repository,
# the tarball holds the commit's files alone (a path too long for a tar
# header's name field split into its prefix), each entry 0/0 with no names,
# 0644, 0755 or a directory's 0755, in byte order, dated by the time given,
# gzip'd with no name or time; the unpacked tarball makes the same bytes
# again; a MANIFEST that is not the commit's, one that names a path outside
# the tree or a link, a tree with neither git nor MANIFEST, and a link that
# git tracks are refused, making nothing; a work tree's changes are left
# out, and said so.

# The inner shells' scripts are written in single quotes: they expand their
# own arguments.
# shellcheck disable=SC2016
source "$(dirname "${BASH_SOURCE[0]}")/../lib/test-lib.sh"
source "$(dirname "${BASH_SOURCE[0]}")/../lib/lib-sources.sh"
require git tar gzip
maker=$source_dir/packaging/source-tarball.sh

# MANIFEST against git's listing, or in a tree git does not list, against
# the files themselves.
if git -C "$source_dir" rev-parse --show-toplevel >"$work/top" 2>/dev/null &&
  [[ $(<"$work/top") -ef $source_dir ]]; then
  run bash "$maker" --manifest "$source_dir"
  claim_run manifest-lists-the-tracked-files
  if ((status != 0)); then
    fail_case manifest-lists-the-tracked-files "--manifest exited with \
$status: $(<"$work/err")"
  elif ! cmp -s "$work/out" "$source_dir/MANIFEST"; then
    fail_case manifest-lists-the-tracked-files "MANIFEST is not what git \
tracks: write it with 'packaging/source-tarball.sh --manifest . >MANIFEST'"
    show_difference MANIFEST "$work/out" "$source_dir/MANIFEST"
  else
    echo "ok   manifest-lists-the-tracked-files"
  fi
else
  # A tree without git: MANIFEST's entries are there, plain files of their
  # modes (--list checks the rest).
  run bash "$maker" --list "$source_dir"
  claim_run manifest-lists-the-tracked-files
  if ((status != 0)); then
    fail_case manifest-lists-the-tracked-files "$(<"$work/err")"
  fi
  while read -r mode path; do
    executable=false
    if [[ -x $source_dir/$path ]]; then
      executable=true
    fi
    if [[ $executable != "$([[ $mode == 0755 ]] && echo true || echo false)" ]]; then
      fail_case manifest-lists-the-tracked-files "MANIFEST gives $path \
mode $mode, which it does not have"
    fi
  done <"$work/out"
  ((failures > 0)) || echo "ok   manifest-lists-the-tracked-files"
fi

# A small repository: a script, a file in a directory, one whose path is
# longer than a tar header's name field (100 bytes), and MANIFEST, made
# under umask 0077 so that no mode comes from the maker's files.
repo=$work/repo
long=long-$(printf 'd%.0s' {1..40})/$(printf 'f%.0s' {1..70}).txt
mkdir -p "$repo/sub dir" "$repo/${long%/*}"
printf 'deep\n' >"$repo/$long"
chmod 0600 "$repo/$long"
printf '#!/bin/sh\n' >"$repo/run.sh"
printf 'text\n' >"$repo/sub dir/b.txt"
printf 'top\n' >"$repo/a.txt"
chmod 0700 "$repo/run.sh"
chmod 0600 "$repo/a.txt" "$repo/sub dir/b.txt"
: >"$repo/MANIFEST"
commit_all "$repo" "@1700000000 +0000"
set_up "writing the manifest" bash "$maker" --manifest "$repo"
cp "$work/set-up.out" "$repo/MANIFEST"
set_up "committing the manifest" git -C "$repo" commit --quiet -m manifest \
  MANIFEST
echo "not tracked" >"$repo/untracked.txt"

# made CASE SOURCE: makes the tarball of SOURCE as $work/CASE.tar.gz, top
# directory t-1.0, dated 1700000000 (2023-11-14 22:13:20 UTC).
made() {
  run bash -c 'umask 0077 && exec bash "$@"' made "$maker" "$2" \
    "$work/$1.tar.gz" t-1.0 1700000000
}
cat >"$work/listing" <<EOF
drwxr-xr-x 0/0 0 2023-11-14 22:13:20 t-1.0/
-rw-r--r-- 0/0 $(stat -c %s "$repo/MANIFEST") 2023-11-14 22:13:20 t-1.0/MANIFEST
-rw-r--r-- 0/0 4 2023-11-14 22:13:20 t-1.0/a.txt
drwxr-xr-x 0/0 0 2023-11-14 22:13:20 t-1.0/${long%/*}/
-rw-r--r-- 0/0 5 2023-11-14 22:13:20 t-1.0/$long
-rwxr-xr-x 0/0 10 2023-11-14 22:13:20 t-1.0/run.sh
drwxr-xr-x 0/0 0 2023-11-14 22:13:20 t-1.0/sub dir/
-rw-r--r-- 0/0 5 2023-11-14 22:13:20 t-1.0/sub dir/b.txt
EOF
: >"$work/empty"
made commit "$repo"
expect made-from-the-commit 0 "$work/empty" ""
# The listing with the owners' names, which must be empty, and the gzip
# header's flags and time, which must be 0.
set_up "listing the tarball" env TZ=UTC tar -tv --full-time -f \
  "$work/commit.tar.gz"
awk '{ $2 = $2; print }' "$work/set-up.out" >"$work/got-listing"
run cmp "$work/listing" "$work/got-listing"
claim_run tarball-entries
if ((status != 0)); then
  fail_case tarball-entries "the tarball's entries are not the commit's, \
as made for anyone:"
  show_difference listing "$work/listing" "$work/got-listing"
else
  echo "ok   tarball-entries"
fi
run od -A n -t u1 -j 3 -N 5 "$work/commit.tar.gz"
claim_run gzip-no-name-or-time
if [[ $(tr -s ' ' <"$work/out") != " 0 0 0 0 0"* ]]; then
  fail_case gzip-no-name-or-time "the gzip header's flags and time are \
$(<"$work/out"), not 0"
else
  echo "ok   gzip-no-name-or-time"
fi

# The unpacked tarball, a tree without git, makes the same bytes again.
set_up "unpacking the tarball" tar -C "$work" -xzf "$work/commit.tar.gz"
made again "$work/t-1.0"
run cmp "$work/commit.tar.gz" "$work/again.tar.gz"
expect remade-from-the-tarball 0 "$work/empty" ""

# A change not committed is left out, and said.
echo "changed" >"$repo/a.txt"
made changed "$repo"
expect changes-left-out 0 "$work/empty" "sortdemo: the tarball holds the \
commit $(git -C "$repo" rev-parse --short HEAD); the changes not committed \
are left out"$'\n'
run cmp "$work/commit.tar.gz" "$work/changed.tar.gz"
expect changes-left-out-same-bytes 0 "$work/empty" ""
git -C "$repo" checkout --quiet -- a.txt

# refused CASE SOURCE MESSAGE: the maker refuses SOURCE with MESSAGE and
# makes no tarball.
refused() {
  made "$1" "$2"
  expect "$1" 1 "$work/empty" "sortdemo: $3"$'\n'
  if [[ -e $work/$1.tar.gz ]]; then
    fail_case "$1" "a tarball was made"
  fi
}
stale=$work/stale
set_up "cloning the repository" git clone --quiet "$repo" "$stale"
printf 'new\n' >"$stale/new.txt"
set_up "committing a file MANIFEST lacks" bash -c 'cd "$1" && git add new.txt \
  && git -c user.name=t -c user.email=t@t.invalid commit --quiet -m new' \
  commit "$stale"
refused stale-manifest "$stale" "MANIFEST does not list the files of the \
commit $(git -C "$stale" rev-parse --short HEAD) as git does: write it with \
'packaging/source-tarball.sh --manifest . >MANIFEST' and commit it"

# Trees without git: the unpacked tarball, with a MANIFEST changed.
for row in "outside|0644 ../a.txt|MANIFEST lists '0644 ../a.txt', not a \
mode 0644 or 0755 and a path inside the tree" \
  "mode|0600 a.txt|MANIFEST lists '0600 a.txt', not a mode 0644 or 0755 and \
a path inside the tree" \
  "missing|0644 gone.txt|MANIFEST lists gone.txt, which is no plain file in \
$work/manifest-missing" \
  "link|0644 link.txt|MANIFEST lists link.txt, which is no plain file in \
$work/manifest-link"; do
  IFS='|' read -r name line message <<<"$row"
  tree=$work/manifest-$name
  cp -R "$work/t-1.0" "$tree"
  ln -s a.txt "$tree/link.txt"
  printf '%s\n' "$line" >>"$tree/MANIFEST"
  refused "manifest-$name" "$tree" "$message"
done
mkdir -p "$work/no-manifest"
refused no-manifest "$work/no-manifest" "git does not list the files of \
$work/no-manifest, and it has no MANIFEST"

linked=$work/linked
mkdir -p "$linked"
ln -s elsewhere "$linked/link"
: >"$linked/MANIFEST"
commit_all "$linked" "@1700000000 +0000"
refused git-tracks-a-link "$linked" "git tracks link as 120000, not as a \
plain file"

finish
