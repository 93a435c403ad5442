#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Paths the scripts refuse before they use them, each with one line that
# names the path and why, and status 2: a ';' or a newline in the
# checkout's path or the build prefix, which CMake would split (the
# sibling directory that a ';' would have it empty is still whole); a
# build prefix that another user can write; a build tree below a shared
# prefix that another user made first; a fresh-machine cache that another
# user made first, where root would extract and run that user's machine.
# A relative build prefix is refused. A sticky prefix that all may write,
# such as /tmp, is taken, and so is one that this user's own group may
# write. The scripts
# are run from a copy of the checkout (scripts/build-tree.sh and
# scripts/fresh-machine.sh, with stand-ins for mmdebstrap and bwrap that
# fail, so that nothing is built where a check is missing).

source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
tracked_files scripts
copy_tracked_files "$work/semi;colon/sortdemo"
mkdir -p "$work/semi"
echo kept >"$work/semi/kept"
copy_tracked_files "$work/plain/sortdemo"
plain=$work/plain/sortdemo

# build_tree CHECKOUT [SETTING...]: sources CHECKOUT's build-tree.sh with
# the environment's settings.
build_tree() {
  local checkout=$1
  shift
  # shellcheck disable=SC2016 # the inner shell expands its own arguments
  run env -u SORTDEMO_BUILD_PREFIX "$@" bash -c \
    'source "$1/scripts/build-tree.sh" && echo "$build_root"' build-tree \
    "$checkout"
}
: >"$work/empty"

build_tree "$work/semi;colon/sortdemo"
expect semicolon-in-the-checkout 2 "$work/empty" "sortdemo: the checkout's \
path has a ';', which CMake cannot take in a path: $work/semi;colon/sortdemo
"
if [[ $(cat "$work/semi/kept" 2>/dev/null) != kept ]]; then
  fail_case semicolon-in-the-checkout "$work/semi/kept is gone"
fi
build_tree "$plain" SORTDEMO_BUILD_PREFIX="$work/new"$'\n'"line"
expect newline-in-the-prefix 2 "$work/empty" "sortdemo: SORTDEMO_BUILD_PREFIX \
has a newline, which CMake cannot take in a path: $work/new\\nline
"
mkdir -m 0777 "$work/open"
chmod 0777 "$work/open" # whatever the umask
build_tree "$plain" SORTDEMO_BUILD_PREFIX="$work/open"
expect prefix-that-others-can-write 2 "$work/empty" "sortdemo: the build \
trees' directory: $work/open can be written by other users (mode 0777); \
refusing to use it
"
build_tree "$plain" SORTDEMO_BUILD_PREFIX=relative/prefix
expect relative-prefix 2 "$work/empty" "sortdemo: SORTDEMO_BUILD_PREFIX \
must be an absolute path, not 'relative/prefix'
"
# A prefix that this user's own group may write is taken.
mkdir "$work/own-group"
chgrp "$(id -g)" "$work/own-group"
chmod 0775 "$work/own-group"
printf '%s\n' "$work/own-group$plain/build" >"$work/own-group-root"
build_tree "$plain" SORTDEMO_BUILD_PREFIX="$work/own-group"
expect own-group-prefix-is-taken 0 "$work/own-group-root" "$nothing"
mkdir "$work/sticky"
chmod 1777 "$work/sticky"
printf '%s\n' "$work/sticky$plain/build" >"$work/sticky-root"
build_tree "$plain" SORTDEMO_BUILD_PREFIX="$work/sticky"
expect sticky-prefix-is-taken 0 "$work/sticky-root" "$nothing"

mkdir -p "$work/shared$plain/build/default" "$work/cache"
give_to_another_user "$work/shared$plain"
if [[ -n $no_other_user ]]; then
  skip_cases "tree-made-by-another-user, fresh-machine-cache-of-another-user" \
    "$no_other_user"
else
  chown "$(id -u):$(id -g)" "$work/shared"
  chmod 1777 "$work/shared"
  owner=$(stat --format='%U (uid %u)' "$work/shared$plain")
  build_tree "$plain" SORTDEMO_BUILD_PREFIX="$work/shared"
  expect tree-made-by-another-user 2 "$work/empty" "sortdemo: the build \
trees' directory: $work/shared$plain/build is owned by $owner, not by you \
or root; refusing to use it
"
  cp -a "$work/shared$plain/home" "$work/cache/home"
  chown --reference="$work/shared$plain" "$work/cache"
  mkdir -p "$work/fakes"
  for tool in mmdebstrap bwrap; do
    printf '%s\n' '#!/bin/sh' "echo '$tool ran' >&2" 'exit 1' \
      >"$work/fakes/$tool"
    chmod +x "$work/fakes/$tool"
  done
  # A release that has this machine's architecture, which fresh-machine.sh
  # asks for, as the table of releases says.
  architecture=$(dpkg --print-architecture)
  fresh_release=$(awk -v arch="$architecture" '!/^#/ && NF >= 4 {
      lacks = " "; for (i = 4; i <= NF; i++) lacks = lacks $i " "
      if (index(lacks, " " arch " ") == 0) { print $1; exit } }' \
    "$source_dir/scripts/debian-releases.txt")
  if [[ -z $fresh_release ]]; then
    skip_cases fresh-machine-cache-of-another-user "no Debian release of \
scripts/debian-releases.txt has this machine's architecture, $architecture"
  else
    run env PATH="$work/fakes:$PATH" SORTDEMO_FRESH_CACHE="$work/cache" \
      "$plain/scripts/fresh-machine.sh" "$fresh_release"
    expect fresh-machine-cache-of-another-user 2 "$work/empty" "sortdemo: \
SORTDEMO_FRESH_CACHE: $work/cache is owned by $owner, not by you or root; \
refusing to use it
"
  fi
fi

finish
