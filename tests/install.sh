#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Install: the install step puts sortdemo, the main object module and the
# manual page in place under the prefix, and the program it puts there
# writes the report.

source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
uses_build_tree

set_up "installing into a temporary prefix" \
  "$SORTDEMO_CMAKE" --install "$SORTDEMO_BUILD_DIR" --config \
  "$SORTDEMO_CONFIG" --prefix "$work/prefix"
expect_installed install-prefix "$work/prefix"

finish
