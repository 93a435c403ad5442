# shellcheck shell=bash
# SPDX-License-Identifier: MIT
# Other users and other file systems for the tests that need them: a
# directory given to a user of no account, the ranges of subordinate ids
# such a user must avoid, a directory on a tmpfs. Sourced after
# test-lib.sh.
# The framework's variables ($work, $source_dir and the rest) are set by
# test-lib.sh, which is sourced first.
# shellcheck disable=SC2154

# make_tmpfs_dir: sets $tmpfs_dir to a new directory on a tmpfs, which goes
# when the test ends, searchable by other users as $work is not; or, where
# no tmpfs is at hand (neither /dev/shm nor the temporary directory is
# one), sets $no_tmpfs to why, else to nothing.
# shellcheck disable=SC2034 # no_tmpfs is read by the scripts that call this
make_tmpfs_dir() {
  local base
  no_tmpfs="neither /dev/shm nor $work is on a tmpfs"
  for base in /dev/shm "$work"; do
    if [[ -d $base && $(stat -f -c %T "$base") == tmpfs ]]; then
      tmpfs_dir=$(mktemp -d "$base/sortdemo-test.XXXXXX")
      chmod 0711 "$tmpfs_dir"
      no_tmpfs=""
      return
    fi
  done
}

# give_to_another_user DIR: gives DIR, with all in it, to another user, one
# whom no account names and as whom no process runs: a uid and gid of no
# passwd or group entry and of no running process. Only what this test
# starts as that user can then change DIR, so root may still run what is
# built there; a tree of a real account's, such as nobody's, could be
# changed meanwhile by any process of that account's, and root would run
# its code. Sets $as_another_user to a command that runs what follows it as
# that user (setpriv, then env, so that settings may follow), with HOME in
# DIR/home and no compiler launcher, and $as_a_sudo_user to the same for a
# user whose sudo (a stand-in first on PATH) runs a command as root, as a
# password-less sudo does (or, where the stand-in cannot, sets
# $no_sudo_user to why); or, where that cannot be, leaves DIR as it is
# and sets $no_other_user to why (this is not root, setpriv is missing,
# DIR cannot be given away, or that user cannot reach DIR), else to nothing.
give_to_another_user() {
  (($# == 1)) || misused "give_to_another_user DIR"
  local id
  # shellcheck disable=SC2034 # read by the scripts that call this
  no_other_user=""
  no_sudo_user=""
  as_another_user=()
  as_a_sudo_user=()
  # shellcheck disable=SC2034
  if (($(id -u) != 0)); then
    no_other_user="acting as another user needs root"
  elif ! command -v setpriv >/dev/null; then
    no_other_user="setpriv is not installed"
  else
    # Below 2^31, which setpriv reads as a signed long on 32-bit machines,
    # and outside every subordinate range of /etc/subuid and /etc/subgid,
    # whose user could otherwise act as that uid in a user namespace.
    id=$((1500000000 + $$ % 100000 * 1000))
    while getent passwd "$id" >/dev/null || getent group "$id" >/dev/null ||
      in_subordinate_range "$id" ||
      grep -qs "^Uid:.*[[:space:]]$id\([[:space:]]\|$\)" /proc/[0-9]*/status
    do
      id=$((${range_end:-$id} + 1))
      range_end=""
    done
    mkdir -p "$1/home"
    if ! chown -R "$id:$id" "$1" 2>"$work/enter.err"; then
      no_other_user="$1 cannot be given to uid $id: \
$(sed -n 1p "$work/enter.err")"
      return
    fi
    chmod o+x "$work"
    # Another user cannot write this one's compiler cache: its builds go
    # without the tree's launcher.
    as_another_user=(setpriv --reuid="$id" --regid="$id" --clear-groups
      env -u CMAKE_CXX_COMPILER_LAUNCHER -u CMAKE_CUDA_COMPILER_LAUNCHER
      HOME="$1/home" USER=sortdemo-test LOGNAME=sortdemo-test)
    if ! "${as_another_user[@]}" test -w "$1" 2>"$work/enter.err"; then
      no_other_user="uid $id cannot write $1: $(sed -n 1p "$work/enter.err")"
      as_another_user=()
      return
    fi
    mkdir -p "$work/sudo"
    printf '%s\n' '#!/bin/sh' \
      'exec setpriv --reuid=0 --regid=0 --clear-groups "$@"' \
      >"$work/sudo/sudo"
    chmod 0755 "$work/sudo" "$work/sudo/sudo"
    as_a_sudo_user=(setpriv --reuid="$id" --regid="$id" --clear-groups
      "--inh-caps=+setuid,+setgid" "--ambient-caps=+setuid,+setgid"
      env -u CMAKE_CXX_COMPILER_LAUNCHER -u CMAKE_CUDA_COMPILER_LAUNCHER
      HOME="$1/home" USER=sortdemo-test LOGNAME=sortdemo-test
      PATH="$work/sudo:$PATH")
    # The stand-in's root is root only where a uid of 0 regains every
    # capability at exec, which qemu-user's emulated exec does not give,
    # nor bwrap's sandbox: it must write in DIR, which is that user's, as
    # only a root with its capabilities may.
    if "${as_a_sudo_user[@]}" sudo touch "$1/sudo-probe" 2>"$work/enter.err"
    then
      rm -f "$1/sudo-probe"
    else
      no_sudo_user="the sudo stand-in cannot act as root here\
$(sed -n '1s/^/: /p' "$work/enter.err")"
      as_a_sudo_user=()
    fi
  fi
}

# in_subordinate_range ID: whether ID lies in a range that /etc/subuid or
# /etc/subgid (or the files SORTDEMO_SUBID_FILES names, for the test of
# this) gives a user: "NAME:FIRST:COUNT" a line.
# Sets range_end to the last id of the range where it does.
in_subordinate_range() {
  local file
  range_end=""
  for file in ${SORTDEMO_SUBID_FILES:-/etc/subuid /etc/subgid}; do
    if [[ -r $file ]] && range_end=$(awk -F: -v id="$1" '
        $2 <= id && id < $2 + $3 { print $2 + $3 - 1; found = 1; exit }
        END { exit !found }' "$file"); then
      return 0
    fi
  done
  return 1
}
