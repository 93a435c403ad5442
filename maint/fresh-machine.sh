#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs the README's two commands, scripts/run.sh and then scripts/test.sh,
# on a clean clone of this repository's HEAD on a fresh stock Debian
# machine of the given release (data/debian-releases.txt), and prints
# each command's closing line and wall time. The machine is a minimal
# Debian of the release that mmdebstrap makes (--variant=minbase, with git
# added; made once and kept as a tarball in the cache directory, then
# unpacked anew for every run), entered with bwrap. Where the archive
# serves a Release file past its Valid-Until date (a mirror that is no
# longer refreshed), apt would refuse it: the run says so and has apt
# accept it in that machine alone (mmdebstrap's --aptopt). With
# --cuda-toolkit this
# machine's CUDA toolkit is laid out in it as NVIDIA's packages lay it out:
# the toolkit in /usr/local/cuda-<version>, a /usr/local/cuda link to it,
# and nvcc not on PATH. With --debian-cuda-toolkit the machine gets
# Debian's own toolkit instead, as a user installs it: contrib and non-free
# enabled in its package sources, then apt-get install nvidia-cuda-toolkit
# (about 8 GB installed; the downloaded packages are kept in the cache
# directory for the next run). With --arch ARCH the machine is one of any
# architecture that Debian releases: i386 runs natively on amd64, any
# other but the host's through Debian's qemu-user-static (installed on this
# machine where missing, its binfmt handler registered with the F flag),
# with nothing set for the commands that a user there would not set. With
# --sudo-user the commands run as a user who has sudo without a password
# (a machine of its own, whose user mmdebstrap's hooks add) rather than as
# root; as bwrap keeps
# sudo from gaining privileges, that machine is entered with chroot in a
# private mount namespace, where no user namespace can be made, so the test
# thrust_search skips itself there (the summary says so). With --script
# FILE, the bash script FILE runs in the clone in place of the two
# commands (after them with --after), as a user of that machine types
# commands: to prove what BUILDING.md or the README says to type. Each
# command's whole output is kept in the run's directory, which the last
# line names.
# For maintainers: it needs root and the package mirror, and is not part of
# the test command. A fresh machine is no sandbox: its commands run as root
# on this kernel, with this machine's pid and network namespaces, so what
# it runs (--script too) is as trusted as what root runs here.
#
# usage: maint/fresh-machine.sh RELEASE
#          [--cuda-toolkit|--debian-cuda-toolkit] [--arch ARCH]
#          [--sudo-user] [--script FILE [--after]]
#   RELEASE  a name in data/debian-releases.txt: 12, 13, unstable, ...
#   ARCH  amd64, i386, arm64, armhf, armel, ppc64el, s390x, riscv64 or
#         mips64el (the host's by default)
#   CMAKE_BUILD_PARALLEL_LEVEL, CTEST_PARALLEL_LEVEL
#                         passed to the machine's commands, which take
#                         every core otherwise
#   SORTDEMO_FRESH_CACHE  where the tarballs and runs go (default
#                         /var/cache/sortdemo-fresh, made 0700); root
#                         extracts and runs what is there, so one that
#                         another user owns or can write, or below such
#                         a directory, is refused

set -euo pipefail
# The whole script is read before any of it runs (one brace group), so
# that a checkout changed while it runs, by git or an editor, changes
# nothing of this run.
{
repository=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
# The checks of the paths it is given (--script, SORTDEMO_FRESH_CACHE).
# shellcheck source=../lib/safe-paths.sh
source "$repository/lib/safe-paths.sh"

# The releases it makes, each with its suite and what it lacks.
releases=()
declare -A suites lacks
# shellcheck source=../lib/debian-releases.sh
source "$repository/lib/debian-releases.sh"
while IFS=$'\t' read -r name codename missing; do
  releases+=("$name")
  suites[$name]=$codename
  lacks[$name]=$missing
done < <(debian_releases name codename lacks)

usage() {
  local IFS='|'
  echo "usage: maint/fresh-machine.sh ${releases[*]}" \
    "[--cuda-toolkit|--debian-cuda-toolkit] [--arch ARCH]" \
    "[--sudo-user] [--script FILE [--after]]" >&2
  exit 2
}

if [[ -z ${1:-} || -z ${suites[$1]:-} ]]; then
  usage
fi
release=$1
suite=${suites[$release]}
shift
toolkit=""
debian_toolkit=false
sudo_user=false
user_script=""
after=false
host_arch=$(dpkg --print-architecture)
arch=$host_arch
while (($# > 0)); do
  option=$1
  shift
  case $option in
  --arch)
    (($# > 0)) || usage
    arch=$1
    shift
    ;;
  --cuda-toolkit)
    if [[ ! -x /usr/local/cuda/bin/nvcc ]]; then
      echo "fresh-machine: this machine has no CUDA toolkit in" \
        "/usr/local/cuda" >&2
      exit 1
    fi
    toolkit=$(readlink -f /usr/local/cuda)
    ;;
  --debian-cuda-toolkit) debian_toolkit=true ;;
  --sudo-user) sudo_user=true ;;
  --script)
    if (($# == 0)) || [[ ! -f $1 ]]; then
      usage
    fi
    # Checked and copied as it is read: root runs it, so a file that
    # another user could change, or swap through a link, is refused, and
    # what runs is the copy, which no one else can reach.
    refuse_unsafe_path "--script" "$1"
    user_script=$(mktemp)
    trap 'rm -f "$user_script"' EXIT
    cp -- "$checked_path" "$user_script"
    shift
    ;;
  --after) after=true ;;
  *) usage ;;
  esac
