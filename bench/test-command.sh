#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# What the test command costs a maintainer, cold and again: runs
# scripts/test.sh twice on a clean clone of HEAD, the first time with an
# empty compiler cache and no trees (its own SORTDEMO_BUILD_PREFIX and
# CCACHE_DIR), the second with nothing changed, and prints each run's wall
# time, its closing line and the second's share of the first. A second run
# rebuilds nothing: it configures the trees again rather than anew (so
# nothing unchanged recompiles) and takes the tests' own compiles from the
# cache, so that it costs the tests' own run, about 60 % of the first. Wall
# time is this benchmark's figure, as the cost it reports is a person's
# wait; the figures in HACKING.md are from `taskset -c 0,1`, as a 2-core
# machine has it. Not part of the test command; it installs what the test
# command installs.
#
# usage: bench/test-command.sh [CONFIGURATION...]

set -euo pipefail
{
cd "$(dirname "${BASH_SOURCE[0]}")/.."
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
git clone --quiet . "$work/sortdemo"
export SORTDEMO_BUILD_PREFIX=$work/trees CCACHE_DIR=$work/ccache
mkdir -p "$SORTDEMO_BUILD_PREFIX"
times=()
for run in first second; do
  started=$(date +%s)
  status=0
  "$work/sortdemo/scripts/test.sh" "$@" </dev/null >"$work/$run.log" 2>&1 ||
    status=$?
  times+=($(($(date +%s) - started)))
  echo "$run run: ${times[-1]} s, exit $status: $(tail -n 1 "$work/$run.log")"
done
echo "second run: $((100 * times[1] / (times[0] > 0 ? times[0] : 1)))% of" \
  "the first's time"
}
