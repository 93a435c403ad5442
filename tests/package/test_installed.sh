#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Time limit: 60 s (its longest run seen on 2 cores: 1 s)
# The command that tests an installed sortdemo (scripts/test-installed.sh):
# against this tree's stripped install (the package's files) it passes;
# against installs broken one way each (a program whose report or errors
# are wrong, a manual page that does not render, main.o gone or not
# linkable) it fails, naming the check; with no prefix and no sortdemo
# on PATH, or a prefix without the program, it says so with status 2.

source "$(dirname "${BASH_SOURCE[0]}")/../lib/test-lib.sh"
source "$(dirname "${BASH_SOURCE[0]}")/../lib/lib-build.sh"
uses_build_tree
if ((${#emulator[@]} > 0)); then
  skip "the install's programs run here only through the tree's emulator, \
and the command runs the installed program itself"
fi
tester=$source_dir/scripts/test-installed.sh
: >"$work/empty"

set_up "installing stripped" env DESTDIR="$work/good" "$SORTDEMO_CMAKE" \
  --install "$SORTDEMO_BUILD_DIR" --config "$SORTDEMO_BUILD_TYPE" --prefix \
  /usr/local --strip
# tests_install CASE PREFIX: runs the command on PREFIX with this tree's
# compiler and flags, as a packager's test would.
tests_install() {
  run env CXX="$SORTDEMO_CXX_COMPILER" CXXFLAGS="$SORTDEMO_CXX_FLAGS" \
    PATH=/usr/bin:/bin bash "$tester" "$2"
}
tests_install good "$work/good/usr/local"
claim_run passes-on-the-install
if ((status != 0)) || ! grep -Fx "the sortdemo installed in \
$work/good/usr/local passed" "$work/out" >/dev/null; then
  fail_case passes-on-the-install "exited with $status:"
  cat "$work/out" "$work/err"
else
  echo "ok   passes-on-the-install"
fi

# Each row: the case, what breaks the install (run in its prefix, with the
# expected report as $2 and the object module's folder as $3), and the
# check that must fail.
documented_object_dir
while IFS='|' read -r name breaking check; do
  rm -rf "$work/broken"
  cp -a "$work/good" "$work/broken"
  set_up "breaking the install ($name)" bash -c "cd \"\$1\" && $breaking" \
    break "$work/broken/usr/local" "$expected_report" "$object_dir"
  tests_install "$name" "$work/broken/usr/local"
  claim_run "$name"
  if ((status != 1)) || ! grep "^FAIL $check: " "$work/out" >/dev/null; then
    fail_case "$name" "exited with $status, not 1 with 'FAIL $check':"
    cat "$work/out" "$work/err"
  else
    echo "ok   $name"
  fi
done <<'ROWS'
wrong-report|printf '#!/bin/sh\necho sorted\n' >bin/sortdemo|report
errors-unseen|printf '#!/bin/sh\ncat "%s"\n' "$2" >bin/sortdemo|full-disk
page-empty|gzip -9n </dev/null >share/man/man1/sortdemo.1.gz|manual-page
module-gone|rm "$3/main.o"|object-module
module-empty|: >"$3/main.o"|object-module
ROWS

mkdir -p "$work/no-program/bin"
run env PATH=/usr/bin:/bin bash "$tester" "$work/no-program"
expect prefix-without-program 2 "$work/empty" "sortdemo: $work/no-program\
/bin/sortdemo is not there"$'\n'
run env PATH="$work/no-program/bin" "$BASH" "$tester"
expect nothing-on-path 2 "$work/empty" "sortdemo: no sortdemo on PATH: name \
the prefix it is installed in (scripts/test-installed.sh PREFIX)"$'\n'

finish