done

if [[ -n $toolkit ]] && $debian_toolkit; then
  usage
fi
# What the release does not have cannot be asked of its machine.
for wanted in "$arch" $($debian_toolkit && echo nvidia-cuda-toolkit); do
  if [[ " ${lacks[$release]} " == *" $wanted "* ]]; then
    echo "fresh-machine: Debian $release ($suite) has no $wanted" \
      "(data/debian-releases.txt)" >&2
    exit 1
  fi
done
# Every architecture that Debian releases, by the name of qemu's user-mode
# emulator for it (armhf and armel are both qemu-arm); i386 runs natively on
# an amd64 kernel, as does the host's own.
case $arch in
amd64) qemu_arch=x86_64 ;;
i386) qemu_arch=i386 ;;
arm64) qemu_arch=aarch64 ;;
armhf | armel) qemu_arch=arm ;;
ppc64el) qemu_arch=ppc64le ;;
s390x) qemu_arch=s390x ;;
riscv64) qemu_arch=riscv64 ;;
mips64el) qemu_arch=mips64el ;;
*) usage ;;
esac
emulated=true
if [[ $arch == "$host_arch" ]] || [[ $host_arch == amd64 && $arch == i386 ]]
then
  emulated=false
fi
if [[ -n $toolkit && $arch != "$host_arch" ]]; then
  echo "fresh-machine: this machine's CUDA toolkit is for $host_arch," \
    "not $arch" >&2
  exit 1
fi

if ((EUID != 0)); then
  echo "fresh-machine: needs root (mmdebstrap and bwrap as root)" >&2
  exit 1
fi
cache=${SORTDEMO_FRESH_CACHE:-/var/cache/sortdemo-fresh}
refuse_unsafe_path SORTDEMO_FRESH_CACHE "$cache"
cache=$checked_path
mkdir -p "$cache"
chmod 0700 "$cache"
refuse_unsafe_path SORTDEMO_FRESH_CACHE "$cache"
cache=$checked_path
# host_install PACKAGE...: installs packages on this machine, one run at a
# time (apt refuses a second at once rather than wait).
host_install() {
  flock "$cache/.host-apt.lock" sh -c 'apt-get update &&
    DEBIAN_FRONTEND=noninteractive apt-get install --yes \
      --no-install-recommends "$@"' host-install "$@"
}
# mmdebstrap makes a machine of another architecture than the host's (i386
# on amd64 too) only with arch-test, which tells whether it can run there.
tools=(mmdebstrap:mmdebstrap bwrap:bubblewrap)
if [[ $arch != "$host_arch" ]]; then
  tools+=(arch-test:arch-test)
fi
missing_tools=()
for tool in "${tools[@]}"; do
  if ! command -v "${tool%%:*}" >/dev/null; then
    missing_tools+=("${tool#*:}")
  fi
