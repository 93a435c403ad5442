# shellcheck shell=bash
# SPDX-License-Identifier: MIT
# Which paths the scripts may build in, install from or keep a cache in.
# Sourced, not run; defines the two checks below, each of which ends the
# sourcing script with one line on standard error where a path fails it.

# refuse_unsplittable_path WHAT PATH: refuses a PATH with a ';' or a
# newline. CMake reads a ';' as a list's separator wherever a path is
# expanded unquoted, and so splits such a path into others (its compiler
# check then empties a sibling directory), and the install's manifest
# lists a path a line.
refuse_unsplittable_path() {
  local what=$1 path=$2 character
  case $path in
  *';'*) character="a ';'" ;;
  *$'\n'*) character="a newline" ;;
  *) return 0 ;;
  esac
  echo "sortdemo: $what has $character, which CMake cannot take in a" \
    "path: ${path//$'\n'/\\n}" >&2
  exit 2
}

# refuse_unsafe_path WHAT PATH: refuses PATH where another user could put
# what the scripts then run there (a build tree's cmake_install.cmake, a
# machine's tarball, a Thrust's CMake package) or have them write through
# a link of that user's. As the kernel resolves it, PATH is walked from /
# one component at a time without following a link (stat's lstat): each
# component must be this user's or root's; a link is then followed, its
# target walked the same way; and no directory nor the file itself may be
# writable by another user, through its mode (but for a sticky directory
# such as /tmp, where no user can move another's entries), through a named
# entry of its ACL, or through a group that has a member other than this
# user. PATH need not exist yet: what of it exists is checked, as the
# scripts make the rest themselves. Sets checked_path to PATH's resolved
# form, the path that the caller then uses, so that no link can be
# swapped between the check and the use. The refusal names the component,
# whose it is or who else can write it, and how to make it safe.
refuse_unsafe_path() {
  local what=$1 todo=$2 done="" component entry target links=0
  local uid gid mode type
  if [[ $todo != /* ]]; then
    todo=$PWD/$todo
  fi
  read -r uid gid mode < <(stat --format='%u %g %a' -- /)
  check_path_entry "$what" / "$uid" "$gid" "$mode"
  while [[ -n $todo ]]; do
    todo=${todo#"${todo%%[!/]*}"}
    component=${todo%%/*}
    todo=${todo#"$component"}
    case $component in
    "" | .) continue ;;
    ..)
      done=${done%/*}
      continue
      ;;
    esac
    entry=$done/$component
    if ! read -r uid gid mode type < <(stat --format='%u %g %a %F' -- \
      "$entry" 2>/dev/null); then
      # The rest does not exist yet: the scripts make it.
      done=$entry$todo
      break
    fi
    if [[ $type == "symbolic link" ]]; then
      if ((uid != 0 && uid != safe_paths_uid)); then
        refuse_path "$what" "$entry is a link owned by \
$(owner_of "$uid"), not by you or root" "remove it, or name its target"
      fi
      links=$((links + 1))
      if ((links > 40)); then
        refuse_path "$what" "$2 has too many links to follow" \
          "name a path without a loop of links"
      fi
      target=$(readlink -- "$entry")
      if [[ $target == /* ]]; then
        done=""
      fi
      todo=$target$todo
      continue
    fi
    check_path_entry "$what" "$entry" "$uid" "$gid" "$mode"
    done=$entry
  done
  # shellcheck disable=SC2034 # read by the sourcing script
  checked_path=${done:-/}
}

# This user, whom the checks compare every owner with.
safe_paths_uid=$(id -u)

# check_path_entry WHAT ENTRY UID GID MODE: refuses ENTRY (not a link),
# whose owner, group and mode (octal, as stat gives it) are those given,
# where it is another user's, or another user can write it.
check_path_entry() {
  local what=$1 entry=$2 uid=$3 gid=$4 mode=$((8#$5)) acl line kind who
  local perms mask listing
  if ((uid != 0 && uid != safe_paths_uid)); then
    refuse_path "$what" "$entry is owned by $(owner_of "$uid"), not by you \
or root" "use a directory of your own"
  fi
  if (((mode & 01000) != 0)); then
    return # sticky: no user can move another's entries
  fi
  if (((mode & 02) != 0)); then
    refuse_path "$what" "$entry can be written by other users (mode \
$(printf '%04o' "$mode"))" "chmod o-w $entry"
  fi
  # The ACL's named entries and its mask, where it has any; without one,
  # the group bits are the owning group's.
  acl=""
  if command -v getfacl >/dev/null; then
    acl=$(getfacl --skip-base --absolute-names --numeric --omit-header \
      -- "$entry" 2>/dev/null || true)
  elif listing=$(ls -ld -- "$entry" 2>/dev/null) &&
    [[ ${listing%% *} == *+ ]]; then
    refuse_path "$what" "$entry has an ACL, which cannot be read here" \
      "install getfacl (package acl), or remove the ACL: setfacl -b $entry"
  fi
  if [[ -z $acl ]]; then
    if (((mode & 020) != 0)) && group_has_another_member "$gid"; then
      refuse_path "$what" "$entry can be written by its group \
$(group_of "$gid"), which has other members than you (mode \
$(printf '%04o' "$mode"))" "chmod g-w $entry"
    fi
    return
  fi
  mask=rwx
  while IFS= read -r line; do
    if [[ $line == mask::* ]]; then
      mask=${line#mask::}
    fi
  done <<<"$acl"
  while IFS=: read -r kind who perms; do
    perms=${perms%%[[:space:]]*}
    if [[ $kind == user && -z $who ]]; then
      continue # the owner's entry: the owner may write
    fi
    if [[ $kind != user && $kind != group || $perms != ?w? ||
      $mask != ?w? ]]; then
      continue
    fi
    if [[ $kind == user ]] && ((who != safe_paths_uid && who != 0)); then
      refuse_path "$what" "$entry can be written by $(owner_of "$who") \
through its ACL" "setfacl -x u:$who $entry"
    fi
    if [[ $kind == group ]] &&
      group_has_another_member "${who:-$gid}"; then
      refuse_path "$what" "$entry can be written by the group \
$(group_of "${who:-$gid}") through its ACL, which has other members than \
you" "setfacl -m ${who:+g:$who:r-x}${who:-g::r-x} $entry"
    fi
  done <<<"$acl"
}

# group_has_another_member GID: whether a user other than this one is in
# the group GID, as a listed member or by that group being their own.
group_has_another_member() {
  local me name
  me=$(id -un)
  for name in $(getent group "$1" | cut -d: -f4 | tr ',' ' '); do
    if [[ $name != "$me" ]]; then
      return 0
    fi
  done
  getent passwd | awk -F: -v gid="$1" -v me="$me" \
    '$4 == gid && $1 != me { found = 1 } END { exit !found }'
}

# owner_of UID, group_of GID: the name and number, for a message.
owner_of() {
  local name
  name=$(getent passwd "$1" | cut -d: -f1)
  echo "${name:+$name (}uid $1${name:+)}"
}
group_of() {
  local name
  name=$(getent group "$1" | cut -d: -f1)
  echo "${name:+$name (}gid $1${name:+)}"
}

# refuse_path WHAT WHY HOW: ends the sourcing script, saying why the path
# is refused and how to make it safe.
refuse_path() {
  echo "sortdemo: $1: $2; refusing to use it ($3)" >&2
  exit 2
}
