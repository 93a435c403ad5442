#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# License: every source and script of the repository names its license in
# an SPDX-License-Identifier: MIT line among its first three lines (after a
# #! line or a shellcheck directive), and LICENSE holds the MIT license.

source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

tracked_files '*.c' '*.cpp' '*.cu' '*.h' '*.sh' '*.cmake' '*CMakeLists.txt' \
  '*.in' .ci/run

cd "$source_dir"
for file in "${tracked[@]}"; do
  if sed -n '1,3p' "$file" >"$work/head" &&
    grep -q 'SPDX-License-Identifier: MIT' "$work/head"; then
    echo "ok   $file"
  else
    fail_case "$file" "names no license in its first three lines:"
    cat "$work/head"
  fi
done

if grep -qx 'MIT License' LICENSE &&
  grep -q '^Copyright (c) [0-9]* the sortdemo developers$' LICENSE; then
  echo "ok   LICENSE"
else
  fail_case LICENSE "LICENSE is not the MIT license of the sortdemo developers"
fi

finish
