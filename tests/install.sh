#!/usr/bin/env bash
# Install and package: the install step and the Debian package each put
# sortdemo, the main object module and the manual page in place, and the
# program they put there writes the report.
#
# usage: install.sh BUILD_DIR CMAKE CPACK OBJECT_DIR EXPECTED_REPORT
#   OBJECT_DIR  where the object module goes, relative to the prefix

source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

build=$1
cmake=$2
cpack=$3
object_dir=$4
report=$5
nothing=""

# installed CASE ROOT: checks the files under the prefix ROOT and runs the
# program found there.
installed() {
  local name=$1 root=$2 file
  for file in bin/sortdemo "$object_dir/main.o" share/man/man1/sortdemo.1; do
    if [[ ! -f $root/$file ]]; then
      fail_case "$name" "$file is missing"
    fi
  done
  if [[ -x $root/bin/sortdemo ]]; then
    run "$root/bin/sortdemo"
    expect "$name" 0 "$report" "$nothing"
  fi
}

"$cmake" --install "$build" --prefix "$work/prefix" >"$work/install.log"
installed install-prefix "$work/prefix"

(cd "$work" && "$cpack" -G DEB --config "$build/CPackConfig.cmake") \
  >"$work/cpack.log"
packages=("$work"/sortdemo_*.deb)
if [[ ! -f ${packages[0]} ]]; then
  cat "$work/cpack.log"
  fail_case deb-package "cpack made no sortdemo_*.deb"
else
  dpkg-deb --extract "${packages[0]}" "$work/root"
  if [[ $(dpkg-deb --field "${packages[0]}" Package) != sortdemo ]]; then
    fail_case deb-package "the package is not named sortdemo"
  fi
  installed deb-package "$work/root/usr"
fi

finish
