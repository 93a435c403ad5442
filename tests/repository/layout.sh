#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Time limit: 60 s (its longest run seen on 2 cores: 0.3 s)
# Layout: HACKING.md's Layout table and the tree, each held to the other.
# Every path that a row's first cell names (a file, or a folder ending in
# /; a name without a / is in the folder of the path before it in the
# cell) is in the repository, and every file that the repository tracks is
# a row's, or in a row's folder. What scripts/ and maint/ hold is run
# (mode 0755), what lib/ and data/ hold is sourced or read (0644), with
# git's modes (or MANIFEST's, from a release tarball). Every repository
# file that a Markdown document names is there.

source "$(dirname "${BASH_SOURCE[0]}")/../lib/test-lib.sh"
source "$(dirname "${BASH_SOURCE[0]}")/../lib/lib-sources.sh"
tracked_files .

# The first cells' paths, one a line.
awk '/^## Layout$/ { inside = 1; next }
  inside && /^## / { exit }
  inside && /^\| `/ {
    cell = $0
    sub(/^\| /, "", cell)
    sub(/ \|.*$/, "", cell)
    count = split(cell, items, /, /)
    folder = ""
    for (i = 1; i <= count; i++) {
      path = items[i]
      gsub(/`/, "", path)
      if (path !~ /\//) path = folder path
      else { folder = path; sub(/[^\/]*$/, "", folder) }
      print path
    }
  }' "$source_dir/HACKING.md" >"$work/listed"
[[ -s $work/listed ]] || set_up_failed "HACKING.md has no Layout table"

run true
claim_run layout-paths-exist
while IFS= read -r path; do
  if [[ $path == */ && ! -d $source_dir/$path ]] ||
    [[ $path != */ && ! -f $source_dir/$path ]]; then
    fail_case layout-paths-exist "HACKING.md's Layout table names $path, \
which is not in the repository"
  fi
done <"$work/listed"
((failures > 0)) || echo "ok   layout-paths-exist"

before=$failures
run true
claim_run layout-holds-every-file
for file in "${tracked[@]}"; do
  covered=false
  while IFS= read -r path; do
    if [[ $file == "$path" || ($path == */ && $file == "$path"*) ]]; then
      covered=true
      break
    fi
  done <"$work/listed"
  if ! $covered; then
    fail_case layout-holds-every-file "$file is in no row of HACKING.md's \
Layout table"
  fi
done
((failures > before)) || echo "ok   layout-holds-every-file"

before=$failures
run true
claim_run layout-runs-and-sources
while read -r mode path; do
  case $mode:$path in
  0755:scripts/* | 0755:maint/* | 0644:lib/* | 0644:data/*) ;;
  *:scripts/* | *:maint/*)
    fail_case layout-runs-and-sources "$path, in a folder of what is run, \
has the mode $mode, not 0755"
    ;;
  *:lib/* | *:data/*)
    fail_case layout-runs-and-sources "$path, in a folder of what is \
sourced or read, has the mode $mode, not 0644"
    ;;
  esac
done < <(for file in "${tracked[@]}"; do
  echo "${tracked_mode[$file]} $file"
done)
((failures > before)) || echo "ok   layout-runs-and-sources"

# The repository's files that the documents name, as a user or maintainer
# would follow them: a path under one of the tree's folders, relative to
# the root or to the document's own folder, must be there. CHANGELOG.md's
# released entries are history and keep the paths of their day; its head
# and what is unreleased describe the tree as it is. A path with a
# placeholder in capitals (tests/GROUP/NAME.sh) names no one file.
before=$failures
run true
claim_run documents-name-real-paths
for document in "${tracked[@]}"; do
  [[ $document == *.md ]] || continue
  awk -v document="$document" '
    document == "CHANGELOG.md" && /^## [0-9]/ { exit }
    {
      line = $0
      while (match(line, /(^|[^A-Za-z0-9_.\/-])(bench|cmake|data|lib|maint|man|packaging|scripts|tests)\/[A-Za-z0-9_.\/-]*\.(awk|cmake|cpp|in|json|md|sh|txt)([^A-Za-z0-9_.\/-]|$)/)) {
        path = substr(line, RSTART, RLENGTH)
        line = substr(line, RSTART + RLENGTH - 1)
        sub(/^[^a-z]/, "", path)
        sub(/[^A-Za-z0-9_]$/, "", path)
        if (path !~ /\/[A-Z]+[\/.]/) print NR "\t" path
      }
    }' "$source_dir/$document" >"$work/named"
  while IFS=$'\t' read -r line path; do
    if [[ ! -f $source_dir/$path && ! -f $source_dir/${document%/*}/$path ]]; then
      fail_case documents-name-real-paths "$document line $line names \
$path, which is not in the repository"
    fi
  done <"$work/named"
done
((failures > before)) || echo "ok   documents-name-real-paths"

finish
