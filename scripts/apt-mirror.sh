# shellcheck shell=bash
# SPDX-License-Identifier: MIT
# The package mirror that this machine's own apt sources name, for the
# scripts that source this file (install-deps.sh names it in the lines
# that enable unstable's packages; fresh-machine.sh makes its machines
# from it). Sourced, not run.

# apt_mirror: prints the first mirror of the deb822 sources in
# /etc/apt/sources.list.d, else of /etc/apt/sources.list; prints nothing
# where neither names one.
apt_mirror() {
  local mirror
  mirror=$(sed -n 's/^URIs: *\([^ ]*\).*/\1/p;T;q' \
    /etc/apt/sources.list.d/*.sources 2>/dev/null || true)
  if [[ -z $mirror ]]; then
    mirror=$(awk '$1 == "deb" { print $2; exit }' /etc/apt/sources.list \
      2>/dev/null || true)
  fi
  echo "$mirror"
}
