#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Time limit: 60 s (its longest run seen on 2 cores: 0.9 s)
# Installing the dependencies: scripts/install-deps.sh installs what is
# missing and apt can install; where apt has no candidate for a package that
# the build needs it installs nothing, names the package and fails, and for
# Thrust says what works instead, unless the environment names another
# Thrust; a test tool without a candidate is named and left out; Debian's
# CUDA toolkit gets the g++ it was built for. A user whose sudo needs a
# password, without a terminal, is told what to install, and so is one at a
# terminal whose sudo refuses, after a line that says why sudo asks. apt,
# dpkg and sudo are stand-ins here that record what they are asked (apt-get
# names http://mirror.invalid/debian/ as its Debian archive): every package
# is missing but those that INSTALLED lists (all of them where it is 1), and
# the packages in NO_CANDIDATE have no candidate, and Debian's CUDA toolkit
# is installed, with those dependencies, where TOOLKIT_DEPENDS names them.
# The packages expected are the ones that the script asked dpkg about, in
# its order.

source "$(dirname "${BASH_SOURCE[0]}")/../lib/test-lib.sh"

fakes=$work/bin
mkdir -p "$fakes"
# shellcheck disable=SC2016 # the stand-ins expand their own arguments
{
  printf '%s\n' '#!/bin/sh' 'if [ "$3" = nvidia-cuda-toolkit ]; then' \
    '  case $2 in *Depends*) echo "$TOOLKIT_DEPENDS" ;;' \
    '  *) if [ -n "$TOOLKIT_DEPENDS" ]; then echo installed; fi ;; esac' \
    '  exit 0; fi' 'echo "$3" >>"$QUERY_LOG"' \
    'case " $INSTALLED " in " 1 "|*" $3 "*) echo installed ;;' \
    '*) echo not-installed ;; esac' \
    >"$fakes/dpkg-query"
  printf '%s\n' '#!/bin/sh' 'if [ "$1" = indextargets ]; then' \
    'echo "Debian http://mirror.invalid/debian/"; exit 0; fi' \
    'if [ "$2" = --assume-no ]; then' \
    '  echo "Need to get 93.4 MB of archives."' \
    '  echo "After this operation, 375 MB of additional disk space will be used."' \
    '  echo "Abort."; exit 1; fi' \
    'echo "apt-get $*" >>"$APT_LOG"' \
    'if [ "$1" = install ] && [ -n "$APT_FAILS" ]; then' \
    '  echo "E: the stand-in fails"; exit 100; fi' >"$fakes/apt-get"
  printf '%s\n' '#!/bin/sh' 'if [ "$1" = -n ] && [ -n "$SUDO_NEEDS_PASSWORD" ]' \
    'then echo "sudo: a password is required" >&2; exit 1; fi' \
    'if [ "$1" = -v ] && [ -n "$SUDO_REFUSES" ]' \
    'then echo "$USER is not in the sudoers file." >&2; exit 1; fi' \
    'if [ "$1" = -v ]; then exit 0; fi' \
    'if [ "$1" = -n ]; then shift; fi' 'exec "$@"' >"$fakes/sudo"
  printf '%s\n' '#!/bin/sh' 'echo "$2:"' 'case " $NO_CANDIDATE " in' \
    '*" $2 "*) echo "  Candidate: (none)" ;;' \
    '*) echo "  Candidate: 1.0-1" ;;' 'esac' >"$fakes/apt-cache"
}
chmod +x "$fakes"/*

# in_stand_ins CMD...: runs CMD with the stand-ins first on PATH, logging to
# $work/apt.log and $work/query.log, with no Thrust and no generator named.
in_stand_ins=(env -u Thrust_DIR -u CUDACXX -u CMAKE_GENERATOR -u INSTALLED -u NO_CANDIDATE -u APT_FAILS
  -u SUDO_NEEDS_PASSWORD -u SUDO_REFUSES -u TOOLKIT_DEPENDS PATH="$fakes:$PATH" APT_LOG="$work/apt.log"
  QUERY_LOG="$work/query.log")

# packages_of WHAT: sets $packages to the packages that install-deps.sh WHAT
# asks dpkg about, as one line.
packages_of() {
  local words
  read -ra words <<<"$1"
  : >"$work/query.log"
  set_up "listing the packages of install-deps.sh $1" "${in_stand_ins[@]}" \
    INSTALLED=1 "$source_dir/scripts/install-deps.sh" "${words[@]}"
  packages=$(tr '\n' ' ' <"$work/query.log")
  packages=${packages% }
  if [[ -z $packages ]]; then
    set_up_failed "install-deps.sh $1 asked dpkg about no package"
  fi
}
packages_of build
build_packages=$packages
packages_of test
test_packages=$packages

# without PACKAGE... : $build_packages less those.
without() {
  local kept=() package
  for package in $build_packages; do
    if [[ " $* " != *" $package "* ]]; then
      kept+=("$package")
    fi
  done
  echo "${kept[*]}"
}

# installs CASE WHAT NO_CANDIDATE SETTING STATUS APT_CALLS out|err
# MESSAGE...: runs install-deps.sh WHAT (its words) with the packages
# NO_CANDIDATE lacking a candidate and SETTING (VAR=VALUE, or empty) in the
# environment; checks its status, that it wrote every MESSAGE on the stream
# named, and the apt-get calls it made, one a line.
installs() {
  local name=$1 what=$2 no_candidate=$3 setting=$4 want_status=$5
  local want_calls=$6 stream=$7 words
  shift 7
  read -ra words <<<"$what"
  : >"$work/apt.log"
  run "${in_stand_ins[@]}" NO_CANDIDATE="$no_candidate" ${setting:+"$setting"} \
    "$source_dir/scripts/install-deps.sh" "${words[@]}" </dev/null
  expect_written "$name" "$want_status" "$stream" "$@"
  printf '%s' "$want_calls" >"$work/want-calls"
  if ! cmp -s "$work/want-calls" "$work/apt.log"; then
    fail_case "$name-apt-calls" "apt-get was called otherwise:"
    show_difference "apt-get calls" "$work/want-calls" "$work/apt.log"
  fi
}

update=$'apt-get update\n'
install="apt-get install --yes --no-install-recommends"
without_thrust="${update}$install $(without libthrust-dev)"$'\n'
#        case                    what  no candidate          setting          status apt-get calls, stream, messages
installs every-package-can-come  build ""                    ""                     0 \
  "${update}$install $build_packages"$'\n' out \
  "sortdemo: installing $build_packages"
installs thrust-has-no-candidate build libthrust-dev         ""                     1 "$update" err \
  "sortdemo: apt has no candidate for libthrust-dev on this machine, so \
nothing was installed" "unstable's libthrust-dev" \
  "echo 'deb http://mirror.invalid/debian/ unstable main'" \
  "Pin: release a=unstable" \
  "a CUDA toolkit's Thrust: CUDACXX set to the toolkit's nvcc" \
  "Thrust_DIR set to the directory that holds its thrust-config.cmake"
installs thrust-dir-stands-in    build libthrust-dev         Thrust_DIR=/opt/thrust 0 \
  "$without_thrust" out "sortdemo: apt has no candidate for libthrust-dev; the \
Thrust of Thrust_DIR (/opt/thrust) is used instead"
installs toolkit-stands-in       build libthrust-dev         CUDACXX=/opt/nvcc      0 \
  "$without_thrust" out "the Thrust of CUDACXX (/opt/nvcc) is used instead"
installs names-each-missing      build "cmake libthrust-dev" ""                     1 "$update" err \
  "sortdemo: apt has no candidate for cmake libthrust-dev on this machine" \
  "unstable's libthrust-dev"
installs thrust-dir-leaves-cmake build "cmake libthrust-dev" Thrust_DIR=/opt/thrust 1 "$update" err \
  "sortdemo: apt has no candidate for cmake on this machine, so nothing was \
installed"
installs test-tool-left-out      test  valgrind              ""                     0 \
  "${update}$install ${test_packages/ valgrind/}"$'\n' err \
  "sortdemo: apt has no candidate for valgrind on this machine; the tests \
that need it skip themselves"
installs debian-toolkit-gets-its-g++ build "" \
  "TOOLKIT_DEPENDS=nvidia-cuda-dev (= 11.8), g++-11 | clang-14 | g++-10, libc6" 0 \
  "${update}$install $build_packages g++-11"$'\n' out \
  "sortdemo: installing $build_packages g++-11"
installs ninja-generator-gets-ninja build ""                "CMAKE_GENERATOR=Ninja Multi-Config" 0 \
  "${update}$install $build_packages ninja-build"$'\n' out \
  "sortdemo: installing $build_packages ninja-build"
installs told-not-to-install-test-tools "--no-install test" "" \
  "INSTALLED=$build_packages"                                                    0 "" err \
  "sortdemo: ${test_packages#"$build_packages "} not installed: told not to \
install (--no-install); the checks that need them skip, naming them"
installs told-not-to-install-the-build "--no-install build" "" ""                1 "" err \
  "sortdemo: cannot install $build_packages: told not to install \
(--no-install); install them as root (apt-get install $build_packages)"
installs one-package-is-it     "--no-install build" "" \
  "INSTALLED=$(without libthrust-dev)"                                          1 "" err \
  "sortdemo: cannot install libthrust-dev: told not to install \
(--no-install); install it as root (apt-get install libthrust-dev)"
installs build-package-refused-for-test test "valgrind cmake" ""                1 "$update" err \
  "sortdemo: apt has no candidate for cmake on this machine, so nothing was \
installed"

# A configuration named for the test command gets its own packages, by
# the names of this machine's release, after the tests' own; on each
# release the names are ones that release has (Debian 12 has no
# crossbuild-essential-riscv64).
source "$source_dir/lib/configuration-packages.sh"
while read -r release configuration want; do
  got=$(configuration_packages "$configuration" "$release")
  if [[ $got == "$want" ]]; then
    echo "ok   packages-of-$configuration-on-$release"
  else
    fail_case "packages-of-$configuration-on-$release" "the packages are \
'$got', expected '$want'"
  fi
done <<'EOF'
12 cross-riscv64 g++-riscv64-linux-gnu qemu-user
13 cross-riscv64 crossbuild-essential-riscv64 qemu-user
12 cross-arm64 crossbuild-essential-arm64 qemu-user
unstable cross-s390x crossbuild-essential-s390x qemu-user
13 default
12 clang-thrust-system clang
13 lint clang-tidy cppcheck
EOF
# And the commands of them that the test command looks for before it runs
# a configuration, skipping it, naming the command, where one is missing.
while read -r configuration want; do
  got=$(configuration_needs commands "$configuration" 13)
  if [[ $got == "$want" ]]; then
    echo "ok   commands-of-$configuration"
  else
    fail_case "commands-of-$configuration" "the commands are '$got', \
expected '$want'"
  fi
done <<'EOF'
clang-thrust-system clang++
cuda-clang-host clang++
lint clang-tidy cppcheck
memcheck valgrind
cross-arm64
default
EOF
packages_of "test cross-riscv64 default"
want="$test_packages $(configuration_packages cross-riscv64)"
if [[ $packages == "$want" ]]; then
  echo "ok   named-configuration-gets-its-packages"
else
  fail_case named-configuration-gets-its-packages "install-deps.sh test \
cross-riscv64 asked about '$packages', expected '$want'"
fi

# apt's output goes to a log, which a failure names and keeps.
run "${in_stand_ins[@]}" APT_FAILS=1 "$source_dir/scripts/install-deps.sh" \
  build </dev/null
expect_message apt-failure-names-its-log 1 "sortdemo: apt-get install \
failed (status 100); what it said is in"
log=$(sed -n 's/.* what it said is in //p' "$work/err")
if [[ -f $log ]] && grep -q 'E: the stand-in fails' "$log"; then
  echo "ok   apt-failure-keeps-its-log"
else
  fail_case apt-failure-keeps-its-log "no log '$log' with apt's words"
fi

# At a terminal, one line says what is to be installed with apt's own
# figures, and asks; no answer (or no) installs nothing.
probe_terminal
if [[ -n $no_terminal ]]; then
  skip_cases asks-at-a-terminal "$no_terminal"
else
  : >"$work/apt.log"
  run_to terminal env -u CI "${in_stand_ins[@]}" \
    "$source_dir/scripts/install-deps.sh" \
    build
  claim_run asks-at-a-terminal
  if ((status == 1)) && grep -q "^sortdemo: to install $build_packages \
([0-9]* packages with what they need: fetch 93.4 MB, take 375 MB); go on? \
\[Y/n\] " "$work/out" && [[ $(<"$work/apt.log") == "apt-get update" ]]
  then
    echo "ok   asks-at-a-terminal"
  else
    fail_case asks-at-a-terminal "status $status; it said:"
    cat "$work/out" "$work/err" "$work/apt.log"
  fi
fi

# A user other than root, whose sudo asks for a password: the stand-in sudo
# says so to sudo -n. As root, the script is run as nobody, from a copy that
# nobody can read.
user=()
if (($(id -u) == 0)); then
  if id -u nobody >/dev/null 2>&1 && command -v setpriv >/dev/null; then
    user=(setpriv --reuid="$(id -u nobody)" --regid="$(id -g nobody)"
      --clear-groups)
  fi
fi
if (($(id -u) == 0)) && ((${#user[@]} == 0)); then
  skip_cases sudo-needs-a-password "there is no user nobody to run as"
else
  mkdir -p "$work/as-user/scripts" "$work/as-user/lib" "$work/as-user/data"
  cp "$source_dir/scripts/install-deps.sh" "$work/as-user/scripts"
  cp "$source_dir/lib/apt-mirror.sh" "$source_dir/lib/configuration-packages.sh" \
    "$source_dir/lib/debian-releases.sh" "$work/as-user/lib"
  cp "$source_dir/data/configuration-packages.txt" \
    "$source_dir/data/debian-releases.txt" "$work/as-user/data"
  chmod -R a+rX "$work"
  : >"$work/apt.log"
  : >"$work/query.log"
  chmod a+w "$work/apt.log" "$work/query.log"
  run "${user[@]}" "${in_stand_ins[@]}" SUDO_NEEDS_PASSWORD=1 \
    "$work/as-user/scripts/install-deps.sh" build </dev/null
  expect_message sudo-needs-a-password 1 "sortdemo: cannot install \
$build_packages: not root, and sudo needs a password that no terminal can \
give; install them as root (apt-get install $build_packages)"
  run "${user[@]}" "${in_stand_ins[@]}" SUDO_NEEDS_PASSWORD=1 \
    INSTALLED="$build_packages" "$work/as-user/scripts/install-deps.sh" test \
    </dev/null
  expect_warning sudo-needs-a-password-for-test-tools-only "sortdemo: \
${test_packages#"$build_packages "} not installed: not root, and sudo needs \
a password that no terminal can give; the checks that need them skip"
  # At a terminal: one line says why before sudo asks, and a sudo that
  # refuses (here, a user not in sudoers) is answered with the packages.
  probe_terminal
  if [[ -n $no_terminal ]]; then
    skip_cases "sudo-refuses-at-a-terminal" "$no_terminal"
  else
    run_to terminal "${user[@]}" "${in_stand_ins[@]}" SUDO_NEEDS_PASSWORD=1 \
      SUDO_REFUSES=1 USER=dev "$work/as-user/scripts/install-deps.sh" build
    printf '%s\n' "sortdemo: installing $build_packages as root, through \
sudo, which asks for your password" "dev is not in the sudoers file." \
      "sortdemo: cannot install $build_packages: sudo did not let this user \
act as root; install them as root (apt-get install $build_packages)" \
      >"$work/want-err"
    : >"$work/empty"
    expect sudo-refuses-at-a-terminal 1 "$work/empty" "$(<"$work/want-err")
"
  fi
fi

finish
