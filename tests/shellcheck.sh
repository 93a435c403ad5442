#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Shell scripts: every shell script of the repository passes shellcheck,
# with the project's .shellcheckrc. The build target shellcheck runs this
# script.

source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

shellcheck=${SORTDEMO_SHELLCHECK:-shellcheck}
require "$shellcheck"
tracked_files '*.sh' .ci/run

cd "$source_dir"
for script in "${tracked[@]}"; do
  if "$shellcheck" "$script" >"$work/findings"; then
    echo "ok   $script"
  else
    fail_case "$script" "shellcheck finds:"
    cat "$work/findings"
  fi
done

finish
