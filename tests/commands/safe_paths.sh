#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Time limit: 60 s (its longest run seen on 2 cores: 0.5 s)
# Paths the scripts refuse before they use them, each with one line that
# names the path's component and why, and how to make it safe, and status
# 2: a ';' or a newline in the checkout's path or the build prefix, which
# CMake would split (the sibling directory that a ';' would have it empty
# is still whole); a relative build prefix; a prefix that other users can
# write. A sticky prefix that all may write, such as /tmp, is taken, and so
# is one that this user's own group may write. Then what another user
# (one that only this test acts as) can change: a tree below a shared
# prefix that that user made first, that user's link in a shared
# directory, a directory writable through its ACL or by a group with
# another member, the trees' lock once held (that user cannot open it), a
# shared compiler cache (the builds go without it, saying so), that
# user's Thrust_DIR, and fresh-machine.sh's --script and cache. The
# scripts are run from a copy of the checkout (lib/build-tree.sh and
# maint/fresh-machine.sh, with stand-ins for mmdebstrap and bwrap that
# fail, so that nothing is built where a check is missing).

source "$(dirname "${BASH_SOURCE[0]}")/../lib/test-lib.sh"
source "$(dirname "${BASH_SOURCE[0]}")/../lib/lib-sources.sh"
source "$(dirname "${BASH_SOURCE[0]}")/../lib/lib-users.sh"
tracked_files scripts maint lib data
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
    'source "$1/lib/build-tree.sh" && echo "$build_root"' build-tree \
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
expect prefix-that-others-can-write 2 "$work/empty" "sortdemo: \
SORTDEMO_BUILD_PREFIX: $work/open can be written by other users (mode \
0777); refusing to use it (chmod o-w $work/open)
"
build_tree "$plain" SORTDEMO_BUILD_PREFIX=relative/prefix
expect relative-prefix 2 "$work/empty" "sortdemo: SORTDEMO_BUILD_PREFIX \
must be an absolute path, not 'relative/prefix'
"
# A prefix that this user's own group may write is taken, where that group
# has no other member.
source "$source_dir/lib/safe-paths.sh"
if group_has_another_member "$(id -g)"; then
  skip_cases own-group-prefix-is-taken "this user's group has other \
members, so a prefix it may write is refused"
fi
mkdir "$work/own-group"
chgrp "$(id -g)" "$work/own-group"
chmod 0775 "$work/own-group"
printf '%s\n' "$work/own-group$plain/build" >"$work/own-group-root"
build_tree "$plain" SORTDEMO_BUILD_PREFIX="$work/own-group"
if ! group_has_another_member "$(id -g)"; then
  expect own-group-prefix-is-taken 0 "$work/own-group-root" "$nothing"
fi
mkdir "$work/sticky"
chmod 1777 "$work/sticky"
printf '%s\n' "$work/sticky$plain/build" >"$work/sticky-root"
build_tree "$plain" SORTDEMO_BUILD_PREFIX="$work/sticky"
expect sticky-prefix-is-taken 0 "$work/sticky-root" "$nothing"

# ---- What another user can change ----
# Each case is a path that another user (give_to_another_user's) could
# change, or swap, between the check and the use, refused with the
# component and how to make it safe; the scripts run nothing there.
mkdir -p "$work/shared$plain/build/default" "$work/shared$plain/thrust" \
  "$work/cache"
echo 'echo ran' >"$work/shared$plain/script.sh"
give_to_another_user "$work/shared$plain"
cases="tree-made-by-another-user, link-in-a-shared-directory, \
writable-through-an-acl, writable-by-a-shared-group, \
lock-of-another-user, shared-compiler-cache, thrust-dir-of-another-user, \
fresh-machine-script-of-another-user, fresh-machine-cache-of-another-user"
if [[ -n $no_other_user ]]; then
  skip_cases "$cases" "$no_other_user"
  finish
fi
uid=$(stat --format=%u "$work/shared$plain")
chown "$(id -u):$(id -g)" "$work/shared"
chmod 1777 "$work/shared"
shared=$work/shared$plain

# refused CASE MESSAGE SETTING...: build-tree.sh with the settings ends,
# status 2, with the one line "sortdemo: MESSAGE".
refused() {
  local name=$1 message=$2
  shift 2
  build_tree "$plain" "$@"
  expect "$name" 2 "$work/empty" "sortdemo: $message"$'\n'
}

refused tree-made-by-another-user "the build trees' directory: $shared is \
owned by uid $uid, not by you or root; refusing to use it (use a \
directory of your own)" SORTDEMO_BUILD_PREFIX="$work/shared"

# A link that the other user planted in a shared (sticky) directory, to
# a directory of this user's: the link is that user's to swap.
mkdir -p "$work/links" "$work/target"
chmod 1777 "$work/links"
ln -s "$work/target" "$work/links/prefix"
chown -h "$uid:$uid" "$work/links/prefix"
refused link-in-a-shared-directory "SORTDEMO_BUILD_PREFIX: \
$work/links/prefix is a link owned by uid $uid, not by you or root; \
refusing to use it (remove it, or name its target)" \
  SORTDEMO_BUILD_PREFIX="$work/links/prefix"

# A directory of this user's, mode 0755, that the other user may write
# through a named entry of its ACL.
mkdir -m 0755 "$work/acl"
if ! command -v setfacl >/dev/null; then
  skip_cases writable-through-an-acl "setfacl is not installed (acl)"
