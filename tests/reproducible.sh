#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Reproducible package: two checkouts of one commit of the repository's
# sources (its tracked files as they are in the work tree, committed in each
# checkout at the time of its last commit), built and packaged by cpack -G
# DEB under conditions that differ in every way a packager's may (the source
# and build paths, the umask, the time zone, the locale, the sources'
# modification times and the clock), give the same bytes, and lintian says
# nothing of the package built under umask 0002. A difference is shown,
# with diffoscope where it is installed.

# The inner shells' scripts are written in single quotes: they expand their
# own arguments.
# shellcheck disable=SC2016
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
require git dpkg-deb lintian faketime

if ! git -C "$source_dir" rev-parse 2>/dev/null; then
  skip "$source_dir is not a git checkout, so it has no commit to build"
fi
set_up "reading the last commit's time" git -C "$source_dir" log -1 \
  --format=%ct
when="@$(<"$work/set-up.out") +0000"
cmake=${SORTDEMO_CMAKE:-cmake}
cpack=${SORTDEMO_CPACK:-cpack}

# with_umask MASK CMD...: runs CMD under that umask.
with_umask=(bash -c 'umask "$1" && shift && exec "$@"' with-umask)

# package NAME UMASK CMD...: clones the last commit into $work/NAME, then
# configures, builds and packages it there with the umask given, every
# step started through CMD (env settings, faketime); the package is left
# as $work/NAME.deb.
package() {
  local name=$1 mask=$2 source=$work/$1/sortdemo
  shift 2
  mkdir -p "$source"
  set_up "copying the sources for $name" bash -c 'git -C "$1" ls-files -z |
    tar -C "$1" --null -T - -cf - | tar -C "$2" -xf -' copy "$source_dir" \
    "$source"
  set_up "committing the sources for $name" env GIT_COMMITTER_DATE="$when" \
    GIT_AUTHOR_DATE="$when" GIT_AUTHOR_NAME=sortdemo \
    GIT_AUTHOR_EMAIL=dev@sortdemo.invalid GIT_COMMITTER_NAME=sortdemo \
    GIT_COMMITTER_EMAIL=dev@sortdemo.invalid bash -c 'cd "$1" &&
    git init --quiet && git add --all && git commit --quiet -m sources' \
    commit "$source"
  if [[ $name == later ]]; then
    set_up "moving the sources' times on" find "$source" -exec touch \
      -d '+2 hours' {} +
  fi
  set_up "configuring $name" "${with_umask[@]}" "$mask" "$@" "$cmake" \
    -S "$source" -B "$source/build" -DBUILD_TESTING=OFF
  set_up "building $name" "${with_umask[@]}" "$mask" "$@" "$cmake" --build \
    "$source/build"
  set_up "packaging $name" "${with_umask[@]}" "$mask" "$@" "$cpack" -G DEB \
    --config "$source/build/CPackConfig.cmake" -B "$source/build"
  packages=("$source"/build/sortdemo_*.deb)
  if [[ ! -f ${packages[0]} ]]; then
    set_up_failed "cpack made no sortdemo_*.deb for $name:" "$work/set-up.out"
  fi
  cp "${packages[0]}" "$work/$name.deb"
}

package first 0022 env -u SOURCE_DATE_EPOCH TZ=UTC LC_ALL=C
package later 0002 env -u SOURCE_DATE_EPOCH TZ=Pacific/Kiritimati \
  LC_ALL=C.UTF-8 faketime -f '+2h'

run cmp "$work/first.deb" "$work/later.deb"
claim_run same-bytes
if ((status == 0)); then
  echo "ok   same-bytes"
else
  fail_case same-bytes "the two packages differ:"
  if command -v diffoscope >/dev/null; then
    diffoscope "$work/first.deb" "$work/later.deb" || true
  else
    cat "$work/out"
    for deb in first later; do
      dpkg-deb --contents "$work/$deb.deb" >"$work/$deb.contents"
    done
    show_difference "contents" "$work/first.contents" "$work/later.contents"
  fi
fi

# lintian's tags go to standard output (as root it also warns, on standard
# error, that it runs as root).
run lintian "$work/later.deb"
claim_run lintian-quiet-under-umask-0002
if ((status != 0)) || [[ -s $work/out ]]; then
  fail_case lintian-quiet-under-umask-0002 "lintian exited with $status:"
  cat "$work/out"
else
  echo "ok   lintian-quiet-under-umask-0002"
fi

finish
