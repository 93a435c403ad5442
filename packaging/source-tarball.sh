#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Makes the release tarball, the same bytes whoever makes it and wherever:
# exactly the files of the commit (or, where git does not list the source
# tree, of MANIFEST), under one top directory, owned by 0/0 with no names,
# modes 0644 and 0755 as git records them, directories 0755, entries in
# byte order, every time the release's, compressed with no name or time.
# Nothing of the maker's (owner, umask, file system order, clock) reaches
# it.
#
# MANIFEST lists the tracked files with their modes, so that a tree without
# git, such as the unpacked tarball, makes the same tarball again and its
# tests know the repository's files. Where git lists the source tree (it is
# the top of its own work tree), the commit's MANIFEST must be what git
# lists, or nothing is made; --manifest writes it from git's index.
#
# usage: packaging/source-tarball.sh SOURCE_DIR OUTPUT TOP EPOCH
#        packaging/source-tarball.sh --manifest SOURCE_DIR >MANIFEST
#        packaging/source-tarball.sh --list SOURCE_DIR
# --list prints the tree's files as "MODE PATH" lines: git's (its index)
# where git lists the tree, else MANIFEST's, checked; it is the one reader
# of MANIFEST, and how the tests list the repository's files.

set -euo pipefail
# Lengths and order are of bytes.
export LC_ALL=C
usage="usage: source-tarball.sh SOURCE_DIR OUTPUT TOP EPOCH | --manifest SOURCE_DIR | --list SOURCE_DIR"

refuse() {
  echo "sortdemo: $*" >&2
  exit 1
}

manifest_head="# The release's files and their modes, one per line, in byte order:
# written by 'packaging/source-tarball.sh --manifest . >MANIFEST'."

# git_lists SOURCE: whether SOURCE is the top of a work tree that git reads
# (not a tree inside another repository, nor one git refuses).
git_lists() {
  local top
  top=$(git -C "$1" rev-parse --show-toplevel 2>/dev/null) && [[ $top -ef $1 ]]
}

# git_entries SOURCE ls-tree|ls-files: prints "MODE PATH" for each file that
# git tracks, of the commit (ls-tree) or of the index (ls-files); a link or
# a submodule, which a tarball of plain files cannot carry alike, is
# refused.
git_entries() {
  local source=$1 entry meta path
  local list=(ls-tree -r -z --full-tree HEAD)
  [[ $2 == ls-files ]] && list=(ls-files --stage -z)
  git -C "$source" "${list[@]}" >"$work/git-entries"
  while IFS= read -r -d '' entry; do
    meta=${entry%%$'\t'*}
    path=${entry#*$'\t'}
    case ${meta%% *} in
    100644) echo "0644 $path" ;;
    100755) echo "0755 $path" ;;
    *) refuse "git tracks $path as ${meta%% *}, not as a plain file" ;;
    esac
  done <"$work/git-entries" | sort -k2
}

