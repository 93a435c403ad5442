#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Time limit: 60 s (its longest run seen on 2 cores: 2.2 s)
# Installs by two users from one build tree, as the README has them: a user
# with sudo builds, installs through sudo under the umask 077 (every
# directory the install makes is 0755 all the same, every file 0644 or
# 0755), and removes that install with the README's two commands as typed; a
# staged install (DESTDIR) between an install and its removal changes
# nothing of what the removal removes; an install below a prefix of the
# user's own is refused while root's is in place again, and once root's is
# removed, the user installs there over root's lists in the tree, and the
# README's commands without sudo remove every file of that install and every
# directory it made. The user is one that only this test acts as
# (give_to_another_user), so this test is run by root, and skipped
# elsewhere.

# The inner shells' scripts are written in single quotes: they expand their
# own arguments.
# shellcheck disable=SC2016
source "$(dirname "${BASH_SOURCE[0]}")/../lib/test-lib.sh"
source "$(dirname "${BASH_SOURCE[0]}")/../lib/lib-sources.sh"
source "$(dirname "${BASH_SOURCE[0]}")/../lib/lib-users.sh"
source "$(dirname "${BASH_SOURCE[0]}")/../lib/lib-build.sh"
tracked_files .
cmake=${SORTDEMO_CMAKE:-cmake}
source=$work/owned/sortdemo
tree=$source/build/default

copy_tracked_files "$source"
give_to_another_user "$work/owned"
if [[ -n $no_other_user ]]; then
  skip "$no_other_user"
fi
set_up "configuring as the user" "${as_another_user[@]}" "$cmake" -S \
  "$source" -B "$tree" -DBUILD_TESTING=OFF
set_up "building as the user" "${as_another_user[@]}" "$cmake" --build "$tree"
# Where the documents say main.o goes below the prefix follows that
# tree's prefix, the default (the tree under test may have another, such
# as /usr, whose lib has the multiarch directory).
SORTDEMO_INSTALL_PREFIX=/usr/local

# The README's removal commands, as typed (with sudo) and without sudo.
document_block remove-install README.md
removal=$(<"$work/block-remove-install")
if [[ $(wc -l <<<"$removal") != 2 ]]; then
  set_up_failed "README.md shows no two xargs commands that remove an \
install's files and directories"
fi
removal=${removal//$'\n'/ && }
removal_without_sudo=${removal//sudo /}
: >"$work/empty"

# expect_removed CASE PREFIX MANIFEST: checks that the last run succeeded
# quietly and that nothing of the install below PREFIX that MANIFEST (a
# copy of its list) names is left, nor PREFIX, which it made.
expect_removed() {
  local name=$1 prefix=$2 manifest=$3 left=() file
  expect "$name" 0 "$work/empty" "$nothing"
  while IFS= read -r file; do
    if [[ -e $file ]]; then
      left+=("$file")
    fi
  done <"$manifest"
  if [[ ! -s $manifest ]]; then
    fail_case "$name-removes-every-file" "the manifest lists no file"
  elif ((${#left[@]} > 0)); then
    fail_case "$name-removes-every-file" "still there: ${left[*]}"
  else
    echo "ok   $name-removes-every-file"
  fi
  if [[ -e $prefix ]]; then
    fail_case "$name-removes-the-directories-it-made" "still there: \
$(find "$prefix" | tr '\n' ' ')"
  else
    echo "ok   $name-removes-the-directories-it-made"
  fi
}

if [[ -n $no_sudo_user ]]; then
  skip_cases "sudo-install-under-umask-077, readme-removal-after-a-sudo-install-\
under-umask-077" "$no_sudo_user"
  set_up "installing as root" "$cmake" --install "$tree" --prefix \
    "$work/system"
else
  set_up "installing through sudo under umask 077" "${as_a_sudo_user[@]}" \
    bash -c 'umask 077 && sudo "$1" --install "$2" --prefix "$3"' install \
    "$cmake" "$tree" "$work/system"
  expect_installed sudo-install-under-umask-077 "$work/system"
  run find "$work/system" \( \( -type d -not -perm 0755 \) -o \( -type f \
    -not -perm 0644 -not -perm 0755 \) \) -printf '%m %p\n'
  expect sudo-install-under-umask-077-is-readable-by-all 0 "$work/empty" \
    "$nothing"
  cp "$tree/install_files.txt" "$work/system-manifest"
  run "${as_a_sudo_user[@]}" bash -c 'cd "$1" && eval "$2"' remove \
    "$source" "$removal"
  expect_removed readme-removal-after-a-sudo-install-under-umask-077 \
    "$work/system" "$work/system-manifest"
  set_up "installing through sudo again" "${as_a_sudo_user[@]}" \
    bash -c 'sudo "$1" --install "$2" --prefix "$3"' install "$cmake" \
    "$tree" "$work/system"
fi

# An install elsewhere while root's is in place would leave root's with
# no list to remove it by: it is refused until root's is removed.
run "${as_another_user[@]}" "$cmake" --install "$tree" --prefix \
  "$work/owned/home/.local"
expect_message user-install-over-roots-in-place 1 "sortdemo: this tree's \
last install is still in place"
if [[ -e $work/owned/home/.local ]]; then
  fail_case user-install-over-roots-in-place-installs-nothing "it made \
$work/owned/home/.local"
else
  echo "ok   user-install-over-roots-in-place-installs-nothing"
fi
if [[ -n $no_sudo_user ]]; then
  set_up "removing root's install as root" bash -c 'cd "$1" && eval "$2"' \
    remove "$source" "$removal_without_sudo"
else
  set_up "removing root's install through sudo" "${as_a_sudo_user[@]}" \
    bash -c 'cd "$1" && eval "$2"' remove "$source" "$removal"
fi

run "${as_another_user[@]}" "$cmake" --install "$tree" --prefix \
  "$work/owned/home/.local"
expect_message user-install-after-roots 0 "-- Installing: \
$work/owned/home/.local/bin/sortdemo"
expect_installed user-install-after-roots-is-whole "$work/owned/home/.local"
cp "$tree/install_files.txt" "$work/user-manifest"
# A staged install from the same tree (DESTDIR, as a package stages one)
# leaves the real install's lists as they are, so the README's removal
# still removes all of that install.
set_up "staging an install from the same tree" "${as_another_user[@]}" \
  env DESTDIR="$work/owned/staged" "$cmake" --install "$tree" --prefix /usr
run "${as_another_user[@]}" bash -c 'cd "$1" && eval "$2"' remove \
  "$source" "$removal_without_sudo"
expect_removed readme-removal-after-a-staged-install \
  "$work/owned/home/.local" "$work/user-manifest"

finish
