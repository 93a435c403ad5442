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
# machine's tarball): as OpenSSH's StrictModes refuses a key file, PATH
# and every directory above it must be this user's or root's, and none may
# be writable by another user, but for a sticky one such as /tmp, where
# no user can move another's entries, and for one writable by this user's
# own group alone. PATH need not exist yet: what of it exists is checked,
# from its real path, as the scripts make the rest themselves.
refuse_unsafe_path() {
  local what=$1 path my_uid my_gid uid gid mode owner
  path=$(realpath --canonicalize-missing -- "$2")
  my_uid=$(id -u)
  my_gid=$(id -g)
  while :; do
    if [[ -e $path ]]; then
      read -r uid gid mode < <(stat --format='%u %g %a' -- "$path")
      mode=$((8#$mode))
      if ((uid != 0 && uid != my_uid)); then
        owner=$(stat --format=%U -- "$path")
        echo "sortdemo: $what: $path is owned by $owner (uid $uid), not by" \
          "you or root; refusing to use it" >&2
        exit 2
      fi
      if (((mode & 01000) == 0 &&
        ((mode & 02) != 0 || ((mode & 020) != 0 && gid != my_gid)))); then
        echo "sortdemo: $what: $path can be written by other users" \
          "(mode $(printf '%04o' "$mode")); refusing to use it" >&2
        exit 2
      fi
    fi
    [[ $path != / ]] || break
    path=$(dirname -- "$path")
  done
}
