#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Time limit: 60 s (its longest run seen on 2 cores: 4.5 s, in clang)
# Configure errors: option combinations that cannot build stop the configure
# step with a message that says why, before anything is built, and so do
# paths that CMake would split (and an install to one); a setting that
# does not apply is warned about, and the configure step goes on.

source "$(dirname "${BASH_SOURCE[0]}")/../lib/test-lib.sh"
source "$(dirname "${BASH_SOURCE[0]}")/../lib/lib-build.sh"
uses_build_tree

# An nvcc that runs but compiles nothing, as Debian's does before its host
# compiler is installed.
printf '%s\n' '#!/bin/sh' 'echo "gcc: No such file or directory" >&2' \
  'exit 1' >"$work/nvcc"
chmod +x "$work/nvcc"

# refused CASE MESSAGE [CMD...] -- CMAKE_OPTION...: configuring a new tree
# so (CMD, where given, starts cmake) stops with status 1 and MESSAGE.
refused() {
  local name=$1 message=$2
  shift 2
  configure "$name" "$@"
  expect_message "$name" 1 "$message"
}

# (The reason between the two parts is the system's own words.)
configure cuda-without-compiler env CUDACXX=/nonexistent/nvcc -- \
  -DSORTDEMO_CUDA=ON
expect_message cuda-without-compiler 1 "SORTDEMO_CUDA is ON but no CUDA \
compiler was found: the CUDA compiler '/nonexistent/nvcc' (CUDACXX) cannot be \
run:" "; install the CUDA toolkit or set CMAKE_CUDA_COMPILER to its nvcc"
refused cuda-with-nvcc-that-cannot-compile \
  "SORTDEMO_CUDA is ON but no CUDA compiler was found: the CUDA compiler \
'$work/nvcc' (CUDACXX) cannot compile: gcc: No such file or directory; \
install a host compiler that this nvcc takes, or name one with CUDAHOSTCXX \
(for Debian's toolkit, scripts/install-deps.sh build installs the g++ that \
it names)" \
  env CUDACXX="$work/nvcc" -- -DSORTDEMO_CUDA=ON
# The host compiler that CMake's CUDAHOSTCXX names is the one the toolkit
# search gives nvcc: in the CUDA build, with its nvcc.
if [[ -n ${SORTDEMO_NVCC:-} ]]; then
  configure cuda-with-a-missing-host-compiler env CUDACXX="$SORTDEMO_NVCC" \
    CUDAHOSTCXX=/nonexistent/c++ -- -DSORTDEMO_CUDA=ON
  expect_message cuda-with-a-missing-host-compiler 1 "SORTDEMO_CUDA is ON but \
no CUDA compiler was found: the CUDA compiler '$SORTDEMO_NVCC' (CUDACXX) with \
the host compiler '/nonexistent/c++' (CUDAHOSTCXX) cannot compile:"
fi
refused memcheck-static \
  "memcheck cannot watch the allocator of a static program" \
  -- -DSORTDEMO_MEMCHECK=ON -DSORTDEMO_STATIC=ON
