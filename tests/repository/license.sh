#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Time limit: 60 s (its longest run seen on 2 cores: 0.4 s)
# License: every source and script of the repository names its license in
# an SPDX-License-Identifier: MIT line among its first three lines (after a
# #! line or a shellcheck directive), and LICENSE holds the MIT license.

source "$(dirname "${BASH_SOURCE[0]}")/../lib/test-lib.sh"
source "$(dirname "${BASH_SOURCE[0]}")/../lib/lib-sources.sh"

# names_license FILE: whether FILE's first three lines name the license.
# shellcheck disable=SC2317,SC2329 # called through check_tracked_files
names_license() {
  sed -n '1,3p' "$1" >"$work/head"
  grep -q 'SPDX-License-Identifier: MIT' "$work/head" || {
    cat "$work/head"
    return 1
  }
}

check_tracked_files names_license "names no license in its first three \
lines" '*.c' '*.cpp' '*.cu' '*.h' '*.sh' '*.cmake' '*CMakeLists.txt' '*.in' \
  .ci/run

cd "$source_dir"
if grep -qx 'MIT License' LICENSE &&
  grep -q '^Copyright (c) [0-9]* the sortdemo developers$' LICENSE; then
  echo "ok   LICENSE"
else
  fail_case LICENSE "LICENSE is not the MIT license of the sortdemo developers"
fi

finish
