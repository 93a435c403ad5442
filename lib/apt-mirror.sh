# shellcheck shell=bash
# SPDX-License-Identifier: MIT
# The package mirror that this machine's own apt sources name, for the
# scripts that source this file (install-deps.sh names it in the lines
# that enable unstable's packages; fresh-machine.sh makes its machines
# from it). Sourced, not run.

# apt_mirror: prints the Debian archive that apt's sources name: the first
# of apt's index targets whose Release file is labelled Debian (the
# security archive's is Debian-Security, a third party's its own), as apt
# itself reads the sources, in whatever file and format they stand. Prints
# nothing where apt knows no such archive (before its first update, it has
# read no Release file).
apt_mirror() {
  # shellcheck disable=SC2016 # apt-get expands the $(FIELD)s itself
  apt-get indextargets --format '$(LABEL) $(REPO_URI)' 2>/dev/null |
    awk '$1 == "Debian" && mirror == "" { mirror = $2 }
      END { if (mirror != "") print mirror }' || true
}
