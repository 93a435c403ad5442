#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Package: the Debian package that cpack makes is named sortdemo, holds
# sortdemo (stripped), the main object module (with its symbols, as it is
# meant for linking), the manual page, the copyright file and the
# changelog, and the program in it writes the report. lintian finds no
# error and no warning in it.

source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
uses_build_tree
require dpkg-deb lintian nm

set_up "making the package" "$SORTDEMO_CPACK" -G DEB -B "$work" \
  -C "$SORTDEMO_CONFIG" --config "$SORTDEMO_BUILD_DIR/CPackConfig.cmake"
packages=("$work"/sortdemo_*.deb)
if [[ ! -f ${packages[0]} ]]; then
  set_up_failed "cpack made no sortdemo_*.deb:" "$work/set-up.out"
fi
package=${packages[0]}

set_up "reading the package's name" dpkg-deb --field "$package" Package
package_name=$(<"$work/set-up.out")
if [[ $package_name == sortdemo ]]; then
  echo "ok   named-sortdemo"
else
  fail_case named-sortdemo "the package is named '$package_name'"
fi

set_up "unpacking the package" dpkg-deb --extract "$package" "$work/root"
expect_installed deb-package "$work/root/usr"

set_up "listing the packaged object module's symbols" \
  nm --defined-only "$work/root/usr/$SORTDEMO_INSTALL_OBJECT_DIR/main.o"
if awk '$3 == "main" { found = 1 } END { exit !found }' "$work/set-up.out"
then
  echo "ok   object-module-keeps-its-symbols"
else
  fail_case object-module-keeps-its-symbols \
    "the packaged main.o does not define main"
fi

# lintian's verdict: a line a tag, "E:" for an error and "W:" for a warning.
# Its exit status alone would pass warnings.
run lintian "$package"
claim_run lintian-accepts
grep -E '^[EW]: ' "$work/out" >"$work/findings" || true
if [[ -s $work/findings ]]; then
  fail_case lintian-accepts "lintian finds errors or warnings:"
  cat "$work/findings"
elif ((status != 0)); then
  fail_case lintian-accepts "lintian exited with status $status:"
  cat "$work/out" "$work/err"
else
  echo "ok   lintian-accepts"
fi

finish
