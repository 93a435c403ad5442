#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Package: the Debian package that cpack makes is named sortdemo and holds
# sortdemo, the main object module and the manual page, and the program in
# it writes the report.

source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
require dpkg-deb

set_up "making the package" "$SORTDEMO_CPACK" -G DEB -B "$work" \
  --config "$SORTDEMO_BUILD_DIR/CPackConfig.cmake"
packages=("$work"/sortdemo_*.deb)
if [[ ! -f ${packages[0]} ]]; then
  cat "$work/set-up.out"
  fail_case deb-package "cpack made no sortdemo_*.deb"
else
  set_up "reading the package's name" \
    dpkg-deb --field "${packages[0]}" Package
  package_name=$(<"$work/set-up.out")
  if [[ $package_name != sortdemo ]]; then
    fail_case deb-package "the package is named '$package_name'"
  fi
  set_up "unpacking the package" \
    dpkg-deb --extract "${packages[0]}" "$work/root"
  expect_installed deb-package "$work/root/usr"
fi

finish
