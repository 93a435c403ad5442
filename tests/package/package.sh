#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Time limit: 120 s (its longest run seen on 2 cores: 8.4 s, in asan-ubsan)
# Package: the Debian package that cpack makes is named sortdemo, holds
# sortdemo (stripped), the main object module (with its symbols, as it is
# meant for linking), the manual page, the copyright file and the
# changelog, and the program in it writes the report; the changelog holds
# CHANGELOG.md's entries item by item. lintian finds no error and no
# warning in it.

source "$(dirname "${BASH_SOURCE[0]}")/../lib/test-lib.sh"
source "$(dirname "${BASH_SOURCE[0]}")/../lib/lib-build.sh"
uses_build_tree
require dpkg-deb lintian nm

# dpkg-shlibdeps, which names the package's dependencies, reads a dynamic
# program's libraries from the packages of the program's architecture: a
# dynamic cross build is packaged only where the target's C++ runtime is
# installed through multiarch.
if [[ ${SORTDEMO_CROSSCOMPILING:-0} == 1 && $SORTDEMO_LINKAGE != static* ]]
then
  set_up "asking the compiler for its target" "$SORTDEMO_CXX_COMPILER" \
    "${target_arguments[@]}" -dumpmachine
  set_up "naming the target's architecture" dpkg-architecture \
    "--host-type=$(<"$work/set-up.out")" --query DEB_HOST_ARCH
  arch=$(<"$work/set-up.out")
  # shellcheck disable=SC2016 # a dpkg-query field, not a shell variable
  if [[ $(dpkg-query --show --showformat='${db:Status-Status}' \
    "libstdc++6:$arch" 2>/dev/null || true) != installed ]]; then
    skip "a dynamic cross build's package needs the target's libraries, and \
libstdc++6:$arch is not installed (dpkg --add-architecture $arch, then \
apt-get install libstdc++6:$arch)"
  fi
fi

set_up "making the package" "$SORTDEMO_CPACK" -G DEB -B "$work" \
  -C "$SORTDEMO_BUILD_TYPE" --config "$SORTDEMO_BUILD_DIR/CPackConfig.cmake"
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

documented_object_dir
set_up "listing the packaged object module's symbols" \
  nm --defined-only "$work/root/usr/$object_dir/main.o"
if awk '$3 == "main" { found = 1 } END { exit !found }' "$work/set-up.out"
then
  echo "ok   object-module-keeps-its-symbols"
else
  fail_case object-module-keeps-its-symbols \
    "the packaged main.o does not define main"
fi

# The package's changelog holds CHANGELOG.md's entries item by item, line
# by line: each side read here as "entry [VERSION]", "item TEXT" and
# "line TEXT" (an item's next line) lines, an entry with no item left out,
# as the package leaves it.
awk '/^## / { entered = 1; pending = $0 == "## Unreleased" ? "entry" : "entry " $2; next }
  !entered || /^$/ { next }
  pending != "" { print pending; pending = "" }
  /^- / { print "item " substr($0, 3); next }
  /^  / { print "line " substr($0, 3); next }
  { print "unread " $0 }' "$source_dir/CHANGELOG.md" >"$work/changelog.md.items"
set_up "reading the package's changelog" gzip -dc \
  "$work/root/usr/share/doc/sortdemo/changelog.gz"
awk '/^sortdemo \(/ { sub(/[()]/, "", $2); sub(/\)$/, "", $2)
    print $3 == "UNRELEASED;" ? "entry" : "entry " $2; next }
  /^$/ || /^ -- / { next }
  /^  \* / { print "item " substr($0, 5); next }
  /^    / { print "line " substr($0, 5); next }
  { print "unread " $0 }' "$work/set-up.out" >"$work/changelog.items"
run cmp "$work/changelog.md.items" "$work/changelog.items"
claim_run changelog-holds-every-item
if ((status == 0)) && [[ -s $work/changelog.items ]]; then
  echo "ok   changelog-holds-every-item"
else
  fail_case changelog-holds-every-item "the package's changelog is not \
CHANGELOG.md's entries:"
  show_difference "entries" "$work/changelog.md.items" "$work/changelog.items"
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
