#!/usr/bin/env bash
# Package: the Debian package that cpack makes is named sortdemo and holds
# sortdemo, the main object module and the manual page, and the program in
# it writes the report.

source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
require dpkg-deb

(cd "$work" && "$SORTDEMO_CPACK" -G DEB \
  --config "$SORTDEMO_BUILD_DIR/CPackConfig.cmake") >"$work/cpack.log"
packages=("$work"/sortdemo_*.deb)
if [[ ! -f ${packages[0]} ]]; then
  cat "$work/cpack.log"
  fail_case deb-package "cpack made no sortdemo_*.deb"
else
  dpkg-deb --extract "${packages[0]}" "$work/root"
  if [[ $(dpkg-deb --field "${packages[0]}" Package) != sortdemo ]]; then
    fail_case deb-package "the package is not named sortdemo"
  fi
  expect_installed deb-package "$work/root/usr"
fi

finish