# manifest_entries SOURCE: prints MANIFEST's "MODE PATH" lines, each
# checked: a mode 0644 or 0755, and a plain file inside the tree.
manifest_entries() {
  local mode path
  [[ -f $1/MANIFEST ]] ||
    refuse "git does not list the files of $1, and it has no MANIFEST"
  while read -r mode path; do
    [[ $mode == '#'* ]] && continue
    if [[ ! $mode =~ ^(0644|0755)$ || -z $path || $path == /* ||
      /$path/ == */../* || /$path/ == */./* ]]; then
      refuse "MANIFEST lists '$mode $path', not a mode 0644 or 0755 and a" \
        "path inside the tree"
    fi
    if [[ ! -f $1/$path || -L $1/$path ]]; then
      refuse "MANIFEST lists $path, which is no plain file in $1"
    fi
    echo "$mode $path"
  done <"$1/MANIFEST"
}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# --list: the tree's files, as git's index has them, or MANIFEST.
if [[ ${1:-} == --list ]]; then
  (($# == 2)) || refuse "$usage"
  if git_lists "$2"; then
    git_entries "$2" ls-files || exit 1
  else
    manifest_entries "$2" || exit 1
  fi
  exit 0
fi

if [[ ${1:-} == --manifest ]]; then
  (($# == 2)) || refuse "$usage"
  git_lists "$2" || refuse "git does not list the files of $2"
  git_entries "$2" ls-files >"$work/entries" || exit 1
  grep -q ' MANIFEST$' "$work/entries" ||
    refuse "git does not track MANIFEST yet: 'git add MANIFEST' first"
  printf '%s\n' "$manifest_head"
  cat "$work/entries"
  exit 0
fi
(($# == 4)) || refuse "$usage"
source=$1 output=$2 top=$3 epoch=$4
[[ $top =~ ^[A-Za-z0-9._+-]+$ ]] || refuse "the top directory '$top' is no plain name"
[[ $epoch =~ ^[0-9]+$ ]] || refuse "the time '$epoch' is no count of seconds"

stage=$work/stage/$top
mkdir -p "$stage"
if git_lists "$source"; then
  # The commit's files, byte for byte as git holds them (no filter or
  # line-ending conversion), and its MANIFEST held to them.
  git_entries "$source" ls-tree >"$work/entries" || exit 1
  commit=$(git -C "$source" rev-parse --short HEAD)
  git -C "$source" show HEAD:MANIFEST >"$work/manifest" 2>/dev/null ||
    refuse "the commit $commit has no MANIFEST: write it with" \
      "'packaging/source-tarball.sh --manifest . >MANIFEST' and commit it"
  if ! grep -v '^#' "$work/manifest" | cmp -s - "$work/entries"; then
    refuse "MANIFEST does not list the files of the commit $commit as git" \
      "does: write it with 'packaging/source-tarball.sh --manifest ." \
      ">MANIFEST' and commit it"
  fi
  if [[ -n $(git -C "$source" status --porcelain --untracked-files=no) ]]; then
    echo "sortdemo: the tarball holds the commit $commit; the changes not" \
      "committed are left out" >&2
  fi
  while read -r mode path; do
    mkdir -p "$stage/$(dirname "$path")"
    git -C "$source" cat-file blob "HEAD:$path" >"$stage/$path"
    chmod "$mode" "$stage/$path"
  done <"$work/entries"
else
  # A tree without git: the files MANIFEST lists.
  manifest_entries "$source" >"$work/entries" || exit 1
  while read -r mode path; do
    mkdir -p "$stage/$(dirname "$path")"
    cp -- "$source/$path" "$stage/$path"
    chmod "$mode" "$stage/$path"
  done <"$work/entries"
fi

# The archive is written here, not by tar, whose header fields differ
# between its releases (tar 1.34 writes a regular file's device numbers,
# 1.35 leaves them empty): POSIX ustar, one 512-byte header an entry, in
# byte order of the paths, then two empty blocks.
(cd "$work/stage" && find "$top" -print0) | sort -z >"$work/names"
archive=$work/archive.tar

# zeros COUNT: writes COUNT NUL bytes.
zeros() {
  ((${1} > 0)) || return 0
  head -c "$1" /dev/zero
}

# entry PATH: writes the header of the staged PATH (a directory, mode 0755,
# or a file with its staged mode) and the file's data, padded to a block.
entry() {
  local path=$1 name=$1 prefix="" mode=0755 type=5 size=0 sum
  if [[ -d $work/stage/$path ]]; then
    name+=/
  else
    mode=0$(stat -c %a "$work/stage/$path")
    type=0
    size=$(stat -c %s "$work/stage/$path")
  fi
  # A name longer than the field's 100 bytes is split at a / into the
  # prefix field's 155 and the name's 100.
  if ((${#name} > 100)); then
    prefix=${name:0:156}
    prefix=${prefix%/*}
    name=${name:${#prefix}+1}
    if ((${#prefix} > 155 || ${#name} > 100 || ${#name} == 0)); then
      refuse "the path $path is too long for the tarball's headers"
    fi
  fi
  {
    printf '%s' "$name"
    zeros $((100 - ${#name}))
    printf '%07o\0' "$mode"
    printf '%07o\0%07o\0' 0 0
    printf '%011o\0%011o\0' "$size" "$epoch"
    printf '        %s' "$type"
    zeros 100
    printf 'ustar\0%s' 00
    zeros 64
    printf '%07o\0%07o\0' 0 0
    printf '%s' "$prefix"
    zeros $((155 - ${#prefix} + 12))
  } >"$work/header"
  # The checksum: the sum of the header's bytes, its own field as spaces.
  sum=$(od -An -v -tu1 "$work/header" |
    awk '{ for (i = 1; i <= NF; i++) sum += $i } END { print sum }')
  printf '%06o\0 ' "$sum" |
    dd of="$work/header" bs=1 seek=148 conv=notrunc status=none
  cat "$work/header"
  if ((type == 0)); then
    cat "$work/stage/$path"
    zeros $(((512 - size % 512) % 512))
  fi
}

while IFS= read -r -d '' path; do
  entry "$path"
done <"$work/names" >"$archive"
zeros 1024 >>"$archive"
gzip -9n <"$archive" >"$work/tarball"
mv -f "$work/tarball" "$output"
