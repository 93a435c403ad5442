# shellcheck shell=bash
# SPDX-License-Identifier: MIT
# The repository's own files for the tests that check or copy them: the
# files that git (or MANIFEST) lists, a copy of them, a commit of a copy,
# one named code block of a document. Sourced after test-lib.sh.
# The framework's variables ($work, $source_dir and the rest) are set by
# test-lib.sh, which is sourced first.
# shellcheck disable=SC2154

# tracked_files PATTERN...: puts the repository's files that match a
# pattern (as git reads one: a path, a directory, or a glob whose * also
# matches /) in the array $tracked, and their modes in the associative
# array $tracked_mode: the files git tracks, or where git does not list
# the source tree (a release tarball, a tree inside another repository, a
# checkout that git refuses, such as another user's), those of MANIFEST,
# as packaging/source-tarball.sh --list gives either. It ends the test as
# skipped where there is neither, saying why, and as failed where no file
# matches, as nothing would be checked.
tracked_files() {
  (($# > 0)) || misused "tracked_files PATTERN..."
  local mode path pattern
  tracked=()
  # shellcheck disable=SC2034 # read by the scripts that call this
  declare -gA tracked_mode=()
  if ! bash "$source_dir/packaging/source-tarball.sh" --list "$source_dir" \
    >"$work/listed-files" 2>"$work/listed-files.err"; then
    skip "the repository's files cannot be listed: \
$(sed -n 1p "$work/listed-files.err")"
  fi
  while read -r mode path; do
    for pattern in "$@"; do
      # shellcheck disable=SC2053 # the pattern is a glob on purpose
      if [[ $pattern == . || $path == "$pattern" ||
        $path == "$pattern"/* || $path == $pattern ]]; then
        tracked+=("$path")
        # shellcheck disable=SC2034
        tracked_mode[$path]=$mode
        break
      fi
    done
  done <"$work/listed-files"
  if ((${#tracked[@]} == 0)); then
    set_up_failed "no tracked file matches $*"
  fi
}

# document_block NAME DOCUMENT...: puts the text of the one code block
# that the documents (paths in the source tree) name NAME in the file
# $work/block-NAME (each / of a saved file's NAME as -), read as every
# script reads a document's block (maint/command-blocks.sh --print); a
# document without it, or with two, fails the test.
document_block() {
  (($# > 1)) || misused "document_block NAME DOCUMENT..."
  local name=$1 documents=() document
  shift
  for document in "$@"; do
    documents+=("$source_dir/$document")
  done
  set_up "reading the block '$name' of $*" bash \
    "$source_dir/maint/command-blocks.sh" --print "$name" "${documents[@]}"
  cp "$work/set-up.out" "$work/block-${name//\//-}"
}

# copy_tracked_files DIR: puts the files that tracked_files listed last, as
# they are in the work tree, in the new directory DIR, writable by their
# owner whatever their modes in a read-only checkout, as a test's copy is
# changed and built in.
copy_tracked_files() {
  (($# == 1)) || misused "copy_tracked_files DIR"
  mkdir -p "$1"
  printf '%s\0' "${tracked[@]}" >"$work/tracked"
  # shellcheck disable=SC2016 # the inner shell expands its own arguments
  set_up "copying the sources to $1" bash -c 'tar -C "$1" --null -T "$2" \
    -cf - | tar -C "$3" -xf - && chmod -R u+w "$3"' copy "$source_dir" \
    "$work/tracked" "$1"
}

# commit_all DIR WHEN: makes DIR a git repository of everything in it,
# committed at the time WHEN (git's "@SECONDS +0000") by an author of the
# test's own, who also commits there after.
commit_all() {
  (($# == 2)) || misused "commit_all DIR WHEN"
  # shellcheck disable=SC2016 # the inner shell expands its own arguments
  set_up "committing $1" env GIT_COMMITTER_DATE="$2" GIT_AUTHOR_DATE="$2" \
    bash -c 'cd "$1" && git init --quiet && git add --all &&
    git config user.name sortdemo &&
    git config user.email dev@sortdemo.invalid &&
    git commit --quiet -m sources' commit "$1"
}

# check_tracked_files CHECK FAILURE PATTERN...: runs the command CHECK FILE,
# in the source tree, on each tracked file that matches a pattern (as
# tracked_files lists them); the file passes where it exits 0, and
# otherwise fails with FAILURE and what CHECK wrote.
check_tracked_files() {
  (($# > 2)) || misused "check_tracked_files CHECK FAILURE PATTERN..."
  local check=$1 failure=$2 file
  shift 2
  tracked_files "$@"
  for file in "${tracked[@]}"; do
    if (cd "$source_dir" && "$check" "$file") >"$work/findings" 2>&1; then
      echo "ok   $file"
    else
      fail_case "$file" "$failure:"
      head -n 40 "$work/findings"
    fi
  done
}
