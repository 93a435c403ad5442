#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Tests an installed sortdemo, as its user has it or a distribution's
# autopkgtest: the program writes the report byte for byte; a full disk,
# a closed standard output and a reader gone each give one line on standard
# error and status 1; the manual page renders without a warning and names
# the program; the object module links, with the C++ compiler, into the
# README's own program (around.cpp), which runs the module's main; and
# where a Debian package sortdemo installed the program, each of the
# package's files is in place, unchanged (dpkg --verify), with Debian's
# modes. It needs the install, bash and a C++ compiler (CXX, or c++, with
# CXXFLAGS, such as a sanitized build's module needs), and
# reads from this source tree only the expected report and the README's
# example; it builds nothing of the project's.
#
# usage: scripts/test-installed.sh [PREFIX]
#   PREFIX   where sortdemo is installed (PREFIX/bin/sortdemo); by default
#            the prefix of the sortdemo on PATH
# Exits 0 where every check passed, 1 where one failed, 2 where there is
# no installed sortdemo to test.

set -euo pipefail
if (($# > 1)) || [[ ${1:-} == -* ]]; then
  echo "usage: scripts/test-installed.sh [PREFIX]" >&2
  exit 2
fi
if (($# == 1)); then
  prefix=$1
elif program=$(command -v sortdemo); then
  prefix=$(dirname "$(dirname "$program")")
else
  echo "sortdemo: no sortdemo on PATH: name the prefix it is installed in" \
    "(scripts/test-installed.sh PREFIX)" >&2
  exit 2
fi
if [[ ! -e $prefix/bin/sortdemo ]]; then
  echo "sortdemo: $prefix/bin/sortdemo is not there" >&2
  exit 2
fi
prefix=$(cd "$prefix" && pwd)
cxx=${CXX:-c++}
read -ra cxxflags <<<"${CXXFLAGS:-}" # before the framework unsets it
# The tests' own framework: checks, the expected report, their verdicts.
unset SORTDEMO_BUILD_DIR SORTDEMO_BUILD_FACTS
source "$(dirname "${BASH_SOURCE[0]}")/../tests/lib/test-lib.sh"
source "$(dirname "${BASH_SOURCE[0]}")/../tests/lib/lib-sources.sh"
echo "testing the sortdemo installed in $prefix"
program=$prefix/bin/sortdemo
: >"$work/empty"

run "$program"
expect report 0 "$expected_report" "$nothing"

# Each way the report cannot be written: standard error's one line,
# status 1, and on standard output no more than a prefix of the report.
run_to /dev/full "$program"
expect full-disk 1 "$work/empty" "sortdemo: write error: No space left \
on device"$'\n'
run_to closed "$program"
expect closed-output 1 "$work/empty" "sortdemo: write error: Bad file \
descriptor"$'\n'
# A reader gone before the program starts, with SIGPIPE ignored as a
# shell may leave it: a descriptor that holds both ends of a pipe keeps
# the opening of the writing end from blocking, and is closed after.
mkfifo "$work/pipe"
exec {both}<>"$work/pipe"
exec {broken_pipe}>"$work/pipe"
exec {both}<&-
run_to "fd:$broken_pipe" env --ignore-signal=PIPE "$program"
expect reader-gone 1 "$work/empty" "sortdemo: write error: Broken pipe"$'\n'
exec {broken_pipe}>&-

# The manual page: rendered by man without a warning, its NAME line.
page=$prefix/share/man/man1/sortdemo.1.gz
if ! command -v man >/dev/null; then
  skip_cases manual-page "man is not installed"
else
  run env MANWIDTH=80 man --warnings -l "$page"
  claim_run manual-page
  if ((status != 0)) || [[ -s $work/err ]]; then
    fail_case manual-page "man -l $page exited with $status:"
    cat "$work/err"
  elif ! awk 'prev == "NAME" && /^ +sortdemo - / { found = 1 }
      { prev = $1 } END { exit !found }' "$work/out"; then
    fail_case manual-page "$page has no NAME line 'sortdemo - ...'"
  else
    echo "ok   manual-page"
  fi
fi

# The object module: in lib/sortdemo, or lib/MULTIARCH/sortdemo, linked
# into the README's around.cpp by the README's command.
modules=()
for module in "$prefix"/lib/sortdemo/main.o "$prefix"/lib/*/sortdemo/main.o; do
  [[ -f $module ]] && modules+=("$module")
done
if ((${#modules[@]} != 1)); then
  run true
  claim_run object-module
  fail_case object-module "$prefix holds ${#modules[@]} main.o in \
lib/sortdemo or lib/*/sortdemo, not one: ${modules[*]}"
elif ! command -v "$cxx" >/dev/null; then
  skip_cases object-module "the C++ compiler $cxx is not installed"
elif readelf --section-headers "${modules[0]}" 2>/dev/null |
  grep -F .nv_fatbin >/dev/null; then
  skip_cases object-module "${modules[0]} is CUDA-compiled: it links with \
the CUDA runtime, as the README shows"
else
  document_block around.cpp README.md
  cp "$work/block-around.cpp" "$work/around.cpp"
  run "$cxx" "${cxxflags[@]}" -o "$work/around" "$work/around.cpp" \
    "${modules[0]}" -Wl,--wrap=main
  claim_run object-module
  if ((status != 0)); then
    fail_case object-module "$cxx cannot link ${modules[0]}:"
    cat "$work/err"
  else
    run "$work/around"
    expect object-module 0 "$expected_report" "sortdemo's main returned 0
"
  fi
fi

# The package's files, where a package installed this program.
if ! command -v dpkg-query >/dev/null ||
  ! dpkg-query --search "$program" >"$work/owner" 2>/dev/null ||
  [[ $(<"$work/owner") != "sortdemo: $program" ]]; then
  skip_cases package-files "no Debian package sortdemo installed $program"
else
  run dpkg --verify sortdemo
  expect package-unchanged 0 "$work/empty" ""
  set_up "listing the package's files" dpkg-query --listfiles sortdemo
  run true
  claim_run package-files
  while IFS= read -r file; do
    [[ -z $file || $file == /. ]] && continue
    want=0644
    if [[ -d $file && ! -L $file ]]; then
      want=0755
    elif [[ $file == */bin/* ]]; then
      want=0755
    fi
    if [[ ! -e $file ]]; then
      fail_case package-files "$file is missing"
    elif mode=$(stat --format=%04a -- "$file") && [[ $mode != "$want" ]]; then
      fail_case package-files "$file has the mode $mode, expected $want"
    fi
  done <"$work/set-up.out"
  if ! grep -Fx "$program" "$work/set-up.out" >/dev/null; then
    fail_case package-files "the package lists no $program"
  fi
  ((failures > 0)) || echo "ok   package-files"
fi

if ((failures == 0)); then
  echo "the sortdemo installed in $prefix passed"
fi
finish
