#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Time limit: 60 s (its longest run seen on 2 cores: 0.1 s)
# Warnings: the program's code (main.cpp, as the object module main
# compiles it) is compiled with each warning flag that the project keeps
# on for its own code, read from the tree's compile commands
# (compile_commands.json). The CUDA build passes them to the host compiler
# through -Xcompiler, less those that judge nvcc's rewrite rather than the
# code (cmake/warnings.cmake says why of each).

source "$(dirname "${BASH_SOURCE[0]}")/../lib/test-lib.sh"
uses_build_tree

commands=$SORTDEMO_BUILD_DIR/compile_commands.json
if [[ ! -f $commands ]]; then
  skip "this tree's generator ($SORTDEMO_GENERATOR) writes no \
compile_commands.json"
fi
# The command that compiles main.cpp into the object module main (the
# test programs compile main.cpp too, in their own directories).
command=$(awk '/"command":/ && /[ \/]CMakeFiles\/main\.dir\/main\.cpp\.o[ "]/' \
  "$commands")
if [[ -z $command ]]; then
  set_up_failed "$commands has no command that compiles main.cpp for main"
fi

flags=(-Wall -Wextra -Wpedantic -Wconversion -Wsign-conversion -Wshadow
  -Wformat=2 -Wmissing-declarations -Wold-style-cast)
if [[ $SORTDEMO_CUDA == 1 ]]; then
  host_flags=$(grep -o -e '-Xcompiler=[^ "]*' <<<"$command" | tr '\n' ',')
  command=" ${host_flags//,/ } "
  flags=(-Wall -Wextra -Wconversion -Wsign-conversion -Wformat=2)
  if [[ $SORTDEMO_MAIN_COMPILER != *" with clang "* ]]; then
    flags+=(-Wshadow)
  fi
fi
missing=()
for flag in "${flags[@]}"; do
  if [[ $command != *" $flag "* && $command != *"=$flag "* ]]; then
    missing+=("$flag")
  fi
done
if ((${#missing[@]} == 0)); then
  echo "ok   program-code-has-every-warning"
else
  fail_case program-code-has-every-warning "main.cpp is compiled without \
${missing[*]}: $command"
fi

finish
