#!/usr/bin/env bash
# Shell scripts: every shell script of the repository passes shellcheck,
# with the project's .shellcheckrc. The build target shellcheck runs this
# script.

source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

shellcheck=${SORTDEMO_SHELLCHECK:-shellcheck}
require "$shellcheck" git
if ! git -C "$source_dir" rev-parse 2>/dev/null; then
  echo "skipped: $source_dir is not a git checkout, so its scripts are unknown"
  exit 77
fi

cd "$source_dir"
mapfile -t scripts < <(git ls-files '*.sh' .ci/run)
for script in "${scripts[@]}"; do
  if "$shellcheck" "$script" >"$work/findings"; then
    echo "ok   $script"
  else
    fail_case "$script" "shellcheck finds:"
    cat "$work/findings"
  fi
done

finish