# valgrind hidden: every directory that holds one is ignored by CMake's
# searches, so that make, given by its path, is the one tool found there.
ignored=()
for directory in ${PATH//:/ } /usr/bin /bin; do
  if [[ -x $directory/valgrind ]]; then
    ignored+=("$directory")
  fi
done
ignored_list=$(IFS=';' && echo "${ignored[*]}")
if [[ -n ${SORTDEMO_TOOLCHAIN_FILE:-} &&
  $SORTDEMO_TOOLCHAIN_FILE != "$source_dir/cmake/debian-cross.cmake" ]]; then
  # A toolchain file of one's own may name its compilers by name alone,
  # which a search that passes over valgrind's directories cannot find.
  skip_cases memcheck-without-valgrind "the tree's toolchain file \
$SORTDEMO_TOOLCHAIN_FILE may name compilers in valgrind's directories"
else
  refused memcheck-without-valgrind \
    "SORTDEMO_MEMCHECK is ON but valgrind is not installed" \
    -- -G "Unix Makefiles" -DCMAKE_MAKE_PROGRAM="$(command -v make)" \
    -DSORTDEMO_MEMCHECK=ON -DSORTDEMO_STATIC=OFF \
    -DCMAKE_IGNORE_PATH="$ignored_list"
fi
refused unknown-static-linkage \
  "SORTDEMO_STATIC_LINKAGE is 'bogus'; expected auto, static or static-pie" \
  -- -DSORTDEMO_STATIC_LINKAGE=bogus
refused unknown-thrust \
  "SORTDEMO_THRUST is 'bogus'; expected auto, system or cuda-toolkit" \
  -- -DSORTDEMO_THRUST=bogus
refused thrust-dir-without-thrust \
  "Thrust_DIR is '$work', which holds no usable thrust-config.cmake" \
  -- -DThrust_DIR="$work"

# A toolchain's root path that confines the package search to it and holds
# no Thrust: the message names it and says how to take the build
# machine's, and that Thrust_DIR is then taken from where it is.
mkdir -p "$work/empty-root"
root_path=(-DCMAKE_FIND_ROOT_PATH="$work/empty-root"
  -DCMAKE_FIND_ROOT_PATH_MODE_PACKAGE=ONLY
  -DCMAKE_FIND_ROOT_PATH_MODE_INCLUDE=ONLY)
refused root-path-without-thrust "sortdemo: no Thrust was found; the \
toolchain looks for packages only in its root path ($work/empty-root), which \
holds none of Thrust; Thrust is the same for every architecture: point \
Thrust_DIR at the build machine's" -- "${root_path[@]}"
configure root-path-with-thrust-dir -- "${root_path[@]}" \
  -DThrust_DIR="$SORTDEMO_THRUST_DIR"
expect_message root-path-with-thrust-dir 0 "sortdemo: Thrust \
$SORTDEMO_THRUST_VERSION from $SORTDEMO_THRUST_DIR"

# A path that CMake would split: refused before project() looks for a
# compiler, which would empty the directory before the ';' ($work/semi).
# The refusal comes before anything else is read: the top CMakeLists.txt
# and the modules suffice, in a release tree without git too.
mkdir -p "$work/semi;colon/sortdemo"
cp -R "$source_dir/CMakeLists.txt" "$source_dir/cmake" \
  "$work/semi;colon/sortdemo"
# Writable, as the test removes it, whatever the modes of a read-only
# checkout.
chmod -R u+w "$work/semi;colon/sortdemo"
mkdir -p "$work/semi"
echo kept >"$work/semi/kept"
run "$SORTDEMO_CMAKE" -S "$work/semi;colon/sortdemo" -B \
  "$work/semi;colon/sortdemo/build"
expect_message semicolon-in-the-source-path 1 "sortdemo: CMAKE_SOURCE_DIR \
has a ';', which CMake cannot take in a path: $work/semi;colon/sortdemo"
if [[ $(cat "$work/semi/kept" 2>/dev/null) != kept ]]; then
  fail_case semicolon-in-the-source-path "$work/semi/kept is gone"
fi
refused newline-in-the-install-prefix "sortdemo: CMAKE_INSTALL_PREFIX has a \
newline, which CMake cannot take in a path: $work/x\ny" \
  -- -DCMAKE_INSTALL_PREFIX="$work/x"$'\n'"y"
run "$SORTDEMO_CMAKE" --install "$SORTDEMO_BUILD_DIR" --prefix "$work/x;y"
expect_message semicolon-in-the-prefix-at-install 1 "sortdemo: the install \
path '$work/x;y' has a ';' or a newline, which it cannot take"

configure static-linkage-of-a-dynamic-program -- -DSORTDEMO_STATIC=OFF \
  -DSORTDEMO_STATIC_LINKAGE=static
expect_warning static-linkage-of-a-dynamic-program "sortdemo: \
SORTDEMO_STATIC_LINKAGE is static, which does not apply: SORTDEMO_STATIC is \
OFF"

finish
