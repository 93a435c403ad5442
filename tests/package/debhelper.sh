#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Time limit: 600 s (its longest run seen on 2 cores: 90 s)
# BUILDING's debhelper recipe, built as a packager copies it: the files
# its blocks save (debian/control, debian/rules, debian/tests/control),
# with a changelog of the test's own and the lines of its build block.
# The package holds main.o without debug sections (and keeps them with
# nostrip), upstream's copyright, changelog.Debian.gz and CHANGELOG.md as
# changelog.gz, as BUILDING says; the autopkgtest's command passes on the
# package's files; and where the arm64 cross toolchain is installed, the
# cross build without tests (-Pcross,nocheck) gives an arm64 package with
# a stripped main.o too. The builds run no tests of their own
# (DEB_BUILD_OPTIONS=nocheck): the suite they would run is this one.

# The inner shells' scripts are written in single quotes: they expand their
# own arguments.
# shellcheck disable=SC2016
source "$(dirname "${BASH_SOURCE[0]}")/../lib/test-lib.sh"
source "$(dirname "${BASH_SOURCE[0]}")/../lib/lib-sources.sh"
require dpkg-buildpackage dh readelf gzip
tracked_files .
unset DEB_BUILD_OPTIONS DEB_BUILD_PROFILES

set_up "reading CHANGELOG.md" awk -v mode=facts -f \
  "$source_dir/lib/changelog.awk" "$source_dir/CHANGELOG.md"
release=$(sed -n 's/^release=//p' "$work/set-up.out")
src=$work/build/sortdemo-$release
copy_tracked_files "$src"

# The recipe's files, saved as BUILDING's blocks are.
set_up "writing BUILDING's files" "$source_dir/maint/command-blocks.sh" \
  --files-only "$source_dir/BUILDING.md"
cp "$work/set-up.out" "$work/files.sh"
set_up "saving BUILDING's files" bash -c 'cd "$1" && bash "$2"' save "$src" \
  "$work/files.sh"
for file in debian/control debian/rules debian/tests/control; do
  [[ -s $src/$file ]] || set_up_failed "BUILDING.md saves no $file"
done
cat >"$src/debian/changelog" <<CHANGELOG
sortdemo ($release-1) unstable; urgency=medium

  * Built by the test debhelper.

 -- sortdemo packagers <packagers@sortdemo.invalid>  Fri, 01 Jan 2027 00:00:00 +0000
CHANGELOG

# The build block's lines, which the builds below run as it has them.
build_lines=("cp packaging/copyright debian/copyright"
  "chmod +x debian/rules" "dpkg-buildpackage -us -uc -b"
  "DEB_BUILD_OPTIONS=nocheck dpkg-buildpackage -us -uc -b -aarm64 -Pcross,nocheck")
document_block debhelper-build BUILDING.md
printf '%s\n' "${build_lines[@]}" >"$work/build-lines"
if ! cmp -s "$work/build-lines" "$work/block-debhelper-build"; then
  set_up_failed "BUILDING.md's debhelper-build block is not the lines this \
test runs:" "$work/block-debhelper-build"
fi
set_up "copying the copyright" bash -c "cd \"\$1\" && ${build_lines[0]} && \
${build_lines[1]}" copy "$src"

# builds CASE ARCH OPTIONS [ARG...]: builds the package for ARCH with
# DEB_BUILD_OPTIONS=OPTIONS and dpkg-buildpackage's ARGs, and unpacks it
# in $work/CASE.
builds() {
  local name=$1 arch=$2 options=$3 debs
  shift 3
  rm -f "$work/build"/*.deb
  set_up "building the package ($name)" bash -c 'cd "$1" && shift &&
    DEB_BUILD_OPTIONS=$1 && export DEB_BUILD_OPTIONS && shift &&
    exec dpkg-buildpackage -us -uc -b "$@"' build "$src" "$options" "$@"
  debs=("$work/build/sortdemo_$release-1_$arch.deb")
  if [[ ! -f ${debs[0]} ]]; then
    set_up_failed "dpkg-buildpackage made no ${debs[0]##*/}:" \
      "$work/set-up.out"
  fi
  set_up "unpacking the package ($name)" dpkg-deb -x "${debs[0]}" \
    "$work/$name"
}

