#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs the Debian packages that sortdemo needs and this machine lacks,
# through apt-get: as root, or through sudo for another user. A user who is
# neither, or whose sudo asks for a password with no terminal to type it
# on, gets one line naming the packages to install, and the command fails.
# The lists hold everything beyond a minimal Debian 12, 13 or unstable
# (mmdebstrap --variant=minbase).
#
# Where apt has no candidate for a package that the build needs (Debian
# testing has no libthrust-dev at times), nothing is installed: the command
# names each such package and fails; for Thrust it also says what works
# instead: unstable's libthrust-dev, a CUDA toolkit's Thrust, or any
# Thrust's CMake package. A test tool that apt lacks (valgrind is not built
# for every architecture) is named and left out, and the rest are
# installed: what needs it is skipped, saying why. A Thrust named in the
# environment (Thrust_DIR, or CUDACXX for a toolkit's nvcc, which the
# build's searches read) stands in for libthrust-dev wherever apt has none.
#
# Told not to install (--no-install), or where it cannot (a user without
# sudo, or whose sudo needs a password with no terminal), it names what is
# missing; it fails only where that includes a package that the build
# needs: the checks that need a missing test tool skip, naming it.
#
# usage: scripts/install-deps.sh [--no-install | --yes] build|test [CONFIGURATION...]
#   build         what building, running and packaging the program needs
#   test          that, plus what the test suite needs, plus what each
#                 CONFIGURATION of the test command needs on this release
#                 (data/configuration-packages.txt), such as a cross
#                 toolchain
#   --no-install  install nothing; name what is missing
#   --yes         install without asking first (as CI=true or no
#                 terminal does)

set -euo pipefail
usage="usage: scripts/install-deps.sh [--no-install | --yes] build|test \
[CONFIGURATION...]"
may_install=true
assume_yes=false
case ${1:-} in
--no-install)
  may_install=false
  shift
  ;;
--yes)
  assume_yes=true
  shift
  ;;
esac
if (($# < 1)) || { [[ $1 != test ]] && (($# != 1)); }; then
  echo "$usage" >&2
  exit 2
fi

# file and dpkg-dev: cpack's Debian generator, which makes the package of a
# build (cpack -G DEB, as the README shows), reads the program's
# shared-library needs with them. man-db: man, which reads the manual page
# that the install puts in place.
build_packages=(cmake make g++ libthrust-dev file dpkg-dev man-db)
# The build program of the generator that the environment names for new
# build trees, as CMake reads CMAKE_GENERATOR itself.
case ${CMAKE_GENERATOR:-} in
Ninja*) build_packages+=(ninja-build) ;;
esac
packages=("${build_packages[@]}")
case ${1:-} in
build) ;;
test)
  # ccache: the test command's compiler cache, so that a second run
  # compiles nothing it compiled before. devscripts: hardening-check, which
  # judges the distribution's build that BUILDING.md shows. acl: getfacl,
  # with which the scripts read a directory's ACL (lib/safe-paths.sh),
  # and setfacl, with which the tests give one. debhelper and
  # build-essential: the packagers' recipe that BUILDING.md shows, which the
  # test debhelper builds.
  packages+=(binutils coreutils clang clang-format clang-tidy cppcheck
    valgrind lintian time shellcheck strace bsdutils faketime ccache
    devscripts acl debhelper build-essential)
  if [[ " ${packages[*]} " != *" ninja-build "* ]]; then
    packages+=(ninja-build) # the test generators
  fi
  # What each configuration that the test command runs needs beyond
  # these, such as its cross toolchain and qemu-user to run what it
  # builds (which unstable's qemu-user builds static, as qemu-user-static
  # did), with this release's package names.
  # shellcheck source=../lib/configuration-packages.sh
  source "$(dirname "${BASH_SOURCE[0]}")/../lib/configuration-packages.sh"
  for configuration in "${@:2}"; do
    for package in $(configuration_packages "$configuration"); do
      if [[ " ${packages[*]} " != *" $package "* ]]; then
        packages+=("$package")
      fi
    done
  done
  ;;