elif ! setfacl -m "u:$uid:rwx" "$work/acl" 2>"$work/setfacl.err"; then
  skip_cases writable-through-an-acl "this file system takes no ACL: \
$(sed -n 1p "$work/setfacl.err")"
else
  refused writable-through-an-acl "SORTDEMO_BUILD_PREFIX: $work/acl can be \
written by uid $uid through its ACL; refusing to use it (setfacl -x \
u:$uid $work/acl)" SORTDEMO_BUILD_PREFIX="$work/acl"
fi

# A directory that a group with another member may write: the group of a
# user that the machine has, other than this one.
group=$(getent passwd | awk -F: -v me="$(id -un)" -v gid="$(id -g)" \
  '$1 != me && $4 != gid { print $4; exit }')
if [[ -z $group ]]; then
  skip_cases writable-by-a-shared-group "no other user's group is here"
else
  group_name=$(getent group "$group" | cut -d: -f1)
  mkdir "$work/group"
  chgrp "$group" "$work/group"
  chmod 0775 "$work/group"
  refused writable-by-a-shared-group "SORTDEMO_BUILD_PREFIX: $work/group \
can be written by its group ${group_name:+$group_name (}gid \
$group${group_name:+)}, which has other members than you (mode 0775); \
refusing to use it (chmod g-w $work/group)" \
    SORTDEMO_BUILD_PREFIX="$work/group"
fi

# The trees' lock, once a run holds it, cannot be opened by another user,
# who could otherwise hold it to choose when the run goes on.
mkdir -m 0755 "$work/locked"
# shellcheck disable=SC2016 # the inner shell expands its own arguments
run env SORTDEMO_BUILD_PREFIX="$work/locked" bash -c \
  'source "$1/lib/build-tree.sh" && lock_build_root >/dev/null &&
  stat --format=%a "$build_root/.lock"' lock "$plain"
expect lock-of-another-user-mode 0 <(echo 600) "$nothing"
lock=$work/locked$plain/build/.lock
run "${as_another_user[@]}" flock --nonblock "$lock" true
claim_run lock-of-another-user
if ((status == 0)); then
  fail_case lock-of-another-user "another user could take the trees' lock"
else
  echo "ok   lock-of-another-user"
fi

# A compiler cache that a shared group may write is not used: the builds
# go without it, saying why.
if [[ -z $group ]] || ! command -v ccache >/dev/null; then
  skip_cases shared-compiler-cache "it needs another user's group and \
ccache"
else
  mkdir "$work/ccache"
  chgrp "$group" "$work/ccache"
  chmod 2775 "$work/ccache"
  # shellcheck disable=SC2016 # the inner shell expands its own arguments
  run env -u CMAKE_CXX_COMPILER_LAUNCHER CCACHE_DIR="$work/ccache" bash -c \
    'source "$1/lib/build-tree.sh" && use_compiler_cache &&
    echo "launcher: ${CMAKE_CXX_COMPILER_LAUNCHER:-none}"' cache "$plain"
  expect_message shared-compiler-cache 0 "sortdemo: building without \
ccache: the compiler cache: $work/ccache can be written by its group" \
    "launcher: none"
fi

refused thrust-dir-of-another-user "Thrust_DIR: $shared is owned by uid \
$uid, not by you or root; refusing to use it (use a directory of your \
own)" Thrust_DIR="$shared/thrust"

# fresh-machine.sh, which root runs, with stand-ins for the tools it would
# run, so that nothing is built where a check is missing.
mkdir -p "$work/fakes"
for tool in mmdebstrap bwrap; do
  printf '%s\n' '#!/bin/sh' "echo '$tool ran' >&2" 'exit 1' \
    >"$work/fakes/$tool"
  chmod +x "$work/fakes/$tool"
done
# A release that has this machine's architecture, which fresh-machine.sh
# asks for, as the table of releases says.
architecture=$(dpkg --print-architecture)
source "$source_dir/lib/debian-releases.sh"
fresh_release=$(debian_releases name lacks | awk -F'\t' -v arch="$architecture" \
  '!found && index(" " $2 " ", " " arch " ") == 0 { print $1; found = 1 }')
if [[ -z $fresh_release ]]; then
  skip_cases "fresh-machine-script-of-another-user, \
fresh-machine-cache-of-another-user" "no Debian release of \
data/debian-releases.txt has this machine's architecture, $architecture"
else
  run env PATH="$work/fakes:$PATH" SORTDEMO_FRESH_CACHE="$work/fresh" \
    "$plain/maint/fresh-machine.sh" "$fresh_release" --script \
    "$shared/script.sh"
  expect fresh-machine-script-of-another-user 2 "$work/empty" "sortdemo: \
--script: $shared is owned by uid $uid, not by you or root; refusing to \
use it (use a directory of your own)
"
  cp -a "$shared/home" "$work/cache/home"
  chown "$uid:$uid" "$work/cache"
  run env PATH="$work/fakes:$PATH" SORTDEMO_FRESH_CACHE="$work/cache" \
    "$plain/maint/fresh-machine.sh" "$fresh_release"
  expect fresh-machine-cache-of-another-user 2 "$work/empty" "sortdemo: \
SORTDEMO_FRESH_CACHE: $work/cache is owned by uid $uid, not by you or \
root; refusing to use it (use a directory of your own)
"
fi

finish
