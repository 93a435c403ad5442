#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Time limit: 240 s (its longest run seen on 2 cores: 30 s)
# Hardening: BUILDING.md's block for a distribution's build, typed in a copy
# of the sources (but for its ctest line, which runs this suite), gives a
# program that hardening-check (devscripts) finds position-independent,
# stack-protected, fortified, with read-only relocations and immediate
# binding, as BUILDING says. (Its other checks depend on the release's
# dpkg-buildflags: Debian 12's adds no control-flow protection.)

source "$(dirname "${BASH_SOURCE[0]}")/../lib/test-lib.sh"
source "$(dirname "${BASH_SOURCE[0]}")/../lib/lib-sources.sh"
require dpkg-buildflags hardening-check
tracked_files .
copy_tracked_files "$work/src"

# BUILDING's block of a distribution's build, less its ctest line.
document_block distribution-build BUILDING.md
grep -v '^ctest ' "$work/block-distribution-build" >"$work/distro.sh" || true
if ! grep -F dpkg-buildflags "$work/distro.sh" >/dev/null; then
  set_up_failed "BUILDING.md's distribution-build block runs no dpkg-buildflags"
fi
# shellcheck disable=SC2016 # the inner shell expands its own arguments
set_up "typing BUILDING's block for a distribution's build" env \
  PATH="$(dirname "$SORTDEMO_CMAKE"):$PATH" bash -c 'cd "$1" && set -e &&
    source "$2"' distro "$work/src" "$work/distro.sh"
program=$work/src/build/root/usr/bin/sortdemo
if [[ ! -x $program ]]; then
  set_up_failed "the block installed no $program"
fi

run hardening-check "$program"
for check in "Position Independent Executable" "Stack protected" \
  "Fortify Source functions" "Read-only relocations" "Immediate binding"; do
  if grep -q "^ $check: yes" "$work/out"; then
    echo "ok   $check"
  else
    fail_case "$check" "hardening-check does not say yes:"
    cat "$work/out"
  fi
done

finish
