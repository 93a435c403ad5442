#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Time limit: 240 s (its longest run seen on 2 cores: 20 s)
# Build prefix: with SORTDEMO_BUILD_PREFIX set, scripts/run.sh, as the
# README has it, builds and runs the program from a checkout that is
# read-only (a copy of the tracked files: for root, whom no mode stops,
# mounted read-only in a private mount namespace; for another user, made
# read-only by its modes), with the tree in the checkout's real path below
# the prefix, as lib/build-tree.sh says. Where what run.sh installs is
# missing, the test skips, naming it, rather than install it.

source "$(dirname "${BASH_SOURCE[0]}")/../lib/test-lib.sh"
source "$(dirname "${BASH_SOURCE[0]}")/../lib/lib-sources.sh"
tracked_files .
checkout=$work/checkout
copy_tracked_files "$checkout"
if ! "$checkout/scripts/install-deps.sh" --no-install build \
  >"$work/deps.out" 2>&1; then
  skip "what scripts/run.sh installs is missing: $(tail -n 1 "$work/deps.out")"
fi
if ((EUID == 0)); then
  require unshare
  if ! unshare --mount true 2>/dev/null; then
    skip "this machine cannot make a private mount namespace"
  fi
  # shellcheck disable=SC2016 # the inner shell expands its own arguments
  read_only=(unshare --mount bash -c 'mount --bind "$1" "$1" &&
    mount -o remount,bind,ro "$1" && shift && exec "$@"' read-only
    "$checkout")
else
  set_up "making the checkout read-only" chmod -R a-w "$checkout"
  read_only=()
fi

prefix=$work/prefix
mkdir -p "$prefix"
# shellcheck disable=SC2016 # the inner shell expands its own arguments
run "${read_only[@]}" bash -c '
  if touch "$1/probe" 2>/dev/null; then
    echo "the checkout stayed writable" >&2
    exit 3
  fi
  cd "$1" && SORTDEMO_BUILD_PREFIX=$2 exec scripts/run.sh' run "$checkout" \
  "$prefix"
chmod -R u+w "$checkout"
if ((status == 3)); then
  set_up_failed "could not make the checkout read-only:" "$work/err"
fi
tree=$prefix$(cd "$checkout" && pwd -P)/build/default
if ((status != 0)); then
  fail_case run-from-a-read-only-checkout "scripts/run.sh exited with \
$status:"
  tail -n 20 "$work/err"
elif [[ ! -f $tree/build-facts.txt ]]; then
  fail_case run-from-a-read-only-checkout "no tree at $tree"
else
  echo "ok   run-from-a-read-only-checkout"
fi

# What run.sh printed ends with the report, from the program in that tree.
tail -c "$(wc -c <"$expected_report")" "$work/out" >"$work/report"
if cmp -s "$expected_report" "$work/report"; then
  echo "ok   run-writes-the-report"
else
  fail_case run-writes-the-report "scripts/run.sh's output does not end \
with the report:"
  show_difference "report" "$expected_report" "$work/report"
fi

finish