# debug_sections CASE ROOT: the .debug_ sections of ROOT's main.o, or
# "no main.o".
# shellcheck disable=SC2317,SC2329 # called through run
debug_sections() {
  local modules=("$2"/usr/lib/*/sortdemo/main.o)
  if [[ ! -f ${modules[0]} ]]; then
    echo "no main.o"
    return
  fi
  readelf --section-headers --wide "${modules[0]}" >"$work/sections"
  grep -o '\.debug_[a-z_]*' "$work/sections" | sort -u | tr '\n' ' ' || true
}

# stripped CASE: CASE's main.o is there and has no debug section.
stripped() {
  run debug_sections "$1" "$work/$1"
  expect "$1-main-o-stripped" 0 "$work/empty" ""
}
: >"$work/empty"

set_up "asking dpkg for the architecture" dpkg-architecture -qDEB_HOST_ARCH
arch=$(<"$work/set-up.out")
# The recipe's build dependencies (build-essential among them), as
# dpkg-buildpackage checks them first.
if ! (cd "$src" && dpkg-checkbuilddeps -Pnocheck) >"$work/deps.out" 2>&1; then
  skip "the recipe's build dependencies are not installed: \
$(sed -n 1p "$work/deps.out")"
fi
builds native "$arch" nocheck
stripped native
docs=$work/native/usr/share/doc/sortdemo
run cmp "$src/packaging/copyright" "$docs/copyright"
expect upstream-copyright 0 "$work/empty" ""
run bash -c 'gzip -dc "$1/changelog.gz" | cmp - "$2/CHANGELOG.md" &&
  gzip -dc "$1/changelog.Debian.gz" | cmp - "$2/debian/changelog"' \
  changelogs "$docs" "$src"
expect changelogs 0 "$work/empty" ""

# The autopkgtest's command, from the source tree, on the package's files.
command=$(sed -n 's/^Test-Command: //p' "$src/debian/tests/control")
run env PATH="$work/native/usr/bin:$PATH" bash -c "cd \"\$1\" && $command" \
  autopkgtest "$src"
claim_run autopkgtest-command
if ((status != 0)) || [[ -s $work/err ]]; then
  fail_case autopkgtest-command "'$command' exited with $status:"
  cat "$work/out" "$work/err"
else
  echo "ok   autopkgtest-command"
fi

builds nostrip "$arch" "nocheck nostrip"
run debug_sections nostrip "$work/nostrip"
claim_run nostrip-keeps-debug-sections
if [[ $(<"$work/out") != *.debug_info* ]]; then
  fail_case nostrip-keeps-debug-sections "main.o has no .debug_info: \
$(<"$work/out")"
else
  echo "ok   nostrip-keeps-debug-sections"
fi

# The cross build without its tests, where its build dependencies are
# there for arm64 (crossbuild-essential-arm64), and the arm64 libraries
# that dh_shlibdeps reads the dynamically linked program's dependencies
# from.
if [[ $arch == arm64 ]]; then
  skip_cases cross-arm64 "this machine is arm64 itself"
elif ! dpkg-query --show libc6:arm64 libstdc++6:arm64 >"$work/libs.out" \
  2>&1; then
  skip_cases cross-arm64 "the arm64 C and C++ libraries are not installed \
(dpkg --add-architecture arm64, then libc6:arm64 libstdc++6:arm64)"
elif ! (cd "$src" && dpkg-checkbuilddeps -aarm64 -Pcross,nocheck) \
  >"$work/deps.out" 2>&1; then
  skip_cases cross-arm64 "the arm64 build dependencies are not installed: \
$(sed -n 1p "$work/deps.out")"
else
  builds cross-arm64 arm64 nocheck -aarm64 -Pcross,nocheck
  stripped cross-arm64
fi

finish
