#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs by two users from one build tree, as the README has them: root
# (through sudo) installs, then the tree's owner installs below a prefix of
# its own, and the README's removal commands, run by that user, remove
# every file of that install and every directory it made. The owner is the unprivileged nobody, so
# this test is run by root, and skipped elsewhere.

source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
tracked_files .
cmake=${SORTDEMO_CMAKE:-cmake}
source=$work/owned/sortdemo
tree=$source/build/default

copy_tracked_files "$source"
give_to_another_user "$work/owned"
if [[ -n $no_other_user ]]; then
  skip "$no_other_user"
fi
set_up "configuring as nobody" "${as_another_user[@]}" "$cmake" -S "$source" \
  -B "$tree" -DBUILD_TESTING=OFF
set_up "building as nobody" "${as_another_user[@]}" "$cmake" --build "$tree"

set_up "installing as root" "$cmake" --install "$tree" --prefix \
  "$work/system"
run "${as_another_user[@]}" "$cmake" --install "$tree" --prefix \
  "$work/owned/home/.local"
expect_message user-install-after-roots 0 "-- Installing: \
$work/owned/home/.local/bin/sortdemo"
# Where main.o goes below the prefix is that tree's (the tree under test
# may have another prefix, such as /usr, whose lib has the multiarch
# directory).
declare -A user_tree_facts=()
if ! read_build_facts "$tree" user_tree_facts; then
  set_up_failed "the tree that nobody built wrote no build facts"
fi
SORTDEMO_INSTALL_OBJECT_DIR=${user_tree_facts[SORTDEMO_INSTALL_OBJECT_DIR]}
expect_installed user-install-after-roots-is-whole "$work/owned/home/.local"

# The README's removal commands, run where they are run: beside build/.
# They remove the files the install put in place and the directories it
# made: here all of .local, which was not there before.
command=$(sed -n 's/^sudo \(xargs .*install_\(manifest\|directories\)\.txt\)$/\1/p' \
  "$source_dir/README.md")
if [[ $(wc -l <<<"$command") != 2 ]]; then
  set_up_failed "README.md shows no two xargs commands that remove an \
install's files and directories"
fi
command=${command//$'\n'/ && }
cp "$tree/install_manifest.txt" "$work/manifest"
# shellcheck disable=SC2016 # the inner shell expands its own arguments
run "${as_another_user[@]}" bash -c 'cd "$1" && eval "$2"' remove "$source" \
  "$command"
: >"$work/empty"
expect readme-removal-command 0 "$work/empty" "$nothing"
left=()
while IFS= read -r file; do
  if [[ -e $file ]]; then
    left+=("$file")
  fi
done <"$work/manifest"
if [[ ! -s $work/manifest ]]; then
  fail_case readme-removal-removes-every-file "the manifest lists no file"
elif ((${#left[@]} > 0)); then
  fail_case readme-removal-removes-every-file "still there: ${left[*]}"
else
  echo "ok   readme-removal-removes-every-file"
fi
if [[ -e $work/owned/home/.local ]]; then
  fail_case readme-removal-removes-the-directories-it-made "still there: \
$(find "$work/owned/home/.local" -type d | tr '\n' ' ')"
else
  echo "ok   readme-removal-removes-the-directories-it-made"
fi

finish
