# shellcheck shell=bash
# SPDX-License-Identifier: MIT
# Reads data/configuration-packages.txt, for the scripts that source
# this file: the test command and scripts/install-deps.sh. Sourced, not
# run.

# shellcheck source=debian-releases.sh
source "$(dirname "${BASH_SOURCE[0]}")/debian-releases.sh"

# debian_release: prints this machine's Debian release as
# data/debian-releases.txt names it (12, unstable), found by the
# codename that /etc/os-release gives (unstable's is that of testing, the
# two having one base-files); nothing where the table has no such release.
debian_release() {
  local codename
  codename=$(sed -n 's/^VERSION_CODENAME=//p' /etc/os-release 2>/dev/null |
    tr -d '"')
  [[ -n $codename ]] || return 0
  debian_releases codename name |
    awk -F'\t' -v codename="$codename" \
      '$1 == codename && !found { print $2; found = 1 }'
}

# configuration_needs packages|commands CONFIGURATION [RELEASE]: prints
# what CONFIGURATION needs on RELEASE (this machine's where none is given),
# one line, space-separated: its packages, or the commands of them that
# the test command looks for before it runs it (a word PACKAGE:COMMAND);
# nothing where no rule names it.
configuration_needs() {
  local what=$1 release=${3-$(debian_release)}
  awk -v what="$what" -v name="$2" -v release="$release" '
    /^#/ || NF < 3 { next }
    {
      pattern = $1
      gsub(/[.]/, "[.]", pattern)
      gsub(/[*]/, ".*", pattern)
      if (name !~ "^" pattern "$" || ($2 != "*" && $2 != release)) next
      arch = name
      sub(/^cross-/, "", arch)
      line = ""
      for (i = 3; i <= NF; i++) {
        word = $i
        gsub(/ARCH/, arch, word)
        split(word, parts, ":")
        if (what == "packages") word = parts[1]
        else if (parts[2] != "") word = parts[2]
        else continue
        line = line (line == "" ? "" : " ") word
      }
      print line
      exit
    }' "$(dirname "${BASH_SOURCE[0]}")/../data/configuration-packages.txt"
}

# configuration_packages CONFIGURATION [RELEASE]: configuration_needs'
# packages.
configuration_packages() {
  configuration_needs packages "$@"
}