done
if ((${#missing_tools[@]} > 0)); then
  host_install "${missing_tools[@]}"
fi

# A machine of another architecture runs through qemu-user-static, whose
# binfmt handler must be registered with the F flag (the emulator opened at
# registration), so that it works inside the machine's root too.
if $emulated; then
  if [[ ! -f /usr/lib/binfmt.d/qemu-$qemu_arch.conf ]]; then
    echo "fresh-machine: installing qemu-user-static for $arch"
    host_install qemu-user-static
  fi
  binfmt=/proc/sys/fs/binfmt_misc
  if [[ ! -e $binfmt/register ]]; then
    mount -t binfmt_misc binfmt_misc "$binfmt" 2>/dev/null || true
  fi
  if [[ ! -e $binfmt/qemu-$qemu_arch ]]; then
    grep -v '^#' "/usr/lib/binfmt.d/qemu-$qemu_arch.conf" \
      >"$binfmt/register" 2>/dev/null || true
  fi
  if ! grep -qx 'flags: .*F.*' "$binfmt/qemu-$qemu_arch" 2>/dev/null; then
    echo "fresh-machine: this machine cannot register qemu's binfmt" \
      "handler for $arch with the F flag (in $binfmt)" >&2
    exit 1
  fi
fi

# The mirror this machine's own package sources name, so that the fresh
# machine reaches the same one.
# shellcheck source=../lib/apt-mirror.sh
source "$repository/lib/apt-mirror.sh"
mirror=$(apt_mirror)
if [[ -z $mirror ]]; then
  echo "fresh-machine: apt's sources name no Debian archive whose Release" \
    "file apt has read (apt-get update reads them)" >&2
  exit 1
fi

# A machine with the sudo user is a tarball of its own: the same Debian,
# with sudo, and the user that mmdebstrap's hooks add.
system=$suite-$arch
made_for=()
if $sudo_user; then
  system+=-sudo
  # shellcheck disable=SC2016 # mmdebstrap's hooks expand their own $1
  made_for=(--include=sudo
    --customize-hook='chroot "$1" useradd --create-home --shell /bin/bash developer'
    --customize-hook='echo "developer ALL=(ALL) NOPASSWD: ALL" >"$1/etc/sudoers.d/developer"')
fi
tarball=$cache/$system.tar
if [[ ! -f $tarball ]]; then
  echo "fresh-machine: making a minimal Debian $release ($suite) for $arch"
  # An archive whose Release file is past its Valid-Until date (as a
  # mirror's that is no longer refreshed) is refused by apt; it is
  # accepted in this machine alone, saying so.
  valid=()
  release_file=$cache/$system.Release
  rm -f "$release_file"
  # (As root, as the cache is root's alone.)
  /usr/lib/apt/apt-helper -o APT::Sandbox::User=root download-file \
    "${mirror%/}/dists/$suite/Release" "$release_file" >/dev/null 2>&1 || true
  valid_until=$(sed -n 's/^Valid-Until: //p' "$release_file" 2>/dev/null ||
    true)
  if [[ -n $valid_until ]] &&
    (($(date -d "$valid_until" +%s) < $(date +%s))); then
    echo "fresh-machine: the archive's $suite Release file expired on" \
      "$valid_until; apt in this machine alone accepts it"
    valid=(--aptopt='Acquire::Check-Valid-Until "false"')
  fi
  mmdebstrap --variant=minbase --architectures="$arch" --format=tar \
    --include=git,ca-certificates "${valid[@]}" "${made_for[@]}" \
    "$suite" "$tarball.part" "$mirror" \
    >"$cache/$system.mmdebstrap.log" 2>&1 || {
    echo "fresh-machine: mmdebstrap failed; see" \
      "$cache/$system.mmdebstrap.log" >&2
    rm -f "$tarball.part"
    exit 1
  }
  mv "$tarball.part" "$tarball"
fi

run_dir=$(mktemp -d "$cache/run-$release-$arch-XXXXXX")
root=$run_dir/root
# The machine goes when the run ends; the logs stay. Nothing is mounted in
# its root outside the namespaces that enter it, and --one-file-system keeps
# the removal to its own files all the same.
trap 'rm -rf --one-file-system "$root"' EXIT
mkdir "$root"
tar -C "$root" -xf "$tarball"
cp /etc/resolv.conf "$root/etc/resolv.conf"
if [[ -n $toolkit ]]; then
  toolkit_name=$(basename "$toolkit")
  mkdir -p "$root/usr/local/$toolkit_name"
  ln -sfn "$toolkit_name" "$root/usr/local/cuda"
fi

# A new login's environment: nothing of this shell's.
login=(env -i SHELL=/bin/bash TERM=dumb LANG=C.UTF-8
  PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin)
# A cap on the builds' and the tests' parallelism is the maintainer's,
# and reaches the machine's commands too (whole numbers alone).
for setting in CMAKE_BUILD_PARALLEL_LEVEL CTEST_PARALLEL_LEVEL; do
  if [[ -n ${!setting:-} ]]; then
    if [[ ! ${!setting} =~ ^[1-9][0-9]*$ ]]; then
      echo "fresh-machine: $setting is '${!setting}'; expected a whole" \
        "number from 1 up" >&2
      exit 2
    fi
    login+=("$setting=${!setting}")
  fi
done
if $debian_toolkit; then
  # contrib and non-free beside main, as a user enables them, in the
  # sources that mmdebstrap wrote (one line a suite, or deb822).
  for sources in "$root/etc/apt/sources.list" \
    "$root/etc/apt/sources.list.d/debian.sources"; do
    if [[ -f $sources ]]; then
      sed -i -E 's/^((deb .*|Components:) main)$/\1 contrib non-free/' \
        "$sources"
    fi
  done
  archives=$cache/$system-archives
  mkdir -p "$archives/partial"
  echo "fresh-machine: installing Debian's nvidia-cuda-toolkit"
  bwrap --bind "$root" / --dev /dev --proc /proc --perms 1777 --tmpfs /tmp \
    --bind "$archives" /var/cache/apt/archives --die-with-parent \
    "${login[@]}" HOME=/root sh -c 'apt-get update &&
      DEBIAN_FRONTEND=noninteractive apt-get install --yes \
        --no-install-recommends nvidia-cuda-toolkit' \
    </dev/null >"$run_dir/cuda-toolkit.log" 2>&1 || {
    echo "fresh-machine: could not install nvidia-cuda-toolkit; see" \
      "$run_dir/cuda-toolkit.log" >&2
    exit 1
  }
fi
if $sudo_user; then
  home=/home/developer
  # shellcheck disable=SC2016 # expanded by the inner shell
  machine=(unshare --mount --propagation private --fork bash -c '
    set -e
    root=$1 toolkit=$2
    shift 2
    mount --rbind /dev "$root/dev"
    mount -t proc proc "$root/proc"
    mount -t tmpfs -o mode=1777 tmpfs "$root/tmp"
    if [[ -n $toolkit ]]; then
      mount --bind "$toolkit" "$root/usr/local/${toolkit##*/}"
      mount -o remount,bind,ro "$root/usr/local/${toolkit##*/}"
    fi
    exec chroot "$root" "$@"' machine "$root" "$toolkit")
  # shellcheck disable=SC2016 # expanded by the user's shell
  machine+=(runuser -u developer -- "${login[@]}" "HOME=$home"
    USER=developer LOGNAME=developer bash -c 'cd ~/sortdemo && exec "$0"')
  user="as a user with sudo"
else
  home=/root
  machine=(bwrap --bind "$root" / --dev /dev --proc /proc
    --perms 1777 --tmpfs /tmp --die-with-parent --chdir /root/sortdemo)
  if [[ -n $toolkit ]]; then
    machine+=(--ro-bind "$toolkit" "/usr/local/$toolkit_name")
  fi
  machine+=("${login[@]}" HOME=/root USER=root LOGNAME=root)
  user="as root"
fi
git clone --quiet --no-local "$repository" "$root$home/sortdemo"
commands=(scripts/run.sh scripts/test.sh)
if [[ -n $user_script ]]; then
  install -m 0755 "$user_script" "$root$home/fresh-script.sh"
  if $after; then
    commands+=(../fresh-script.sh)
  else
    commands=(../fresh-script.sh)
  fi
fi
if $sudo_user; then
  chroot "$root" chown -R developer:developer "$home/sortdemo"
fi

with="no CUDA toolkit"
if [[ -n $toolkit ]]; then
  with="the CUDA toolkit in /usr/local/$toolkit_name"
elif $debian_toolkit; then
  with="Debian's nvidia-cuda-toolkit"
fi
echo "fresh-machine: Debian $release ($suite) $arch, $with, $user, a clean" \
  "clone of $(git -C "$repository" rev-parse --short HEAD)"

status=0
for command in "${commands[@]}"; do
  log=$run_dir/$(basename "$command" .sh).log
  start=$SECONDS
  command_status=0
  # The script is given to bash, as said above: a file without a "#!" line
  # would otherwise be run by the machine's sh, which is dash on Debian.
  words=("$command")
  if [[ $command == ../fresh-script.sh ]]; then
    words=(bash "$command")
  fi
  "${machine[@]}" "${words[@]}" </dev/null >"$log" 2>&1 || command_status=$?
  seconds=$((SECONDS - start))
  last=$(tail -n 1 "$log")
  echo "$command: exit $command_status in ${seconds} s: $last"
  if ((command_status != 0)); then
    status=1
  fi
done
echo "fresh-machine: logs in $run_dir"
exit "$status"
}
