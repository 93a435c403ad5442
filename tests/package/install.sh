#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Time limit: 60 s (its longest run seen on 2 cores: 1.3 s, in memcheck)
# Install: the install step puts sortdemo, the main object module and the
# manual page in place under the prefix, and the program it puts there
# writes the report. A stripped install (--strip) strips the program whole
# and the object module of its debug sections alone (object_module links
# it); where the strip fails, the install and the package fail, saying so.

source "$(dirname "${BASH_SOURCE[0]}")/../lib/test-lib.sh"
source "$(dirname "${BASH_SOURCE[0]}")/../lib/lib-build.sh"
uses_build_tree

# Staged installs (DESTDIR), as a package stages them: an install of the
# tree elsewhere is refused while its last one is in place, and other
# tests install this tree at the same time.
set_up "installing into a temporary prefix" env DESTDIR="$work/prefix" \
  "$SORTDEMO_CMAKE" --install "$SORTDEMO_BUILD_DIR" --config \
  "$SORTDEMO_BUILD_TYPE" --prefix /usr/local
expect_installed install-prefix "$work/prefix/usr/local"

set_up "installing stripped" env DESTDIR="$work/stripped" "$SORTDEMO_CMAKE" \
  --install "$SORTDEMO_BUILD_DIR" --config "$SORTDEMO_BUILD_TYPE" --prefix \
  /usr/local --strip
expect_installed install-stripped "$work/stripped/usr/local"
# sections_of FILE: the names of the sections of FILE, one a line.
sections_of() {
  set_up "reading the sections of $1" readelf --section-headers --wide "$1"
  sed -n 's/^ *\[ *[0-9]*\] \([^ ]*\) .*/\1/p' "$work/set-up.out"
}
documented_object_dir
#           case                        file                                      sections it must lack
for row in "program-stripped|bin/sortdemo|^\.(symtab|debug_.*)$" \
  "object-module-without-debug|$object_dir/main.o|^\.debug_"; do
  IFS='|' read -r name file unwanted <<<"$row"
  run grep -E "$unwanted" <(sections_of "$work/stripped/usr/local/$file")
  claim_run "$name"
  if [[ -s $work/out ]]; then
    fail_case "$name" "$file has the sections $(tr '\n' ' ' <"$work/out")"
  else
    echo "ok   $name"
  fi
done
# A strip that fails: a stand-in that says so and exits 1, given to a tree
# of the test's own that builds the program alone.
printf '%s\n' '#!/bin/sh' 'echo "strip: cannot strip $*" >&2' 'exit 1' \
  >"$work/strip"
chmod +x "$work/strip"
configure failing-strip -- -DBUILD_TESTING=OFF -DCMAKE_STRIP="$work/strip"
if ((status != 0)); then
  set_up_failed "configuring a tree with a failing strip:" "$work/out" \
    "$work/err"
fi
set_up "building that tree" "$SORTDEMO_CMAKE" --build "$work/failing-strip" \
  --target sortdemo main_object documents
run "$SORTDEMO_CMAKE" --install "$work/failing-strip" --prefix \
  "$work/not-stripped" --strip
expect_message failing-strip-fails-the-install 1 "sortdemo: \
'$work/strip --strip-all' failed on $work/not-stripped/bin/sortdemo: \
1: strip: cannot strip --strip-all $work/not-stripped/bin/sortdemo"
run "$SORTDEMO_CPACK" -G DEB -B "$work/failing-package" --config \
  "$work/failing-strip/CPackConfig.cmake"
claim_run failing-strip-fails-the-package
if ((status == 0)); then
  fail_case failing-strip-fails-the-package "cpack exited with status 0:"
  cat "$work/out"
else
  echo "ok   failing-strip-fails-the-package"
fi

finish