*)
  echo "$usage" >&2
  exit 2
  ;;
esac

# installed PACKAGE: whether dpkg has PACKAGE installed.
installed() {
  [[ $(dpkg-query --show --showformat='${db:Status-Status}' "$1" \
    2>/dev/null || true) == installed ]]
}

# Debian's CUDA toolkit depends on one of several host compilers, the g++
# it was built for first (Debian 12's: "g++-11 | clang-14 | ..."). Where
# another one met that dependency (clang, which the tests install, before
# the toolkit), its nvcc finds no g++ that it takes and compiles nothing;
# so where the toolkit is installed, so is its first g++.
if installed nvidia-cuda-toolkit; then
  toolkit_host=$(dpkg-query --show --showformat='${Depends}' \
    nvidia-cuda-toolkit 2>/dev/null | tr ',|' '\n' |
    sed -n 's/^ *\(g++-[0-9][0-9]*\)\( .*\)\{0,1\}$/\1/p' | sed -n 1p)
  if [[ -n $toolkit_host ]]; then
    packages+=("$toolkit_host")
  fi
fi

missing=()
for package in "${packages[@]}"; do
  if ! installed "$package"; then
    missing+=("$package")
  fi
done
if ((${#missing[@]} == 0)); then
  exit 0
fi

# sudo asks for a password only on a terminal; without one, a sudo that
# needs a password would fail with its own words and no package named.
as_root=()
why=""
if ! $may_install; then
  why="told not to install (--no-install)"
elif ((EUID != 0)); then
  if ! command -v sudo >/dev/null; then
    why="not root and no sudo"
  elif ! sudo -n true 2>/dev/null; then
    if [[ ! -t 0 ]]; then
      why="not root, and sudo needs a password that no terminal can give"
    else
      # Said before sudo's prompt, so that the prompt has its reason; a
      # sudo that then refuses (a wrong password, a user not in sudoers)
      # is answered with the packages to install.
      echo "sortdemo: installing ${missing[*]} as root, through sudo," \
        "which asks for your password" >&2
      if ! sudo -v; then
        why="sudo did not let this user act as root"
      fi
    fi
  fi
  as_root=(sudo)
fi
# them: "it" for one package, "them" for more.
them=them
if ((${#missing[@]} == 1)); then
  them=it
fi
if [[ -n $why ]]; then
  needed=()
  for package in "${missing[@]}"; do
    if [[ " ${build_packages[*]} " == *" $package "* ]]; then
      needed+=("$package")
    fi
  done
  if ((${#needed[@]} > 0)); then
    echo "sortdemo: cannot install ${missing[*]}: $why; install $them as" \
      "root (apt-get install ${missing[*]})" >&2
    exit 1
  fi
  echo "sortdemo: ${missing[*]} not installed: $why; the checks that need" \
    "$them skip, naming $them (apt-get install ${missing[*]} as root" \
    "installs $them)" >&2
  exit 0
fi
# apt's own output goes to a log, which a failure names; apt reads no
# terminal (its standard input is /dev/null), so that sudo, which relays a
# terminal's keys to a command it runs on a pseudo-terminal of its own,
# leaves the terminal as it is, and Ctrl-C reaches the command that runs
# this one, which then stops the install.
log=$(mktemp "${TMPDIR:-/tmp}/sortdemo-apt.XXXXXX")
# apt_get ARG...: apt-get as root, into the log; a failure names the log
# and ends this script, which otherwise removes the log at its end.
apt_get() {
  local apt_status=0
  "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get "$@" \
    </dev/null >>"$log" 2>&1 || apt_status=$?
  if ((apt_status != 0)); then
    echo "sortdemo: apt-get $1 failed (status $apt_status); what it said is" \
      "in $log" >&2
    trap - EXIT
    exit 1
  fi
}
trap 'rm -f "$log"' EXIT
apt_get update

# The packages that apt can install here; a Thrust that the environment
# names makes libthrust-dev unnecessary where apt has none.
installable=()
no_candidate=()
left_out=()
for package in "${missing[@]}"; do
  candidate=$(apt-cache policy "$package" |
    sed -n 's/^ *Candidate: *//p')
  if [[ -n $candidate && $candidate != "(none)" ]]; then
    installable+=("$package")
  elif [[ $package == libthrust-dev ]] &&
    [[ -n ${Thrust_DIR:-} || -n ${CUDACXX:-} ]]; then
    if [[ -n ${Thrust_DIR:-} ]]; then
      instead="Thrust_DIR ($Thrust_DIR)"
    else
      instead="CUDACXX ($CUDACXX)"
    fi
    echo "sortdemo: apt has no candidate for libthrust-dev; the Thrust of" \
      "$instead is used instead"
  elif [[ " ${build_packages[*]} " == *" $package "* ]]; then
    no_candidate+=("$package")
  else
    left_out+=("$package")
  fi
done

if ((${#no_candidate[@]} > 0)); then
  echo "sortdemo: apt has no candidate for ${no_candidate[*]} on this" \
    "machine, so nothing was installed" >&2
  if [[ " ${no_candidate[*]} " == *" libthrust-dev "* ]]; then
    # shellcheck source=../lib/apt-mirror.sh
    source "$(dirname "${BASH_SOURCE[0]}")/../lib/apt-mirror.sh"
    mirror=$(apt_mirror)
    prefix=${as_root[*]:+${as_root[*]} }
    cat >&2 <<EOF
Thrust can come instead from any one of these; then run this again:
  - unstable's libthrust-dev, which is header-only: enable unstable's
    packages at a priority below this release's, so that only what has no
    other candidate comes from there:
      echo 'deb ${mirror:-MIRROR} unstable main' | ${prefix}tee /etc/apt/sources.list.d/unstable.list
      printf 'Package: *\\nPin: release a=unstable\\nPin-Priority: 100\\n' | ${prefix}tee /etc/apt/preferences.d/unstable
  - a CUDA toolkit's Thrust: CUDACXX set to the toolkit's nvcc
  - any Thrust's CMake package: Thrust_DIR set to the directory that holds
    its thrust-config.cmake
EOF
  fi
  exit 1
fi

if ((${#left_out[@]} > 0)); then
  echo "sortdemo: apt has no candidate for ${left_out[*]} on this machine;" \
    "the tests that need it skip themselves" >&2
fi
if ((${#installable[@]} == 0)); then
  exit 0
fi
# At a terminal, the packages and apt's own figures for them first, and
# one question, as apt asks; with --yes, under CI=true or with no terminal,
# it goes on.
if ! $assume_yes && [[ ${CI:-} != true && -t 0 && -t 1 ]]; then
  figures=$("${as_root[@]}" env LC_ALL=C apt-get install --assume-no \
    --no-install-recommends "${installable[@]}" </dev/null 2>&1 || true)
  fetch=$(sed -n 's/^Need to get \([^ ]* [kMG]*B\).*/\1/p' <<<"$figures")
  take=$(sed -n 's/^After this operation, \([^ ]* [kMG]*B\).*/\1/p' \
    <<<"$figures")
  printf 'sortdemo: to install %s (%s packages with what they need: fetch %s, take %s); go on? [Y/n] ' \
    "${installable[*]}" "${#installable[@]}" "${fetch:-nothing}" \
    "${take:-no more room}"
  read -r answer || answer=n
  if [[ $answer == [nN]* ]]; then
    echo "sortdemo: nothing was installed, as you chose" >&2
    exit 1
  fi
fi
echo "sortdemo: installing ${installable[*]}"
apt_get install --yes --no-install-recommends "${installable[@]}"
