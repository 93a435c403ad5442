#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs the Debian packages that sortdemo needs and this machine lacks,
# through apt-get: as root, or through sudo for another user. A user who is
# neither gets one line naming the packages to install, and the command
# fails. The lists hold everything beyond a minimal Debian 12 or 13
# (debootstrap --variant=minbase).
#
# usage: scripts/install-deps.sh build|test
#   build  what building, running and packaging the program needs
#   test   that, plus what the test suite needs

set -euo pipefail

# file and dpkg-dev: cpack's Debian generator, which makes the package of a
# build (cpack -G DEB, as the README shows), reads the program's
# shared-library needs with them.
packages=(cmake make g++ libthrust-dev file dpkg-dev)
case ${1:-} in
build) ;;
test)
  packages+=(binutils coreutils clang clang-format clang-tidy cppcheck
    valgrind man-db lintian time shellcheck strace bsdutils)
  ;;
*)
  echo "usage: scripts/install-deps.sh build|test" >&2
  exit 2
  ;;
esac

missing=()
for package in "${packages[@]}"; do
  state=$(dpkg-query --show --showformat='${db:Status-Status}' "$package" \
    2>/dev/null || true)
  if [[ $state != installed ]]; then
    missing+=("$package")
  fi
done
if ((${#missing[@]} == 0)); then
  exit 0
fi

as_root=()
if ((EUID != 0)); then
  if ! command -v sudo >/dev/null; then
    echo "sortdemo: cannot install ${missing[*]}: not root and no sudo;" \
      "install them as root (apt-get install ${missing[*]})" >&2
    exit 1
  fi
  as_root=(sudo)
fi
echo "sortdemo: installing ${missing[*]}"
"${as_root[@]}" apt-get update
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive \
  apt-get install --yes --no-install-recommends "${missing[@]}"
