#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Time limit: 240 s (its longest run seen on 2 cores: 15.4 s)
# Shell scripts: every shell script of the repository passes shellcheck,
# with the project's .shellcheckrc. The build target shellcheck runs this
# script.

source "$(dirname "${BASH_SOURCE[0]}")/../lib/test-lib.sh"
source "$(dirname "${BASH_SOURCE[0]}")/../lib/lib-sources.sh"

shellcheck=${SORTDEMO_SHELLCHECK:-shellcheck}
require "$shellcheck"
check_tracked_files "$shellcheck" "shellcheck finds" '*.sh' .ci/run

finish
